#pragma once
// What the byte-pairs window says: its caption, the pair under the pointer with its count
// and share, a pair a search did not find. No GUI.

#include <QString>

#include <cstdint>

// "Byte pairs - NAME"; "Byte pairs" while no file is chosen.
[[nodiscard]] QString PairsCaption(const QString& fileName);

// "4Dh 5Ah - 'M' 'Z'": both bytes in hex, then their Windows-1252 characters; a byte with
// none (a control character, an undefined code) shows a blank between its quotes.
[[nodiscard]] QString PairName(int first, int second);

// "4Dh 5Ah - 'M' 'Z' - Count: 1,234 - 0.50 % of 246,800 pairs": the count and its share of
// all the pairs counted, numbers grouped by `separator`. The share has two decimals, or two
// significant digits when it is below 0.01 %, so a pair seen once is not called 0.00 %.
[[nodiscard]] QString PairReadout(int first, int second, std::int64_t count, std::int64_t pairs,
                                  const QString& separator);

// "4Dh 5Ah does not occur", as the graph's double click says of a value.
[[nodiscard]] QString PairAbsentText(int first, int second);
