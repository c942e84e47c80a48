#pragma once
// The texts the pattern window writes: the "Too big" notice, the progress and final
// captions and the page label. Separators are passed in, so no text depends on the
// machine's locale.

#include <QString>

#include <cstdint>

// The five lines of the "Too big" notice, joined by CR LF. Columns and rows count cells.
[[nodiscard]] QString TooBigText(int gridCols, std::int64_t gridRows, std::int64_t pageBytes,
                                 std::int64_t fileSize, const QString& groupSeparator);

// pos × 100 / fileSize, halves to the even neighbour, exact for every 64-bit position.
// An empty file counts as 0 %.
[[nodiscard]] std::int64_t ProgressPercent(std::int64_t pos, std::int64_t fileSize);

// "Pattern Analyzer - data.bin - 42 %": `pos` is the offset of the next byte to draw.
[[nodiscard]] QString ProgressCaption(const QString& patternCaption, const QString& fileName, std::int64_t pos,
                                      std::int64_t fileSize);

// Everything a finished build reports in the caption.
struct BuildReport {
    std::int64_t elapsedMs = 0;
    int paneWidth = 0;
    int paneHeight = 0;
    int gridCols = 0;
    std::int64_t gridRows = 0;
    std::int64_t pageBytes = 0;
    std::int64_t fileSize = 0;
    int cellSize = 0;
    std::int64_t pageStart = 0;  // the page start in force when the build ends
};

// "Pattern Analyzer - data.bin - 1.23s - 1860x960 - 1860x960 (1,785,600 of 4,194,304 bytes)
//  - 1x1 - 1-1,785,600" (one line).
[[nodiscard]] QString FinalCaption(const QString& patternCaption, const QString& fileName, const BuildReport& report,
                                   const QString& groupSeparator, const QString& decimalPoint);

// "Page: 2/3".
[[nodiscard]] QString PageLabel(int paneWidth, int paneHeight, int cellSize, std::int64_t pageStart,
                                std::int64_t fileSize);

// "Pattern Analyzer - data.bin - 1860x960", the caption each showing starts with.
[[nodiscard]] QString ShowCaption(const QString& patternCaption, const QString& fileName, int paneWidth,
                                  int paneHeight);
