// The start and end of every program: UTF-8 arguments in, uncaught exceptions printed.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kellorn::util {

/// The program's own main function: takes the arguments, the program's name first.
using ProgramMain = std::function<int(const std::vector<std::string>& args)>;

/// Runs `main` with the command-line arguments. An exception that escapes it is printed to
/// standard output in its standard text and gives exit code 1; otherwise main's result is the
/// exit code. Standard output is flushed in every case; from the program's exit on, a write to
/// it that fails is dropped, so that the exit code stays.
int runProgram(int argc, char** argv, const ProgramMain& main);

} // namespace kellorn::util
