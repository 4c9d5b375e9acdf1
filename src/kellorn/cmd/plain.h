// The console command helper: echo values, prompt for lines, keep a current folder of its own
// and run other programs in it. A program uses the one shared instance, `cmd()`.
#pragma once

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"
#include "kellorn/util/text.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kellorn::cmd {

/// A program that `Cmd::exec` could not start.
class ProcessException : public util::Exception {
public:
    using Exception::Exception;
    std::string className() const override { return "kellorn::cmd::ProcessException"; }
};

class Cmd {
public:
    /// Decides whether `prompt` takes a line; an empty function takes every line.
    using Accept = std::function<bool(std::string_view line)>;

    /// Starts in the process's working folder.
    Cmd();
    virtual ~Cmd() = default;
    Cmd(const Cmd&) = delete;
    Cmd& operator=(const Cmd&) = delete;

    /// The current folder, as a new object on every call.
    virtual std::filesystem::directory_entry dir();
    virtual std::filesystem::directory_entry dir(const std::filesystem::directory_entry& folder);
    /// Moves to `path`, taken relative to the current folder. A path that does not name an
    /// existing folder changes nothing.
    virtual std::filesystem::directory_entry dir(std::string_view path);

    /// Runs a program in the current folder and waits for it. A command line is split at
    /// blanks, TABs, CR and LF, double quotes grouping; no shell is involved. The error level
    /// is the exit code, or -1 when the program did not exit normally. A program that cannot
    /// be started raises ProcessException.
    virtual void exec(std::string_view commandLine);
    virtual void exec(std::string_view program, const std::vector<std::string>& arguments);
    virtual void exec(std::string_view commandLine, int32_t& errorLevel);
    virtual void exec(std::string_view program, const std::vector<std::string>& arguments,
                      int32_t& errorLevel);

    /// Writes the values separated by blanks, then a line end, and flushes.
    template <typename... Args> void echo(const Args&... values) {
        util::withFormatArgs([&](std::span<const util::FormatArg> packed) { echoArgs(packed); },
                             values...);
    }
    virtual void echoArgs(std::span<const util::FormatArg> values);

    /// Writes the message, then reads one line from standard input with surrounding blanks
    /// removed. Lines the predicate refuses are reported with `rejectMessage` (a pattern whose
    /// one value is the line) and asked for again. std::nullopt is the end of input.
    std::optional<std::string> prompt(std::string_view message, const Accept& accept = {},
                                      std::string_view rejectMessage = {});
    virtual void pause();

    /// The loop behind `prompt`, over any line source returning std::optional<std::string>.
    template <typename Reader>
    std::optional<std::string> _prompt(std::string_view message, const Accept& accept,
                                       std::string_view rejectMessage, Reader&& reader);

    /// Next line of standard input without its line feed and one CR before it; a last line
    /// without a line feed counts as a line. Once the input has ended it reports the end
    /// without reading again: a terminal gives an end of input per key press and would
    /// otherwise be asked for another. Reads byte by byte, so that nothing past the line is
    /// taken away from a program started later on the same input.
    std::optional<std::string> reader();

    /// Whether started programs share the console; when false their input is empty and their
    /// output discarded.
    bool echoing = true;

private:
    void execProcess(const std::vector<std::string>& child, int32_t& errorLevel);
    void checkInvariant() const;

    std::string _dir;         ///< absolute, normalized, "/"-separated, ending in "/"
    bool _inputEnded = false; ///< standard input has reported its end
};

/// The program's one helper, made on first use and kept until the process is gone.
Cmd& cmd();

namespace detail {
void writePromptMessage(std::string_view message);
void writeRejection(std::string_view rejectMessage, const std::string& line);
} // namespace detail

template <typename Reader>
std::optional<std::string> Cmd::_prompt(std::string_view message, const Accept& accept,
                                        std::string_view rejectMessage, Reader&& reader) {
    for (;;) {
        detail::writePromptMessage(message);
        std::optional<std::string> raw = reader();
        if (!raw)
            return std::nullopt;
        std::string line(util::stripBlanks(*raw));
        if (!accept || accept(line))
            return line;
        detail::writeRejection(rejectMessage, line);
    }
}

} // namespace kellorn::cmd
