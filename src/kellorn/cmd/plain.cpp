/*
 * Runs other programs, keeps a current folder apart from the process's own, and handles the
 * console's lines in and out. The exec overloads turn their arguments into one list of parts for
 * execProcess, which forks, enters _dir in the child and tries each candidate path until one
 * starts. A pipe tells the parent whether the start failed, so that case becomes an exception and
 * not an exit code. Moving with dir only changes _dir, which the next started program picks up.
 * Output goes through the shared writer, flushed before a fork and before waiting for input so
 * that text appears in order.
 */
#include "kellorn/cmd/plain.h"

#include "kellorn/util/writer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kellorn::cmd {

namespace fs = std::filesystem;

namespace {

/// Folder text with "/" separators. Only where the system also separates with backslashes do
/// they change: on POSIX a backslash is part of a name.
std::string standardForm(std::string text) {
    if constexpr (fs::path::preferred_separator == '\\')
        for (char& c : text)
            if (c == '\\')
                c = '/';
    return text;
}

// Normalizing works on the text alone, so ".." is removed without following symbolic links:
// "/usr/../tmp" becomes "/tmp/". The root already ends in "/" and gets no second one.
std::string folderText(const fs::path& folder) {
    std::string text = standardForm(folder.lexically_normal().string());
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

/// Splits at blanks, TAB, CR and LF; double quotes group and are dropped ("" is an empty
/// argument).
std::vector<std::string> splitCommandLine(std::string_view commandLine) {
    std::vector<std::string> parts;
    std::string current;
    // Kept apart from current.empty() so that "" still counts as a part. The line a "b c" "" gives
    // three parts: a, then b c, then an empty one.
    bool inPart = false;
    bool quoted = false;
    for (char c : commandLine) {
        if (c == '"') {
            // Quotes may open in the middle of a part: x"y z"w becomes xy zw. A quote left open
            // groups everything up to the end of the line.
            quoted = !quoted;
            inPart = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            if (inPart)
                parts.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is emptied before the next part
            // is collected.
            current.clear();
            inPart = false;
        } else {
            current += c;
            inPart = true;
        }
    }
    if (inPart)
        parts.push_back(std::move(current));
    return parts;
}

/// Where execution may find the program, in order: the path itself when it names a folder,
/// otherwise each folder of PATH. Searching here, not with execvp, keeps a file without a
/// program header from being handed to a shell.
std::vector<std::string> programCandidates(const std::string& program) {
    // A relative path such as "tools/run" is resolved against _dir, because the child changes
    // folder before it tries the candidates.
    if (program.find('/') != std::string::npos)
        return {program};
    const char* searchPath = std::getenv("PATH");
    const std::string_view folders = searchPath ? searchPath : "/bin:/usr/bin";
    std::vector<std::string> candidates;
    size_t start = 0;
    for (;;) {
        const size_t end = folders.find(':', start);
        // For the last folder, end is npos and the length is huge; substr cuts it to what is left.
        // An empty entry means the current folder: "/bin::/opt" and "ls" give "/bin/ls", "./ls"
        // and "/opt/ls".
        std::string folder(folders.substr(start, end - start));
        candidates.push_back((folder.empty() ? std::string(".") : folder) + "/" + program);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return candidates;
}

/// Closes a descriptor when the scope ends.
struct FileDescriptor {
    // A value of -1 means nothing to close. Copying this struct would close the same descriptor
    // twice.
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Runs in the forked child only. _exit skips destructors and stream flushing, which would
// otherwise act on the child's copy of the parent's state. If the write fails, the parent sees an
// ordinary exit with code 127.
[[noreturn]] void reportAndExit(int reportFd, int error) {
    ssize_t ignored = ::write(reportFd, &error, sizeof error);
    (void)ignored;
    ::_exit(127);
}

} // namespace

// ---- construction and invariant ----

Cmd::Cmd() {
    // When the working folder cannot be read, _dir stays empty and the invariant check below
    // refuses it.
    std::error_code error;
    const fs::path working = fs::current_path(error);
    if (!error)
        _dir = folderText(working);
    checkInvariant();
}

// Asks the file system each time, so a current folder deleted by another program makes the next
// checked call fail. The error_code overloads answer false where the others would throw.
void Cmd::checkInvariant() const {
    std::error_code error;
    util::enforce(fs::exists(_dir, error));
    util::enforce(fs::is_directory(_dir, error));
    util::enforce(fs::path(_dir).is_absolute());
    util::enforce(_dir == standardForm(_dir), "_dir is not in standard form");
}

Cmd& cmd() {
    // Never destroyed, like the writer it echoes through: destructors of globals made before it
    // may still use it while the program ends.
    static Cmd* const instance = new Cmd;
    return *instance;
}

// ---- folders ----

fs::directory_entry Cmd::dir() {
    checkInvariant();
    std::error_code error;
    return fs::directory_entry(fs::path(_dir), error);
}

fs::directory_entry Cmd::dir(const fs::directory_entry& folder) {
    return dir(std::string_view(folder.path().string()));
}

fs::directory_entry Cmd::dir(std::string_view path) {
    checkInvariant();
    // Resolved against our own folder, so the process's working folder is never touched.
    fs::path target(path);
    if (!target.is_absolute())
        target = fs::path(_dir) / target;
    target = target.lexically_normal();
    std::error_code error;
    // From "/home/a/", the path "../b" leads to "/home/b/". When the target is no folder, the
    // entry returned is the old one, which is how a caller can tell.
    if (fs::is_directory(target, error))
        _dir = folderText(target);
    return dir();
}

// ---- running programs ----

void Cmd::exec(std::string_view commandLine) {
    int32_t ignored = 0;
    exec(commandLine, ignored);
}

void Cmd::exec(std::string_view program, const std::vector<std::string>& arguments) {
    int32_t ignored = 0;
    exec(program, arguments, ignored);
}

void Cmd::exec(std::string_view commandLine, int32_t& errorLevel) {
    checkInvariant();
    errorLevel = 0;
    execProcess(splitCommandLine(commandLine), errorLevel);
    checkInvariant();
}

void Cmd::exec(std::string_view program, const std::vector<std::string>& arguments,
               int32_t& errorLevel) {
    checkInvariant();
    errorLevel = 0;
    std::vector<std::string> child;
    // Without arguments the program text is a whole command line and is split, so a name with
    // blanks needs quotes. With arguments it is taken as it stands.
    if (arguments.empty()) {
        child = splitCommandLine(program);
    } else {
        child.emplace_back(program);
        child.insert(child.end(), arguments.begin(), arguments.end());
    }
    execProcess(child, errorLevel);
    checkInvariant();
}

void Cmd::execProcess(const std::vector<std::string>& child, int32_t& errorLevel) {
    // The second test is needed because a command line of just "" yields one empty part.
    if (child.empty() || child[0].empty())
        throw ProcessException("Failed to start a program: the command line names none");

    // Everything the child needs is made before fork: after it only plain system calls run.
    const std::vector<std::string> candidates = programCandidates(child[0]);
    // These pointers refer into the strings of child, which must stay unchanged until execv. The
    // null pointer after them marks the end of the list.
    std::vector<char*> argv;
    for (const std::string& part : child)
        argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);

    // Opened before the fork so that a failure can be thrown here. The copies dup2 makes lose the
    // close-on-exec flag and so survive into the program.
    FileDescriptor nullDevice;
    if (!echoing) {
        nullDevice.fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (nullDevice.fd < 0)
            throw ProcessException(
                util::sformat("Failed to start \"{}\": {}", child[0], std::strerror(errno)));
    }
    // Close-on-exec makes the pipe a signal: a successful execv closes the child's write end and
    // the parent reads nothing, while a failed start sends its errno.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        throw ProcessException(
            util::sformat("Failed to start \"{}\": {}", child[0], std::strerror(errno)));
    FileDescriptor reportRead{report[0]};
    FileDescriptor reportWrite{report[1]};

    // The child may share our standard output: what we wrote so far goes first.
    util::out().flush();

    const pid_t pid = ::fork();
    if (pid < 0)
        throw ProcessException(
            util::sformat("Failed to start \"{}\": {}", child[0], std::strerror(errno)));
    if (pid == 0) {
        if (::chdir(_dir.c_str()) != 0)
            reportAndExit(report[1], errno);
        if (!echoing) {
            if (::dup2(nullDevice.fd, STDIN_FILENO) < 0 ||
                ::dup2(nullDevice.fd, STDOUT_FILENO) < 0 ||
                ::dup2(nullDevice.fd, STDERR_FILENO) < 0)
                reportAndExit(report[1], errno);
        }
        // execv returns only on failure. A refused candidate outranks later ones that do not
        // exist: EACCES followed by ENOENT is reported as EACCES.
        int failure = ENOENT;
        bool denied = false;
        for (const std::string& candidate : candidates) {
            ::execv(candidate.c_str(), argv.data());
            failure = errno;
            denied = denied || failure == EACCES;
        }
        reportAndExit(report[1], denied ? EACCES : failure);
    }

    ::close(reportWrite.fd);
    // The parent's write end has to be closed before the read, or the read would never see the end
    // of the pipe. Setting -1 keeps the destructor from closing that number again.
    reportWrite.fd = -1;
    int childError = 0;
    ssize_t received;
    do {
        received = ::read(reportRead.fd, &childError, sizeof childError);
    } while (received < 0 && errno == EINTR);

    // The child is waited for even when it failed to start, so no zombie process remains when the
    // exception is thrown.
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);

    if (received == static_cast<ssize_t>(sizeof childError))
        throw ProcessException(
            util::sformat("Failed to start \"{}\": {}", child[0], std::strerror(childError)));
    errorLevel = waited == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- console ----

void Cmd::echoArgs(std::span<const util::FormatArg> values) {
    checkInvariant();
    util::Writer& writer = util::out();
    for (size_t i = 0; i < values.size(); ++i) {
        // Each value is formatted alone through a span of one, so echo(1, "a") writes "1 a". With
        // no values only the line end is written.
        if (i > 0)
            writer.write(" ");
        writer.write(util::_sformat("{}", values.subspan(i, 1)));
    }
    writer.newline();
    writer.flush();
    checkInvariant();
}

std::optional<std::string> Cmd::prompt(std::string_view message, const Accept& accept,
                                       std::string_view rejectMessage) {
    checkInvariant();
    std::optional<std::string> line =
        _prompt(message, accept, rejectMessage, [this] { return reader(); });
    checkInvariant();
    return line;
}

void Cmd::pause() {
    checkInvariant();
    // The answer is dropped, so any line and also the end of input let the program go on.
    prompt("Press Enter to continue...");
    checkInvariant();
}

std::optional<std::string> Cmd::reader() {
    if (_inputEnded)
        return std::nullopt;
    std::string line;
    bool readAny = false;
    for (;;) {
        char byte;
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // A closed standard input (EBADF) counts as the end of input, not as an error.
        if (got < 0 && errno != EBADF)
            throw util::IOException(
                util::sformat("Failed to read from standard input: {}", std::strerror(errno)));
        if (got <= 0) {
            _inputEnded = true;
            // readAny separates an empty line from the end: a lone line feed returns "", while
            // "abc" without a line feed returns "abc" now and std::nullopt on the next call.
            if (!readAny)
                return std::nullopt;
            break;
        }
        readAny = true;
        if (byte == '\n')
            break;
        line += byte;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

namespace detail {

void writePromptMessage(std::string_view message) {
    util::out().write(message);
    // The message has no line end, so it is flushed to be visible before the read blocks.
    util::out().flush();
}

void writeRejection(std::string_view rejectMessage, const std::string& line) {
    util::out().newline();
    // The line is passed as a value, not as part of the pattern, so braces typed by the user are
    // not read as placeholders.
    util::out().format(rejectMessage, line);
    util::out().newline();
}

} // namespace detail

} // namespace kellorn::cmd
