#include "core/std_streams.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

void OpenClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open() takes the lowest free descriptor: this one, as the lower ones are open now.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) ::close(opened);
    }
}

std::string QuotedName(std::string_view name) {
    bool plain = true;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) plain = false;
    }
    if (plain) return std::string(name);
    std::string quoted = "'";
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '\n': quoted += "\\n"; continue;
        case '\t': quoted += "\\t"; continue;
        case '\r': quoted += "\\r"; continue;
        case '\\': quoted += "\\\\"; continue;
        case '\'': quoted += "\\'"; continue;
        default: break;
        }
        if (b < 0x20 || b == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", b);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}
