/*
 * Picks the table the dump's cells are painted from, and the index into it for each shown byte, by
 * the pattern window's colouring. Value and class colourings index by the byte itself. Entropy
 * asks the engine for one level per byte and has it write them straight into the codes buffer.
 */
#include "inspector/dump_colours.h"

#include "engine/local_entropy.h"
#include "viewkit/cell_colours.h"

const PaletteTable& DumpPalette(int scheme, int paletteItem) {
    switch (static_cast<DumpColouring>(scheme)) {
    case DumpColouring::Class: return ClassPalette();
    case DumpColouring::Entropy: return EntropyScale();
    case DumpColouring::Value: break;
    }
    // Value falls through to here, and so does any scheme number outside the three, which gets the
    // palette of the list item.
    return PaletteForItem(paletteItem);
}

std::vector<std::uint8_t> DumpCellCodes(int scheme, std::span<const std::uint8_t> bytes, std::int64_t bytesStart,
                                        std::int64_t fileSize, std::int64_t first, std::int64_t count) {
    std::vector<std::uint8_t> codes(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)), 0);
    if (codes.empty()) return codes;
    if (static_cast<DumpColouring>(scheme) == DumpColouring::Entropy) {
        // Only the bytes the file has get a level; the rest stay blank.
        const std::int64_t inFile = std::clamp<std::int64_t>(fileSize - first, 0, count);
        if (inFile > 0)
            WindowEntropyLevels({bytes, bytesStart, fileSize}, first,
                                std::span<std::uint8_t>(codes.data(), static_cast<std::size_t>(inFile)));
        return codes;
    }
    const auto size = static_cast<std::int64_t>(bytes.size());
    for (std::int64_t i = 0; i < count; ++i) {
        // `at` is the byte's index in the span. With bytesStart 0x100 and first 0x110, i = 0 reads
        // bytes[0x10].
        const std::int64_t at = first + i - bytesStart;
        if (at >= 0 && at < size) codes[static_cast<std::size_t>(i)] = bytes[static_cast<std::size_t>(at)];
    }
    return codes;
}
