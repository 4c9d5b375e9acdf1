/*
 * Reads memory fields of this process from /proc and runs other programs as child processes,
 * taking their output, time and peak memory. The other child runners all go through
 * runMeasuredChild. For a measurement apart, one process starts a helper, the helper runs the
 * program through measureChildMain and prints two numbers, and the first process parses them from
 * the helper's output. A failed run comes back as an empty optional, while a missing status field
 * throws.
 */
#include "memory.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

uint64_t statusBytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The colon must directly follow the name, so a field whose name is only a prefix of
        // another does not match it. For "VmRSS:  2048 kB" the number parsing skips the blanks and
        // stops at the unit, giving 2048 * 1024 = 2097152.
        if (line.size() > field.size() && line.compare(0, field.size(), field) == 0 &&
            line[field.size()] == ':')
            return std::stoull(line.substr(field.size() + 1)) * 1024;
    }
    throw std::runtime_error("no " + std::string(field) + " in /proc/self/status");
}

std::string ownProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

std::optional<ChildRun> runMeasuredChild(const std::string& program,
                                         const std::vector<std::string>& args) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> argv;
    // The pointers refer into `args`, which therefore has to stay unchanged until the spawn.
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before reading starts: while it is open, read never reports
    // the end of the output.
    close(pipeEnds[1]);
    ChildRun run;
    if (spawned == 0) {
        char buffer[4096];
        // Reading to the end comes before waiting, since a child that fills the pipe blocks and
        // would never exit.
        for (;;) {
            const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
            if (got > 0)
                run.output.append(buffer, static_cast<size_t>(got));
            else if (got == 0 || errno != EINTR)
                break;
        }
    }
    close(pipeEnds[0]);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    rusage usage{};
    // The child's usage includes that of the children it waited for, so a compiler driver
    // reports the compiler's peak.
    while (wait4(child, &status, 0, &usage) < 0)
        if (errno != EINTR)
            return std::nullopt;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    run.seconds = elapsed.count();
    run.peakBytes = static_cast<uint64_t>(usage.ru_maxrss) * 1024;
    return run;
}

std::optional<std::string> runChild(const std::string& program,
                                    const std::vector<std::string>& args) {
    std::optional<ChildRun> run = runMeasuredChild(program, args);
    if (!run)
        return std::nullopt;
    return std::move(run->output);
}

std::optional<ChildRun> runMeasuredChildApart(const std::string& helper, const std::string& program,
                                              const std::vector<std::string>& args) {
    // The program appears twice, as path and as its own argv[0]: {helper, switch, "/bin/cc", "cc",
    // "-c"}.
    std::vector<std::string> helperArgs = {helper, measureChildSwitch, program};
    helperArgs.insert(helperArgs.end(), args.begin(), args.end());
    const std::optional<std::string> output = runChild(helper, helperArgs);
    if (!output)
        return std::nullopt;
    ChildRun run;
    std::istringstream figures(*output);
    if (!(figures >> run.seconds >> run.peakBytes))
        return std::nullopt;
    return run;
}

int measureChildMain(const std::vector<std::string>& programAndArgs) {
    // Needs the path and at least the program's name as its first argument.
    if (programAndArgs.size() < 2)
        return 1;
    const std::vector<std::string> args(programAndArgs.begin() + 1, programAndArgs.end());
    const std::optional<ChildRun> run = runMeasuredChild(programAndArgs[0], args);
    if (!run)
        return 1;
    std::cout << run->seconds << " " << run->peakBytes << std::flush;
    return 0;
}

} // namespace bench
