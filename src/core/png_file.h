#pragma once
// Pictures as PNG files: the one writer behind the main window's "Save graph as PNG...",
// the pattern pane's "Save page as PNG..." and the command line's exports. Paths are raw
// bytes, passed to the system unchanged. Qt Gui (QImage), no Widgets, no display.

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <optional>
#include <span>
#include <string>

// The picture as PNG file contents; empty when it cannot be encoded. A picture of at most
// 256 colours (every picture the program draws but a full pattern page with its
// background) is written with a colour table: smaller, faster, the pixels unchanged.
[[nodiscard]] QByteArray PngBytes(const QImage& picture);

struct PngTarget {
    std::string path;  // raw bytes
    QImage picture;
};

struct PngFailure {
    std::size_t index = 0;  // the target that failed
    std::string reason;     // "No such file or directory", "is a directory", ...
};

// Writes every picture to its path, all or nothing: each is written whole under a
// temporary name beside its target, and only when all are written are they renamed over
// their targets. A failure leaves no new or partial file behind and every older file as it
// was. Folders, FIFOs and devices under a target's name are refused, never replaced; a
// link to a regular file replaces the file it points to, which keeps its mode.
[[nodiscard]] std::optional<PngFailure> SavePngFiles(std::span<const PngTarget> targets);

// One picture, as above; why it could not be saved, or nothing.
[[nodiscard]] std::optional<std::string> SavePng(const QImage& picture, const std::string& path);
