/*
 * Turns a file selection into copyable text or a saved file. ReadRange reads the whole range into
 * memory for TextOf, which caps the length at MaxCopyBytes and formats the bytes as hex or as a C
 * array named from the file. SaveAs asks for a target and checks the file still covers the range.
 * It then streams the range with CopyRange on a background Runner, reports progress through
 * onTick, and maps the copy's status to a message or to nothing.
 */
#include "inspector/selection_actions.h"

#include "core/file_access.h"
#include "core/range_copy.h"
#include "core/text_format.h"
#include "inspector/grouped_count.h"
#include "inspector/selection_text.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cctype>
#include <memory>

namespace {

// A C name from the file's name: letters, digits and underscores, never a digit first.
std::string ArrayName(const std::string& path) {
    std::string name;
    for (const char c : std::string(FileNamePart(path)))
        name += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_';
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])) != 0) name.insert(0, "data_");
    return name;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> SelectionActions::ReadRange(const std::string& path, ByteRange range) {
    ReadOnlyFile file;
    if (range.Empty() || !file.Open(path)) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(range.Length()));
    std::int64_t done = 0;
    while (done < range.Length()) {
        // A read may return less than was asked, so the loop goes on from where the last one
        // stopped.
        const std::int64_t got = file.ReadAt(range.start + done, bytes.data() + done, range.Length() - done);
        if (got <= 0) return std::nullopt;  // the file ends before the selection does
        done += got;
    }
    return bytes;
}

SelectionActions::CopyText SelectionActions::TextOf(const std::string& path, ByteRange range, bool asCArray) {
    if (range.Empty()) return {{}, QStringLiteral("Nothing is selected.")};
    if (range.Length() > MaxCopyBytes)
        return {{}, QStringLiteral("The selection of %1 bytes is too long to copy (at most %2 bytes).")
                        .arg(Grouped(range.Length()), Grouped(MaxCopyBytes))};
    const std::optional<std::vector<std::uint8_t>> bytes = ReadRange(path, range);
    if (!bytes) return {{}, QStringLiteral("The selection cannot be read: the file is shorter or unreadable.")};
    const std::string text = asCArray ? CArrayText(*bytes, ArrayName(path)) : HexText(*bytes);
    return {QString::fromStdString(text), {}};
}

std::optional<QString> SelectionActions::SaveAs(QWidget* owner, const ChooseSaveFileFn& choose, const std::string& path,
                                                ByteRange range, const SaveTickFn& onTick) {
    if (range.Empty() || !choose) return std::nullopt;
    // The suggestion sits in the file's folder and adds the start offset in hex, so selections at
    // different starts get different names.
    const QString suggested = PathToText(FolderPart(path)) + PathToText(FileNamePart(path)) +
                              QStringLiteral("-%1.bin").arg(HexUpper(static_cast<std::uint64_t>(range.start), 8));
    const QString target = choose(owner, {QStringLiteral("Save selection as"), suggested,
                                          QStringLiteral("All files (*)"), QString()});
    // An empty choice returns nothing, with no message.
    if (target.isEmpty()) return std::nullopt;
    ReadOnlyFile file;
    // The file is looked at as it is now: one that shrank since the selection was made is told.
    if (!file.Open(path) || file.Size() < range.end)
        return QStringLiteral("The selection cannot be read: the file is shorter or unreadable.");
    // Copied a piece at a time on the background runner (many GiB never sit in memory);
    // Escape cancels, and then nothing is written.
    const std::string out = QFile::encodeName(target).toStdString();
    // Shared, so the job, its cancel and its progress callbacks each hold the counters and the
    // result.
    auto done = std::make_shared<std::atomic<std::int64_t>>(0);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto copied = std::make_shared<CopyResult>();
    Runner runner;
    const std::int64_t total = range.Length();
    // Blocks until the job ends, calling onTick every 50 ms with the bytes done out of the range's
    // length.
    const bool ended = runner.RunAndWait(
        {[&file, range, out, done, cancel, copied](JobControl&) { *copied = CopyRange(file, range, out, cancel.get(), done.get()); },
         [cancel] { *cancel = true; },
         [done, total] { return JobProgress{done->load(), total}; }},
        std::chrono::milliseconds(50), [&onTick](JobProgress progress) {
            if (onTick) onTick(progress);
        });
    // A run that did not end gives nothing, as a cancel does.
    if (!ended) return std::nullopt;
    switch (copied->status) {
    case CopyStatus::Ok:
    // Success and a cancelled copy both give no message; only failures are reported.
    case CopyStatus::Cancelled: return std::nullopt;
    case CopyStatus::ReadFailed:
    case CopyStatus::SourceEnded: return QStringLiteral("The selection cannot be read: the file is shorter or unreadable.");
    case CopyStatus::WriteFailed: break;
    }
    // A write failure names the target with native separators, and the copy's own problem text, on
    // separate lines.
    return QStringLiteral("Can't save the selection as\r\n%1\r\n%2")
        .arg(QDir::toNativeSeparators(target), QString::fromStdString(copied->problem));
}
