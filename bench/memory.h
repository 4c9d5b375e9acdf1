// Resident-set figures of this process, and the fresh child process that measures a tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

/// The peak growth of the resident set while one tree was built, the tree's size, and the
/// growth that stayed once the tree was freed.
struct MemoryUse {
    uint64_t peakGrowthBytes = 0;
    uint64_t nodes = 0;
    uint64_t keptBytes = 0;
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

/// As runChild, with the child's time and peak memory. The peak includes that of this process,
/// which the child inherits until it starts its program: measure from a small process.
std::optional<ChildRun> runMeasuredChild(const std::string& program,
                                         const std::vector<std::string>& args);

/// The switch that makes the benchmark the small process that measures a child for another.
inline constexpr const char* measureChildSwitch = "--measure-child";

/// runMeasuredChild from the fresh process `helper` (this benchmark, started with
/// measureChildSwitch), so that the figures are the child's alone, whatever this process holds.
/// The child's output is not kept.
std::optional<ChildRun> runMeasuredChildApart(const std::string& helper, const std::string& program,
                                              const std::vector<std::string>& args);

/// The helper's side, given the program's path and then its arguments, its name first: writes
/// "<seconds> <peak bytes>" and returns 0, or returns 1 when the child fails.
int measureChildMain(const std::vector<std::string>& programAndArgs);

} // namespace bench
