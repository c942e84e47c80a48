/*
 * Tells whether two paths name one file. TargetOf records the device and inode of what the path
 * opens to, and also a spelling-free name: FollowLinks rewrites the path text through each link,
 * and Resolve canonicalises only the folder part with realpath(), keeping the last name, so a file
 * not created yet still gets a comparable name. SameTarget compares identities when both files
 * exist and these names otherwise.
 */
#include "core/file_identity.h"

#include "core/path_at.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// realpath() of the folder part, then the last name as given.
std::string Resolve(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // "a.png" gives folder "." and name "a.png"; "/a.png" gives folder "/"; "out//a.png" gives
    // folder "out/", which realpath() then collapses.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path ending in '/' or "." names no file inside a folder, so no name is built and TargetOf
    // keeps the path as written.
    if (name.empty() || name == ".") return {};
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
    if (!real) return {};
    std::string resolved = real.get();
    // realpath("/") already ends in '/', so the root does not become "//".
    if (resolved.back() != '/') resolved += '/';
    return resolved + name;
}

}  // namespace

std::string FollowLinks(const std::string& path) {
    constexpr int MostLinks = 40;  // as the kernel's own limit before ELOOP
    std::string current = path;
    for (int links = 0; links < MostLinks; ++links) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        // A link's st_size is its target's length; PATH_MAX is used when it reports zero. The
        // extra byte lets a truncated read be seen.
        std::string text(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), text.data(), text.size());
        // A read filling the whole buffer may have been cut short, so the path found so far is
        // kept.
        if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) return current;
        text.resize(static_cast<std::size_t>(length));
        const std::size_t slash = current.find_last_of('/');
        // A relative target counts from the link's own folder: the link "out/a" holding "b/c"
        // becomes "out/b/c".
        current = text.front() == '/' || slash == std::string::npos ? text : current.substr(0, slash + 1) + text;
    }
    return path;
}

PathTarget TargetOf(const std::string& path) {
    PathTarget target;
    struct stat info {};
    const PathAt at(path);
    if (at.Ok() && ::fstatat(at.Folder(), at.Name(), &info, 0) == 0) {
        target.exists = true;
        target.device = info.st_dev;
        target.inode = info.st_ino;
    }
    // The identity decides for existing files; for a new one, the name it would be created
    // under, through any link that points to it.
    target.resolved = Resolve(FollowLinks(path));
    // Only when the folder cannot be found, which makes SameTarget compare the raw spellings.
    if (target.resolved.empty()) target.resolved = path;
    return target;
}

bool SameTarget(const PathTarget& a, const PathTarget& b) {
    // Identity wins only when both exist; one existing and one not falls through to the names.
    if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
    return a.resolved == b.resolved;
}
