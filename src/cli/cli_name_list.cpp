#include "cli/cli_name_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

bool NameList::Fill() {
    if (ended) return false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readError = std::strerror(errno);
        if (n <= 0) {
            ended = true;
            return false;
        }
        begin = 0;
        end = static_cast<std::size_t>(n);
        bytesRead += n;
        return true;
    }
}

NameList::Entry NameList::Overlong(Entry entry) {
    entry.name.resize(std::min<std::size_t>(entry.name.size(), 64));
    entry.cut = true;
    entry.problem = "list entry longer than " + std::to_string(MaxEntryBytes) + " bytes";
    return entry;
}

std::optional<NameList::Entry> NameList::Next() {
    if (givenUp) return std::nullopt;
    std::size_t passed = 0;  // since the last name given
    for (;;) {
        Entry entry;
        bool tooLong = false;
        bool any = false;
        for (;;) {
            if (begin == end && !Fill()) break;
            any = true;
            const char* const from = buffer.data() + begin;
            const char* const stop = std::find(from, static_cast<const char*>(buffer.data() + end), separator);
            const auto piece = static_cast<std::size_t>(stop - from);
            // Past the cap the rest of the entry is passed over, not kept.
            if (!tooLong && entry.name.size() + piece <= MaxEntryBytes) entry.name.append(from, piece);
            else tooLong = true;
            begin += piece;
            passed += piece;
            if (passed > MaxPassedBytes) {
                givenUp = true;
                readError = "no name ends in " + std::to_string(MaxPassedBytes >> 20) + " MiB of the list";
                // The entry too long to keep is named as such, as any other; the list ends after it.
                if (tooLong) return Overlong(std::move(entry));
                return std::nullopt;
            }
            if (begin < end) {
                ++passed;
                ++begin;  // the separator
                break;
            }
        }
        // A read that failed part of the way leaves no name to trust.
        if (!any || !readError.empty()) return std::nullopt;
        if (tooLong) return Overlong(std::move(entry));
        if (entry.name.empty()) {
            if (ended) return std::nullopt;
            continue;
        }
        if (entry.name.find('\0') != std::string::npos) entry.problem = "a name in the list holds a NUL byte";
        return entry;
    }
}
