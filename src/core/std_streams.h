#pragma once
// The three standard descriptors, and names fit for one-line messages. No GUI.

#include <string>
#include <string_view>

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file the
// program opens later can take the place of standard input, output or error (a list read
// from "standard input" would then be some input file). Each is opened for the other
// direction, so using it fails as using the closed descriptor would have (EBADF): output
// to a closed standard output is still an error. Call first thing in main().
void OpenClosedStandardDescriptors();

// While one lives, a write to a closed pipe fails (EPIPE) instead of ending the process at
// once; when it goes, a pipe that closed meanwhile ends the process as it would have. Held
// while temporary output files exist, so they are removed before the process ends.
class BrokenPipeDeferred {
public:
    BrokenPipeDeferred();
    BrokenPipeDeferred(const BrokenPipeDeferred&) = delete;
    BrokenPipeDeferred& operator=(const BrokenPipeDeferred&) = delete;
    ~BrokenPipeDeferred();

private:
    bool blocked = false;  // SIGPIPE was not blocked before, in this thread
};

// `name` as it goes into a message on standard error: unchanged when it holds no control
// character; otherwise between single quotes with each control character, backslash and
// quote written as a C escape ('a\nb'), so that one problem stays one line.
[[nodiscard]] std::string QuotedName(std::string_view name);
