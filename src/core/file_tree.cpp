#include "core/file_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <utility>

namespace {

int ListFolder(const std::string& path, std::vector<std::string>& names) {
    DIR* const dir = ::opendir(path.c_str());
    if (!dir) return errno;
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

}  // namespace

ListFolderFn ListFolderSeam = ListFolder;

FileTreeWalker::FileTreeWalker(std::string root) : root(std::move(root)) {}

std::optional<TreeEntry> FileTreeWalker::Enter(const std::string& path) {
    Folder folder{path, {}, 0};
    if (const int error = ListFolderSeam(path, folder.names); error != 0)
        return TreeEntry{path, TreeEntry::Kind::Unreadable, std::strerror(error)};
    // std::string compares as unsigned bytes: the order does not depend on the locale.
    std::sort(folder.names.begin(), folder.names.end());
    stack.push_back(std::move(folder));
    return std::nullopt;
}

std::optional<TreeEntry> FileTreeWalker::Next() {
    if (!started) {
        started = true;
        if (auto problem = Enter(root)) return problem;
    }
    while (!stack.empty()) {
        Folder& folder = stack.back();
        if (folder.next == folder.names.size()) {
            stack.pop_back();
            continue;
        }
        const std::string path = Join(folder.path, folder.names[folder.next++]);
        struct stat entry {};
        if (::lstat(path.c_str(), &entry) != 0) return TreeEntry{path, TreeEntry::Kind::Unreadable, std::strerror(errno)};
        if (S_ISDIR(entry.st_mode)) {
            if (auto problem = Enter(path)) return problem;
            continue;
        }
        if (S_ISLNK(entry.st_mode)) {
            if (::stat(path.c_str(), &entry) != 0)
                return TreeEntry{path, TreeEntry::Kind::Unreadable, std::strerror(errno)};
            if (S_ISDIR(entry.st_mode)) continue;  // links to folders are not followed
        }
        if (S_ISREG(entry.st_mode)) return TreeEntry{path, TreeEntry::Kind::File, {}};
        return TreeEntry{path, TreeEntry::Kind::Skipped, "not a regular file, skipped"};
    }
    return std::nullopt;
}
