#include "core/file_identity.h"

#include "core/path_at.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace {

// realpath() of the folder part, then the last name as given.
std::string Resolve(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == ".") return {};
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
    if (!real) return {};
    std::string resolved = real.get();
    if (resolved.back() != '/') resolved += '/';
    return resolved + name;
}

}  // namespace

PathTarget TargetOf(const std::string& path) {
    PathTarget target;
    struct stat info {};
    const PathAt at(path);
    if (at.Ok() && ::fstatat(at.Folder(), at.Name(), &info, 0) == 0) {
        target.exists = true;
        target.device = info.st_dev;
        target.inode = info.st_ino;
    }
    // A name resolved through a link to a file that does not exist yet would name the link,
    // not where it points: the identity decides for existing files, the name for new ones.
    target.resolved = Resolve(path);
    if (target.resolved.empty()) target.resolved = path;
    return target;
}

bool SameTarget(const PathTarget& a, const PathTarget& b) {
    if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
    return a.resolved == b.resolved;
}
