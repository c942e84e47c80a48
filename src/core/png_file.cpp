#include "core/png_file.h"

#include "core/output_file.h"

#include <QBuffer>
#include <QImageWriter>
#include <QList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Colour to palette index, by open addressing: a page of random bytes changes colour at
// nearly every pixel, so the lookup must be cheap.
class ColourIndex {
public:
    // The index of `colour`, added if new; -1 when the table is full.
    int Find(std::uint32_t colour) {
        for (std::uint32_t slot = (colour * 2654435761u) >> 22;; slot = (slot + 1) & (Slots - 1)) {
            if (keys[slot] == colour) return values[slot];
            if (keys[slot] == Empty) {
                if (table.size() == 256) return -1;
                keys[slot] = colour;
                values[slot] = static_cast<int>(table.size());
                table.push_back(colour);
                return values[slot];
            }
        }
    }
    QList<QRgb> table;

private:
    static constexpr std::uint32_t Slots = 1024;    // four times the most colours kept
    static constexpr std::uint32_t Empty = 0;       // no RGB32 pixel: their alpha is FF
    std::array<std::uint32_t, Slots> keys{};
    std::array<int, Slots> values{};
};

// The same picture with a colour table, when it has at most 256 colours; a null image
// otherwise.
QImage ToIndexed(const QImage& picture) {
    QImage indexed(picture.size(), QImage::Format_Indexed8);
    if (indexed.isNull()) return {};
    ColourIndex colours;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        std::uint8_t* out = indexed.scanLine(y);
        std::uint32_t last = 0;
        int lastIndex = 0;
        for (int x = 0; x < picture.width(); ++x) {
            if (in[x] != last) {
                last = in[x];
                lastIndex = colours.Find(last);
                if (lastIndex < 0) return {};
            }
            out[x] = static_cast<std::uint8_t>(lastIndex);
        }
    }
    indexed.setColorTable(colours.table);
    return indexed;
}

}  // namespace

QByteArray PngBytes(const QImage& picture) {
    if (picture.isNull()) return {};
    // A palette PNG gives zlib a third of the data: a page of random bytes at cell size 1
    // encodes about ten times faster than as RGB, and the file is smaller, pixels unchanged.
    const QImage indexed = picture.format() == QImage::Format_RGB32 ? ToIndexed(picture) : QImage();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return {};
    QImageWriter writer(&buffer, "png");
    // More colours than a palette holds (all 256 cell colours and the background): Qt's
    // default zlib level spends seconds on such a page for a few percent; its quality 80
    // is zlib's fast level.
    if (indexed.isNull()) writer.setQuality(80);
    if (!writer.write(indexed.isNull() ? picture : indexed)) return {};
    return bytes;
}

std::optional<PngFailure> SavePngFiles(std::span<const PngTarget> targets) {
    std::vector<std::unique_ptr<PendingFile>> pending;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const PngTarget& target = targets[i];
        pending.push_back(std::make_unique<PendingFile>(target.path));
        if (std::string problem = pending.back()->Open(); !problem.empty()) return PngFailure{i, std::move(problem)};
        const QByteArray png = PngBytes(target.picture);
        if (png.isEmpty()) return PngFailure{i, "cannot encode the picture as PNG"};
        if (std::string problem = pending.back()->Write({png.constData(), static_cast<std::size_t>(png.size())});
            !problem.empty())
            return PngFailure{i, std::move(problem)};
    }
    for (std::size_t i = 0; i < pending.size(); ++i)
        if (std::string problem = pending[i]->Commit(); !problem.empty()) return PngFailure{i, std::move(problem)};
    return std::nullopt;
}

std::optional<std::string> SavePng(const QImage& picture, const std::string& path) {
    const PngTarget target{path, picture};
    if (auto failure = SavePngFiles({&target, 1})) return std::move(failure->reason);
    return std::nullopt;
}
