#pragma once
// Whether two paths lead to the same file, however they are spelled ("out/a.png",
// "./out//a.png", a link to it): by device and inode when the file exists, by the resolved
// folder and the name when it does not yet. No GUI.

#include <cstdint>
#include <string>

struct PathTarget {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::string resolved;  // the real folder, a '/', the last name; empty when the folder cannot be found
};

// The name a file written at `path` ends up under: a symbolic link in the last place is
// followed, link after link, also to a file that does not exist yet (as opening it to
// write would create that file, not replace the link). Relative links count from their
// own folder. `path` itself when it is no link, or after too many links.
[[nodiscard]] std::string FollowLinks(const std::string& path);

// Where `path` leads (links followed, as opening it would follow them).
[[nodiscard]] PathTarget TargetOf(const std::string& path);

// True when both lead to one file: the same device and inode, or, where one does not exist
// yet, the same resolved folder and name. Two paths whose folders cannot be found are only
// the same when spelled the same.
[[nodiscard]] bool SameTarget(const PathTarget& a, const PathTarget& b);
