#pragma once
// The files below a folder, for runs over whole trees: depth-first, each folder's entries
// in byte order of their names. Only looks at directory entries: nothing found is opened
// but folders, so a FIFO or device in the tree never blocks or is read. Paths are raw bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TreeEntry {
    enum class Kind {
        File,        // a regular file, or a link to one: to be read
        Skipped,     // a FIFO, device or socket (or a link to one): passed by on purpose
        Unreadable,  // a folder that cannot be listed, a broken link, a link loop
    };
    std::string path;
    Kind kind = Kind::File;
    std::string reason;  // why it was skipped or cannot be read; empty for a file
};

// Walks the tree under `root`, a folder. Links to folders are not followed (so no loop of
// links can make the walk endless); links to files are.
class FileTreeWalker {
public:
    explicit FileTreeWalker(std::string root);
    // The next entry, or nothing when the walk is over.
    [[nodiscard]] std::optional<TreeEntry> Next();

private:
    struct Folder {
        std::string path;
        std::vector<std::string> names;  // sorted
        std::size_t next = 0;
    };
    std::optional<TreeEntry> Enter(const std::string& path);

    std::string root;
    bool started = false;
    std::vector<Folder> stack;
};

// Seam through which tests make listing a folder fail (tests run as root, where permissions
// do not). Returns 0 and fills `names` (without "." and ".."), or an errno value.
using ListFolderFn = int (*)(const std::string& path, std::vector<std::string>& names);
extern ListFolderFn ListFolderSeam;
