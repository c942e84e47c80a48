#include "cli/cli_profile.h"

#include "cli/cli_batch.h"
#include "cli/cli_entropy.h"
#include "cli/cli_fonts.h"
#include "core/text_format.h"
#include "profile/entropy_plot.h"

#include <memory>
#include <utility>

namespace {

// What a single file's profile writes, kept until the pictures are saved.
class CollectedOutput final : public JobOutput {
public:
    void Out(std::string_view piece) override { text += piece; }
    void Held(std::string_view piece) override { text += piece; }
    void Separator(std::string_view first, std::string_view) override {
        text += first;
        batch.anySeparator = true;
    }
    void Fail(const std::string& why) override { reason = why; }
    // Only a --range has notes, and it never comes with a picture.
    void Note(const std::string&) override {}
    void AddBytes(std::int64_t) override {}
    [[nodiscard]] bool Stopped() const override { return false; }

    std::string text;
    std::string reason;
    BatchResult batch;
};

}  // namespace

std::optional<Failure> ProfileOne(const CliOptions& options, std::string& table, std::optional<PngTarget>& plot) {
    const std::string& path = options.files.front();
    CollectedOutput output;
    // The plot's columns are made as the blocks come, so its memory follows the picture's
    // width, however many blocks there are. They are laid out for the size the profile found
    // on opening, and the picture names the block size it used.
    std::optional<PlotEnvelope> envelope;
    std::int64_t blockSize = 0;
    ProfileCallbacks plotted;
    if (!options.entropyPlotPath.empty()) {
        plotted.onStart = [&](std::int64_t fileSize, std::int64_t used) {
            envelope.emplace(options.plotWidth, options.plotHeight, fileSize);
            blockSize = used;
        };
        plotted.onBlock = [&](const BlockEntropy& block) { envelope->Add(block); };
    }
    ProfileJob(options, false, path, output, plotted);
    if (!output.reason.empty()) return FileFailure(path, output.reason);
    if (options.entropy) table = output.text + ProfileTail(options, false, output.batch);
    if (!envelope) return std::nullopt;

    const OffscreenFonts fonts;  // for the words in the picture
    QImage picture = EntropyPlot(PathToText(FileNamePart(path)), blockSize, *envelope, options.plotWidth,
                                 options.plotHeight);
    if (picture.isNull()) return FileFailure(path, "cannot allocate memory for the picture");
    plot = PngTarget{options.entropyPlotPath, std::move(picture)};
    return std::nullopt;
}
