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
// links can make the walk endless); links to files are. Folders are entered through the
// descriptor of the one above them, so the depth of a tree is bounded by nothing but the
// tree: the paths handed out may be longer than the system's path limit (core/path_at opens
// them). One folder is open at a time.
class FileTreeWalker {
public:
    explicit FileTreeWalker(std::string root);
    FileTreeWalker(const FileTreeWalker&) = delete;
    FileTreeWalker& operator=(const FileTreeWalker&) = delete;
    ~FileTreeWalker();
    // The next entry, or nothing when the walk is over.
    [[nodiscard]] std::optional<TreeEntry> Next();
    // The open folder the file Next() just gave lies in (valid until the next call), for
    // opening it by its name there; -1 when there is none.
    [[nodiscard]] int FolderOfLast() const { return current; }

private:
    struct Folder {
        std::string path;
        std::vector<std::string> names;  // sorted
        std::size_t next = 0;
        std::uint64_t device = 0;        // who it is, to know it again on the way back up
        std::uint64_t inode = 0;
    };
    // Opens the folder `name` of the open folder `parent` (AT_FDCWD and a path for the root)
    // and lists it; the problem when it cannot be.
    std::optional<TreeEntry> Enter(int parent, const char* name, const std::string& path);
    // Back to the folder above the one just finished.
    std::optional<TreeEntry> Leave();

    std::string root;
    bool started = false;
    std::vector<Folder> stack;
    int current = -1;  // the descriptor of stack.back()
};

// Seam through which tests make listing a folder fail (tests run as root, where permissions
// do not). Lists the open folder `folder` (named `path`): returns 0 and fills `names`
// (without "." and ".."), or an errno value.
using ListFolderFn = int (*)(int folder, const std::string& path, std::vector<std::string>& names);
extern ListFolderFn ListFolderSeam;
