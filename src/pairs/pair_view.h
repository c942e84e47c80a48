#pragma once
// How the byte-pairs grid is looked at: its scale and the values left out. No Qt, so the
// argument parser can name these without anything to draw with.

#include "engine/byte_count.h"

// Side of the picture --export-digram writes unless --plot says otherwise.
constexpr int DefaultPairPictureSide = 512;

enum class PairScale {
    Log,     // a pair seen once is lit, the most frequent one is the top
    Linear,  // brightness in proportion to the count
};

struct PairView {
    PairScale scale = PairScale::Log;
    Exclusions excluded{};  // pairs holding any of these bytes are left out
};
