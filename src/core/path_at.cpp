/*
 * Splits a path into a folder descriptor and a last name for the *at() calls. A path under
 * PATH_MAX passes through with AT_FDCWD. A longer path is taken from the thread's NearFolder when
 * it lies directly in that folder. Otherwise it is walked by opening each folder with O_PATH and
 * closing the one before. A NearFolder sets the thread-local `nearFolder` for as long as it lives.
 */
#include "core/path_at.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

struct Near {
    int fd = -1;
    std::string folderPath;
};
thread_local Near nearFolder;

}  // namespace

NearFolder::NearFolder(int fd, std::string folderPath) {
    nearFolder.fd = fd;
    nearFolder.folderPath = std::move(folderPath);
}

NearFolder::~NearFolder() {
    nearFolder.fd = -1;
    nearFolder.folderPath.clear();
}

bool PathAt::FromNearFolder(const std::string& path) {
    const std::string& prefix = nearFolder.folderPath;
    // The path must start with the registered folder path (with its slash) and have a name after
    // it.
    if (nearFolder.fd < 0 || path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return false;
    // A further slash would put the file in a subfolder, which the registered descriptor does not
    // cover.
    if (path.find('/', prefix.size()) != std::string::npos) return false;
    folder = nearFolder.fd;
    name = path.substr(prefix.size());
    return true;
}

PathAt::PathAt(const std::string& path) : folder(AT_FDCWD), name(path) {
    if (path.size() < PATH_MAX || FromNearFolder(path)) return;
    // The folders before the last name, one openat() each: every step is short. Links among
    // them are followed, as the system would follow them in a short path.
    const std::size_t lastSlash = path.find_last_of('/');
    name = path.substr(lastSlash + 1);
    // A trailing slash leaves an empty name, so "." names the last folder itself.
    if (name.empty()) name = ".";
    int at = AT_FDCWD;
    std::size_t start = 0;
    if (path.front() == '/') {
        at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        start = 1;
    }
    while (at != -1 && start < lastSlash) {
        std::size_t end = path.find('/', start);
        // find() returns npos past the last slash; the walk stops at the last slash. Empty parts
        // from "//" are skipped just below.
        if (end > lastSlash) end = lastSlash;
        if (end > start) {
            const std::string part = path.substr(start, end - start);
            const int next = ::openat(at, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            // close() may change errno, so the error from openat() is kept across it.
            const int saved = errno;
            if (at != AT_FDCWD) ::close(at);
            at = next;
            errno = saved;
        }
        start = end + 1;
    }
    if (at == -1) {
        error = errno != 0 ? errno : ENOENT;
        return;
    }
    folder = at;
    // Closed later only if the walk opened it; AT_FDCWD is kept when every part of a relative path
    // was empty.
    ownsFolder = at != AT_FDCWD;
}

PathAt::~PathAt() {
    if (ownsFolder) ::close(folder);
}
