#include "core/std_streams.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

void OpenClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Opened the wrong way round, as the C library does for set-user-ID programs: a read
        // of standard input or a write of standard output still fails (EBADF) as it would
        // have, so a closed standard output is an error and not a silent /dev/null. open()
        // takes the lowest free descriptor: this one, as the lower ones are open now.
        const int opened = ::open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY);
        if (opened >= 0 && opened != fd) ::close(opened);
    }
}

// SIGPIPE goes to the thread that wrote; blocked there, it waits instead of ending the process.
BrokenPipeDeferred::BrokenPipeDeferred() {
    sigset_t pipe;
    sigset_t before;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    if (::pthread_sigmask(SIG_BLOCK, &pipe, &before) == 0) blocked = sigismember(&before, SIGPIPE) == 0;
}

BrokenPipeDeferred::~BrokenPipeDeferred() {
    if (!blocked) return;
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);  // a pending one is delivered here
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
