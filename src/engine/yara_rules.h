#pragma once
// The analyst's own YARA rules, compiled with libyara from their source files. No GUI.

#include <string>
#include <vector>

struct YR_RULES;

// Rules compiled from one or more source files, in one namespace (a rule of one file may use
// the rules of the files before it). Compiled rules are read-only: scans on several threads
// may share them. libyara is set up the first time rules are made, once per process, and
// shut down at exit.
class YaraRules {
public:
    YaraRules() = default;
    YaraRules(const YaraRules&) = delete;
    YaraRules& operator=(const YaraRules&) = delete;
    YaraRules(YaraRules&& other) noexcept;
    YaraRules& operator=(YaraRules&& other) noexcept;
    ~YaraRules();

    // Compiles `paths` in order, replacing any rules held. False when a file cannot be read or
    // does not compile; Errors() then says why and no rules are held. The first file that
    // fails ends the compile: libyara takes no more rules once it met an error. Rule files,
    // and the files they include (found beside the file that includes them), must be regular
    // files: a FIFO or a device is refused, never read.
    [[nodiscard]] bool Compile(const std::vector<std::string>& paths);
    [[nodiscard]] bool Empty() const { return rules == nullptr; }
    // "FILE:LINE: message", one per error, in the order met; "FILE: message" when the file
    // itself cannot be read. An error at the end of a file names its last line; a long text
    // from the rules is cut to its start and "...".
    [[nodiscard]] const std::vector<std::string>& Errors() const { return errors; }
    // The compiler's warnings, in the same form; the rules compile all the same.
    [[nodiscard]] const std::vector<std::string>& Warnings() const { return warnings; }
    [[nodiscard]] YR_RULES* Compiled() const { return rules; }

private:
    YR_RULES* rules = nullptr;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};
