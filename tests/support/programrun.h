// Runs a real program of the build, as a user would, and collects what it printed.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

struct ProgramRun {
    std::string output; ///< standard output, byte for byte
    std::string errors; ///< standard error (where the sanitizers report)
    int exitCode = -1;  ///< -1 when the program did not exit normally (a signal, an abort)
};

/// Runs `program` from the bin folder with the arguments, `input` on its standard input.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input = {});
/// Runs the program file at `path` (a copy of a program beside test companions, say).
ProgramRun runProgramFile(const std::string& path, const std::vector<std::string>& args,
                          const std::string& input = {});

/// Runs `program` from the bin folder on a terminal of its own (a pseudo-terminal, without
/// echo or output translation, so the output is the program's bytes) on which `typed` is
/// typed. A program still running after `limit` is killed and reported in `errors`, so that a
/// program waiting for more keys fails a test instead of blocking it.
ProgramRun runProgramOnTerminal(const std::string& program, const std::string& typed,
                                std::chrono::seconds limit);

} // namespace testsupport
