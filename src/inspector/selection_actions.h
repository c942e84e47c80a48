#pragma once
// What the inspector and the pattern pane do with the selection: copy it as hex or as a C
// array, and carve it out into a file of its own, written all or nothing.

#include "core/byte_range.h"
#include "forms/runner.h"
#include "forms/save_dialog.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

class SelectionActions {
public:
    // The bytes of `range` of `path`; none when they cannot all be read.
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> ReadRange(const std::string& path, ByteRange range);

    // The selection as text for the clipboard (hex, or a C array named after the file), or
    // the message of why not (too long, unreadable).
    struct CopyText {
        QString text;
        QString problem;
    };
    [[nodiscard]] static CopyText TextOf(const std::string& path, ByteRange range, bool asCArray);
    // Asks where (through `choose`) and copies the exact bytes there on the background
    // runner, a piece at a time, all or nothing; `onTick` is told the progress. The message of
    // a failure; none on success, when the user gave no name, or when Escape cancelled.
    using SaveTickFn = std::function<void(JobProgress progress)>;
    [[nodiscard]] static std::optional<QString> SaveAs(QWidget* owner, const ChooseSaveFileFn& choose,
                                                       const std::string& path, ByteRange range,
                                                       const SaveTickFn& onTick = {});
};
