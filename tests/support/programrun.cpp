#include "support/programrun.h"

#include "support/tempfile.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <sys/wait.h>

namespace testsupport {

namespace {

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input) {
    return runProgramFile(std::string(KELLORN_BIN_DIR) + "/" + program, args, input);
}

ProgramRun runProgramFile(const std::string& path, const std::vector<std::string>& args,
                          const std::string& input) {
    const TempFile inputFile("stdin", input);
    const std::string errorPath = tempPath("stderr");
    std::string command = shellQuoted(path);
    for (const std::string& arg : args)
        command += " " + shellQuoted(arg);
    command += " < " + shellQuoted(inputFile.path()) + " 2> " + shellQuoted(errorPath);

    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot start " + command);
    ProgramRun run;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, got);
    const int status = ::pclose(pipe);
    run.errors = readFile(errorPath);
    std::filesystem::remove(errorPath);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace testsupport
