#pragma once
// The three standard descriptors, and names fit for one-line messages. No GUI.

#include <string>
#include <string_view>

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file the
// program opens later can take the place of standard input, output or error (a list read
// from "standard input" would then be some input file). Call first thing in main().
void OpenClosedStandardDescriptors();

// `name` as it goes into a message on standard error: unchanged when it holds no control
// character; otherwise between single quotes with each control character, backslash and
// quote written as a C escape ('a\nb'), so that one problem stays one line.
[[nodiscard]] std::string QuotedName(std::string_view name);
