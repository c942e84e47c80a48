#pragma once
// What a page's cells are painted from, whoever paints them (the pattern window, the
// export): the table of the colouring chosen, and the codes that index it, one per byte of
// the page. No GUI.

#include "engine/local_entropy.h"
#include "viewkit/cell_colours.h"
#include "viewkit/palettes.h"

#include <cstdint>
#include <span>

// The table cells are painted in: by value the palette of radio-group item `paletteItem`
// (Gray for any index outside 0..4), else the class colours or the entropy scale.
[[nodiscard]] const PaletteTable& CellPaletteFor(CellColouring colouring, int paletteItem);

// What stands for each byte of `page` (the file's bytes from `pageStart` on) in that table:
// the bytes themselves, or by local entropy the scale level of each. For the levels the
// bytes around the page that its windows reach are read through `read`; `entropy` then
// holds the levels and those bytes (the context the read-out takes a cell's entropy from),
// and is emptied for the other colourings. The codes returned are `page` or entropy.levels.
[[nodiscard]] std::span<const std::uint8_t> CellCodesFor(CellColouring colouring, std::span<const std::uint8_t> page,
                                                         std::int64_t pageStart, std::int64_t fileSize,
                                                         const ReadBytesFn& read, PageEntropy& entropy);
