#include "core/output_file.h"

#include "core/file_identity.h"
#include "core/text_format.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string SystemReason(int error) { return std::strerror(error); }

}  // namespace

PendingFile::PendingFile(std::string path) : path(std::move(path)) {}

PendingFile::~PendingFile() {
    if (fd >= 0) ::close(fd);
    if (!committed && !temporary.empty()) ::unlink(temporary.c_str());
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
    return {};
}
