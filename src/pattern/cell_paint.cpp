/*
 * Picks the palette and the per-byte codes a page's cells are painted with, computing entropy
 * levels only for the entropy colouring.
 */
#include "pattern/cell_paint.h"

const PaletteTable& CellPaletteFor(CellColouring colouring, int paletteItem) {
    switch (colouring) {
    case CellColouring::Class: return ClassPalette();
    case CellColouring::Entropy: return EntropyScale();
    case CellColouring::Value: break;
    }
    return PaletteForItem(paletteItem);
}

std::span<const std::uint8_t> CellCodesFor(CellColouring colouring, std::span<const std::uint8_t> page,
                                           std::int64_t pageStart, std::int64_t fileSize, const ReadBytesFn& read,
                                           PageEntropy& entropy) {
    entropy = {};  // the levels of another page go before the new ones are made
    // The span returned views `page` or `entropy.levels`, so it is valid only while that storage
    // lives unchanged.
    if (colouring != CellColouring::Entropy) return page;
    entropy = PageEntropyLevels(page, pageStart, fileSize, read);
    return entropy.levels;
}
