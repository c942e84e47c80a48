#pragma once
// A read-only loop device over a fixture file, for tests of disks and partitions. Making
// one needs root and a kernel that lets this machine (or container) attach loop devices;
// where it cannot be had, Path() is empty and Why() says why, for GTEST_SKIP().

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

class LoopDevice {
public:
    explicit LoopDevice(const std::string& backingFile) {
        if (::geteuid() != 0) {
            why = "attaching a loop device needs root";
            return;
        }
        const std::string command = "losetup --find --show --read-only '" + backingFile + "' 2>&1";
        FILE* const out = ::popen(command.c_str(), "r");
        if (!out) {
            why = "losetup could not be run";
            return;
        }
        char line[512] = {};
        const bool read = std::fgets(line, sizeof line, out) != nullptr;
        const int status = ::pclose(out);
        std::string answer = read ? line : "";
        while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
        if (status != 0 || answer.rfind("/dev/", 0) != 0) {
            why = "losetup cannot attach a loop device here: " + answer;
            return;
        }
        path = answer;
    }
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;
    ~LoopDevice() {
        if (!path.empty()) (void)!std::system(("losetup -d '" + path + "'").c_str());
    }

    [[nodiscard]] const std::string& Path() const { return path; }
    [[nodiscard]] const std::string& Why() const { return why; }

private:
    std::string path;
    std::string why;
};
