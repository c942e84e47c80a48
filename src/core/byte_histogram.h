#pragma once
// How often each of the 256 byte values occurs: the one number the whole program is about,
// passed from the count to the graph, the read-out, the reports and the exports.

#include <array>
#include <cstdint>

using ByteHistogram = std::array<std::int64_t, 256>;
