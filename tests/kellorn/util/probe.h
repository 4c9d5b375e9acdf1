// Runs the probe program with its standard output on a pipe or on a terminal.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

struct ProbeResult {
    std::string output;
    int exitCode = -1;
};

inline ProbeResult runProbe(const std::vector<std::string>& args, bool terminal = false) {
    int readEnd = -1;
    int writeEnd = -1;
    if (terminal) {
        readEnd = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (readEnd < 0 || ::grantpt(readEnd) != 0 || ::unlockpt(readEnd) != 0)
            throw std::runtime_error("no terminal");
        writeEnd = ::open(::ptsname(readEnd), O_RDWR | O_NOCTTY);
        termios raw{};
        ::tcgetattr(writeEnd, &raw);
        ::cfmakeraw(&raw); // bytes as written, no "\n" to "\r\n"
        ::tcsetattr(writeEnd, TCSANOW, &raw);
    } else {
        int ends[2];
        if (::pipe(ends) != 0)
            throw std::runtime_error("no pipe");
        readEnd = ends[0];
        writeEnd = ends[1];
    }
    std::vector<std::string> words = {PROGRAM_PROBE};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, writeEnd, STDOUT_FILENO);
    ::posix_spawn_file_actions_addclose(&actions, readEnd);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, PROGRAM_PROBE, &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start the probe");

    ProbeResult result;
    if (!terminal)
        ::close(writeEnd); // end of file once the probe exits
    int status = 0;
    if (terminal) {
        // The probe writes far less than the terminal holds; read it all after it ended, with
        // our end of the terminal still open so that nothing is dropped at hang-up.
        ::waitpid(pid, &status, 0);
        ::fcntl(readEnd, F_SETFL, O_NONBLOCK);
    }
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(readEnd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0)
            result.output.append(buffer, static_cast<size_t>(got));
    ::close(readEnd);
    if (terminal)
        ::close(writeEnd);
    else
        ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
