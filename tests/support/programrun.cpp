/*
 * Runs a program to its end and collects its output and exit code, in one of two ways. The first
 * goes through the shell, with input and error output in temporary files and standard output read
 * from a pipe. The second puts the program on a pseudo-terminal, types the given text and enforces
 * a time limit.
 */
#include "support/programrun.h"

#include "support/tempfile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace testsupport {

namespace {

// A single quote cannot stand inside a single-quoted word, so it closes the word, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string binPath(const std::string& program) {
    return std::string(KELLORN_BIN_DIR) + "/" + program;
}

} // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input) {
    return runProgramFile(binPath(program), args, input);
}

ProgramRun runProgramFile(const std::string& path, const std::vector<std::string>& args,
                          const std::string& input) {
    const TempFile inputFile("stdin", input);
    // The pipe from popen carries one direction only, here standard output, so the other two
    // streams go through files.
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
    // Waits for the shell to end, so the error file is read only after the command has finished.
    const int status = ::pclose(pipe);
    run.errors = readFile(errorPath);
    std::filesystem::remove(errorPath);
    // The status is the shell's, which passes on the command's exit code, such as 127 for a
    // command it cannot find.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ProgramRun runProgramOnTerminal(const std::string& program, const std::string& typed,
                                std::chrono::seconds limit) {
    const std::string path = binPath(program);
    // A line-by-line terminal as a console has: ^D ends the input, ^C interrupts.
    termios mode{};
    mode.c_iflag = ICRNL;
    mode.c_cflag = CS8 | CREAD;
    // ECHO is not set, so the typed text does not show up in the output.
    mode.c_lflag = ICANON | ISIG;
    mode.c_cc[VEOF] = 4;
    mode.c_cc[VINTR] = 3;
    mode.c_cc[VMIN] = 1;
    ::cfsetspeed(&mode, B38400);
    int terminal = -1;
    // The child gets the terminal as all three standard streams, so its error messages land in the
    // output; the errors field is used only for the time limit.
    const pid_t pid = ::forkpty(&terminal, nullptr, &mode, nullptr);
    if (pid < 0)
        throw std::runtime_error("cannot open a terminal for " + path);
    if (pid == 0) {
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        ::execv(path.c_str(), argv);
        ::_exit(127);
    }
    if (::write(terminal, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
        throw std::runtime_error("cannot type on the terminal of " + path);

    ProgramRun run;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The terminal reports an error once the program has ended and its side is closed.
    for (;;) {
        // Computed anew each round, so the limit covers the reading as a whole. It is kept at 0 or
        // above because a negative timeout makes poll wait without end.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{terminal, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(std::max<long>(left.count(), 0)));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            break;
        char buffer[4096];
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        run.output.append(buffer, static_cast<size_t>(got));
    }
    int status = 0;
    // The program may close the terminal and run on, so the same deadline holds here, checked
    // about every 10 ms. A killed program is waited for once more to fill the status, which then
    // gives exit code -1.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            run.errors = "still running after " + std::to_string(limit.count()) + " s; killed";
            break;
        }
        ::usleep(10000);
    }
    ::close(terminal);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace testsupport
