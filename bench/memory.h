// Resident-set figures of this process, and the fresh child process that measures a tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

/// The peak growth of the resident set while one tree was built, and the tree's size.
struct MemoryUse {
    uint64_t peakGrowthBytes = 0;
    uint64_t nodes = 0;
    double bytesPerNode() const {
        return nodes == 0 ? 0.0 : static_cast<double>(peakGrowthBytes) / nodes;
    }
};

/// A field of /proc/self/status given in kB ("VmRSS", "VmHWM"), in bytes.
uint64_t statusBytes(std::string_view field);

/// Path of the running program, for starting it again as a child.
std::string ownProgram();

/// Runs `program` with `args` (the program name first) and returns what it wrote to standard
/// output; nothing when it could not start or did not exit with 0.
std::optional<std::string> runChild(const std::string& program,
                                    const std::vector<std::string>& args);

/// A child that ran to its end: its output, its time from start to end, and the peak resident
/// set of it or of the largest process it waited for (a compiler driver's compiler proper).
struct ChildRun {
    std::string output;
    double seconds = 0;
    uint64_t peakBytes = 0;
};

/// As runChild, with the child's time and peak memory.
std::optional<ChildRun> runMeasuredChild(const std::string& program,
                                         const std::vector<std::string>& args);

} // namespace bench
