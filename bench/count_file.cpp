// quarvel_count_file FILE: counts FILE the way the main window does (nothing left out)
// and prints "value,count" for the 256 values, then "total,N". A whole-process driver for
// timing the count from scripts (bench/compare.sh), with no window and no Qt.

#include "engine/byte_count.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const CountResult result = CountFile(argv[1], {});
    if (result.status != ReadStatus::Ok) {
        std::fprintf(stderr, "%s: %s\n", argv[1],
                     result.status == ReadStatus::CantOpen ? "cannot open" : "cannot allocate memory");
        return 1;
    }
    for (int value = 0; value < 256; ++value)
        std::printf("%d,%lld\n", value, static_cast<long long>(result.counts[value]));
    std::printf("total,%lld\n", static_cast<long long>(result.bytesCounted));
    return 0;
}
