#pragma once
// A path of any length as a folder descriptor and a last name, for the *at() calls. A path
// within the system's limit goes to the system unchanged (the folder is AT_FDCWD); a longer
// one, which open() and stat() refuse with ENAMETOOLONG, is walked a folder at a time.

#include <string>

class PathAt {
public:
    explicit PathAt(const std::string& path);
    PathAt(const PathAt&) = delete;
    PathAt& operator=(const PathAt&) = delete;
    ~PathAt();

    // False when a folder on the way could not be opened; Error() then says why (an errno).
    [[nodiscard]] bool Ok() const { return error == 0; }
    [[nodiscard]] int Error() const { return error; }
    [[nodiscard]] int Folder() const { return folder; }
    [[nodiscard]] const char* Name() const { return name.c_str(); }

private:
    // A path past the limit that lies directly in the thread's NearFolder: its name there.
    bool FromNearFolder(const std::string& path);

    int folder;
    bool ownsFolder = false;
    std::string name;
    int error = 0;
};

// While one lives, a path past the limit whose folder is `folderPath` (the path up to and
// with its last '/') is taken, on this thread, from the open folder `fd` (not owned) instead
// of being walked from its start again: the file a deep tree's walk found is opened and
// measured from its folder, whatever the tree's depth. One per thread at a time.
class NearFolder {
public:
    NearFolder(int fd, std::string folderPath);
    NearFolder(const NearFolder&) = delete;
    NearFolder& operator=(const NearFolder&) = delete;
    ~NearFolder();
};
