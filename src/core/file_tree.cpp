/*
 * Walks a tree one entry per Next() call. `stack` holds one Folder record per level: its sorted
 * names and a cursor. Only the deepest folder's descriptor is held, in `current`. Enter opens a
 * child through that descriptor, lists it and pushes it. Leave pops the finished level and reaches
 * the parent again through "..", checking it by device and inode. Listing goes through
 * ListFolderSeam so that tests can replace it.
 */
#include "core/file_tree.h"

#include "core/path_at.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

int ListFolder(int folder, const std::string&, std::vector<std::string>& names) {
    // fdopendir takes the descriptor it is given: a copy, so the walker keeps its own.
    const int copy = ::dup(folder);
    if (copy < 0) return errno;
    DIR* const dir = ::fdopendir(copy);
    if (!dir) {
        const int error = errno;
        ::close(copy);
        return error;
    }
    // readdir() returns null both at the end and on failure; errno is cleared first, and again
    // after each entry, so that only a failure leaves it set.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    return error;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + '/' + name;
}

TreeEntry Problem(const std::string& path, int error) {
    return TreeEntry{path, TreeEntry::Kind::Unreadable, std::strerror(error)};
}

}  // namespace

ListFolderFn ListFolderSeam = ListFolder;

FileTreeWalker::FileTreeWalker(std::string root) : root(std::move(root)) {}

FileTreeWalker::~FileTreeWalker() {
    if (current >= 0) ::close(current);
}

std::optional<TreeEntry> FileTreeWalker::Enter(int parent, const char* name, const std::string& path) {
    // Below the root no link is followed: a folder swapped for a link meanwhile is refused.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (stack.empty() ? 0 : O_NOFOLLOW);
    const int opened = ::openat(parent, name, flags);
    if (opened < 0) return Problem(path, errno);
    Folder folder{path, {}, 0, 0, 0};
    struct stat info {};
    // The folder's device and inode are taken now, so Leave can later tell whether ".." still
    // leads back here.
    int error = ::fstat(opened, &info) == 0 ? 0 : errno;
    if (error == 0) error = ListFolderSeam(opened, path, folder.names);
    if (error != 0) {
        ::close(opened);
        return Problem(path, error);
    }
    folder.device = info.st_dev;
    folder.inode = info.st_ino;
    // std::string compares as unsigned bytes: the order does not depend on the locale.
    std::sort(folder.names.begin(), folder.names.end());
    // The old descriptor is closed only once the new folder is listed. On a failure `current`
    // still names the parent, and the walk goes on with the parent's next name.
    if (current >= 0) ::close(current);
    current = opened;
    stack.push_back(std::move(folder));
    return std::nullopt;
}

std::optional<TreeEntry> FileTreeWalker::Leave() {
    stack.pop_back();
    if (stack.empty()) {
        ::close(current);
        current = -1;
        return std::nullopt;
    }
    // The parent is reached from the child, not by its path, so no path is rebuilt however deep
    // the tree is.
    const int parent = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    const bool same = parent >= 0 && ::fstat(parent, &info) == 0 && info.st_dev == stack.back().device &&
                      info.st_ino == stack.back().inode;
    ::close(current);
    current = parent;
    if (same) return std::nullopt;
    // The folder was moved while its subfolder was walked: the rest of it is not reached.
    const std::string path = stack.back().path;
    // The cursor is set to the end, so the next loop turn leaves this folder too, and each level
    // above is checked the same way.
    stack.back().next = stack.back().names.size();
    return TreeEntry{path, TreeEntry::Kind::Unreadable, "moved during the walk"};
}

std::optional<TreeEntry> FileTreeWalker::Next() {
    if (!started) {
        started = true;
        const PathAt at(root);
        if (!at.Ok()) return Problem(root, at.Error());
        if (auto problem = Enter(at.Folder(), at.Name(), root)) return problem;
    }
    while (!stack.empty()) {
        Folder& folder = stack.back();
        if (folder.next == folder.names.size()) {
            if (auto problem = Leave()) return problem;
            continue;
        }
        if (current < 0) return std::nullopt;  // the way back up was lost
        const std::string& name = folder.names[folder.next++];
        const std::string path = Join(folder.path, name);
        struct stat entry {};
        // AT_SYMLINK_NOFOLLOW makes a link show as a link, so a link to a folder is never entered
        // at 211.
        if (::fstatat(current, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return Problem(path, errno);
        if (S_ISDIR(entry.st_mode)) {
            if (auto problem = Enter(current, name.c_str(), path)) return problem;
            continue;
        }
        if (S_ISLNK(entry.st_mode)) {
            // Stat again through the link: a broken link or a loop of links fails here and is
            // reported Unreadable.
            if (::fstatat(current, name.c_str(), &entry, 0) != 0) return Problem(path, errno);
            if (S_ISDIR(entry.st_mode)) continue;  // links to folders are not followed
        }
        // Plain files, and links that lead to one.
        if (S_ISREG(entry.st_mode)) return TreeEntry{path, TreeEntry::Kind::File, {}};
        return TreeEntry{path, TreeEntry::Kind::Skipped, "not a regular file, skipped"};
    }
    return std::nullopt;
}
