// The resident set of the test process, for tests that check that memory goes back.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace testsupport {

/// The resident set of this process, in bytes; 0 where /proc does not say.
inline uint64_t residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:"))
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

} // namespace testsupport
