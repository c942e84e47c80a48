/*
 * Wraps a PatternSource, keeping the choice whose file it opened and the time spent reading pages.
 */
#include "viewkit/page_loader.h"

#include <QElapsedTimer>

LoadStatus PageLoader::Open(const std::string& path, std::uint64_t choice, std::int64_t cacheBytes) {
    source = PatternSource(cacheBytes);  // the old file, if any, is closed here
    const LoadStatus status = source.Load(path);
    // Only a successful load records its choice.
    if (status == LoadStatus::Ok) loadedChoice = choice;
    return status;
}

PageStatus PageLoader::ReadPage(std::int64_t offset, std::int64_t count) {
    QElapsedTimer reading;
    reading.start();
    const PageStatus status = source.ReadPage(offset, count);
    // This adds up across reads until StartTiming resets it.
    readMs += reading.elapsed();
    return status;
}
