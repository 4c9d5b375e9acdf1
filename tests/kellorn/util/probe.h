// Runs the probe program with its standard output on a pipe, a terminal or an output that
// fails.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

struct ProbeResult {
    std::string output;
    int exitCode = -1; ///< -1 when the probe did not exit normally
};

enum class ProbeOutput {
    Pipe,
    Terminal,
    /// A pipe of one page in non-blocking mode, read a page whenever the probe has filled it.
    SlowNonBlockingPipe,
    Full,             ///< /dev/full: every write fails
    Closed,           ///< no standard output at all
    PipeWithoutReader ///< its reader gone, SIGPIPE ignored: every write fails
};

namespace probedetail {

inline pid_t spawnProbe(const std::vector<std::string>& args, int output, int closeInProbe) {
    std::vector<std::string> words = {PROGRAM_PROBE};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (output >= 0)
        ::posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    else
        ::posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    if (closeInProbe >= 0)
        ::posix_spawn_file_actions_addclose(&actions, closeInProbe);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, PROGRAM_PROBE, &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start the probe");
    return pid;
}

inline int exitCodeOf(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void readAll(int fd, std::string& text) {
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0)
            text.append(buffer, static_cast<size_t>(got));
}

/// Waits until the pipe holds all it can take, or the probe has ended.
inline void waitUntilFull(int readEnd, pid_t pid) {
    const int capacity = ::fcntl(readEnd, F_GETPIPE_SZ);
    for (;;) {
        int queued = 0;
        if (::ioctl(readEnd, FIONREAD, &queued) != 0 || queued >= capacity)
            return;
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid)
            return;
        ::usleep(1000);
    }
}

inline ProbeResult runOnPipe(const std::vector<std::string>& args, bool slowNonBlocking) {
    int ends[2];
    if (::pipe(ends) != 0)
        throw std::runtime_error("no pipe");
    if (slowNonBlocking) {
        // The mode belongs to the pipe's writing side, which the probe shares.
        ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
        ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    }
    const pid_t pid = spawnProbe(args, ends[1], ends[0]);
    ::close(ends[1]); // end of file once the probe exits
    ProbeResult result;
    if (slowNonBlocking) {
        // One page at a time, each once the probe has filled the pipe again: its next write
        // finds no room.
        for (;;) {
            waitUntilFull(ends[0], pid);
            char page[4096];
            const ssize_t got = ::read(ends[0], page, sizeof page);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            result.output.append(page, static_cast<size_t>(got));
        }
    } else {
        readAll(ends[0], result.output);
    }
    ::close(ends[0]);
    result.exitCode = exitCodeOf(pid);
    return result;
}

inline ProbeResult runOnTerminal(const std::vector<std::string>& args) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        throw std::runtime_error("no terminal");
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    termios raw{};
    ::tcgetattr(terminal, &raw);
    ::cfmakeraw(&raw); // bytes as written, no "\n" to "\r\n"
    ::tcsetattr(terminal, TCSANOW, &raw);
    const pid_t pid = spawnProbe(args, terminal, master);
    // The probe writes far less than the terminal holds; read it all after it ended, with our
    // end of the terminal still open so that nothing is dropped at hang-up.
    ProbeResult result;
    result.exitCode = exitCodeOf(pid);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    readAll(master, result.output);
    ::close(master);
    ::close(terminal);
    return result;
}

/// Runs the probe on an output that takes nothing; SIGPIPE is ignored in the probe as in us.
inline ProbeResult runOnFailingOutput(const std::vector<std::string>& args, ProbeOutput kind) {
    int output = -1;
    if (kind == ProbeOutput::Full) {
        output = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    } else if (kind == ProbeOutput::PipeWithoutReader) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
        ::close(ends[0]);
        output = ends[1];
    }
    if (kind != ProbeOutput::Closed && output < 0)
        throw std::runtime_error("no output for the probe");
    const auto previous = std::signal(SIGPIPE, SIG_IGN); // ignored signals stay so in the probe
    const pid_t pid = spawnProbe(args, output, -1);
    std::signal(SIGPIPE, previous);
    if (output >= 0)
        ::close(output);
    ProbeResult result;
    result.exitCode = exitCodeOf(pid);
    return result;
}

} // namespace probedetail

inline ProbeResult runProbe(const std::vector<std::string>& args,
                            ProbeOutput output = ProbeOutput::Pipe) {
    switch (output) {
    case ProbeOutput::Pipe:
        return probedetail::runOnPipe(args, false);
    case ProbeOutput::SlowNonBlockingPipe:
        return probedetail::runOnPipe(args, true);
    case ProbeOutput::Terminal:
        return probedetail::runOnTerminal(args);
    default:
        return probedetail::runOnFailingOutput(args, output);
    }
}
