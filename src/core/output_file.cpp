#include "core/output_file.h"

#include "core/file_identity.h"
#include "core/text_format.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string SystemReason(int error) { return std::strerror(error); }

// Ctrl-C, a closed terminal or kill must not leave a temporary file behind either. A
// signal handler may only read memory and unlink, so the names live in fixed slots: a slot
// is published (Ready) only once its name is complete, and a name too long for one, or a
// run with more files pending than slots, just goes without this cleanup.
enum SlotState : int { SlotFree, SlotWriting, SlotReady };
struct InterruptSlot {
    std::atomic<int> state{SlotFree};
    char name[PATH_MAX];
};
constexpr int InterruptSlots = 16;
InterruptSlot interruptSlots[InterruptSlots];

extern "C" void RemoveTemporariesAndEnd(int signal) {
    for (InterruptSlot& slot : interruptSlots)
        if (slot.state.load() == SlotReady) ::unlink(slot.name);
    // Then the signal's own way out, so the caller still sees how the run ended.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void InstallInterruptCleanup() {
    static const bool installed = [] {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction before {};
            // An ignored signal (nohup, a background job) stays ignored, a handled one handled.
            if (::sigaction(signal, nullptr, &before) != 0 || before.sa_handler != SIG_DFL) continue;
            struct sigaction action {};
            action.sa_handler = RemoveTemporariesAndEnd;
            sigemptyset(&action.sa_mask);
            ::sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

int PublishTemporary(const std::string& name) {
    if (name.size() >= PATH_MAX) return -1;
    InstallInterruptCleanup();
    for (int i = 0; i < InterruptSlots; ++i) {
        int expected = SlotFree;
        if (!interruptSlots[i].state.compare_exchange_strong(expected, SlotWriting)) continue;
        std::memcpy(interruptSlots[i].name, name.c_str(), name.size() + 1);
        interruptSlots[i].state.store(SlotReady);
        return i;
    }
    return -1;
}

void WithdrawTemporary(int slot) {
    if (slot >= 0) interruptSlots[slot].state.store(SlotFree);
}

}  // namespace

PendingFile::PendingFile(std::string path) : path(std::move(path)) {}

PendingFile::~PendingFile() {
    if (fd >= 0) ::close(fd);
    if (!committed && !temporary.empty()) ::unlink(temporary.c_str());
    WithdrawTemporary(interruptSlot);
}

std::string PendingFile::Open() {
    // Written through a link, never over it: also a link to a file not there yet.
    target = FollowLinks(path);
    struct stat info {};
    const bool replacing = ::stat(target.c_str(), &info) == 0;
    if (replacing && S_ISDIR(info.st_mode)) return "is a directory";
    if (replacing && !S_ISREG(info.st_mode)) return "is not a regular file; not replacing it";
    // A new file gets 0666 less the umask, as any file the user creates; O_EXCL makes
    // sure the temporary name was nobody's file before.
    static std::atomic<int> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = std::string(FolderPart(target)) + "." + std::string(FileNamePart(target)) + ".tmp" + std::to_string(::getpid()) + "-" +
                    std::to_string(serial++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (replacing) ::fchmod(fd, info.st_mode & 07777);  // a replaced file keeps its mode
            interruptSlot = PublishTemporary(temporary);
            return {};
        }
        if (errno != EEXIST) break;
    }
    const int error = errno;
    temporary.clear();
    return SystemReason(error);
}

std::string PendingFile::Append(std::span<const char> bytes) {
    if (fd < 0) return SystemReason(EBADF);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return SystemReason(written < 0 ? errno : EIO);
        done += static_cast<std::size_t>(written);
    }
    return {};
}

std::string PendingFile::Write(std::span<const char> bytes) {
    if (std::string problem = Append(bytes); !problem.empty()) return problem;
    const int closed = ::close(fd);  // delayed write errors (a full disk over NFS) show here
    fd = -1;
    if (closed != 0) return SystemReason(errno);
    return {};
}

std::string PendingFile::Commit() {
    if (temporary.empty() || fd >= 0) return SystemReason(EBADF);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return SystemReason(errno);
    committed = true;
    WithdrawTemporary(interruptSlot);  // after the rename: a signal before it still cleans up
    interruptSlot = -1;
    return {};
}

std::string PendingFile::CommitNew() {
    if (temporary.empty() || fd >= 0) return SystemReason(EBADF);
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        // Some file systems cannot rename without replacing: a hard link fails on an existing
        // name just the same, and the temporary name then goes.
        if (errno != EINVAL && errno != ENOSYS) return SystemReason(errno);
        if (::link(temporary.c_str(), target.c_str()) != 0) return SystemReason(errno);
        ::unlink(temporary.c_str());
    }
    committed = true;
    WithdrawTemporary(interruptSlot);  // after the rename: a signal before it still cleans up
    interruptSlot = -1;
    return {};
}
