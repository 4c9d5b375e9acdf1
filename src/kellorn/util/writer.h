// The buffered, formatting writer on standard output that every program writes through.
#pragma once

#include "kellorn/util/format.h"

#include <string>
#include <string_view>

namespace kellorn::util {

/// Writes UTF-8 bytes to standard output through a buffer. Lines end in "\r\n". On a terminal
/// each line end flushes; when redirected the buffer goes out when it fills and at exit; what is
/// written after that last flush goes out at once.
class Writer {
public:
    /// Formats by the pattern (always parsed: a text that may hold braces goes in as a value).
    template <typename... Args> void format(std::string_view pattern, const Args&... args) {
        withFormatArgs([&](std::span<const FormatArg> packed) { formatPacked(pattern, packed); },
                       args...);
    }
    template <typename... Args> void formatln(std::string_view pattern, const Args&... args) {
        format(pattern, args...);
        newline();
    }
    /// Writes the values as by a pattern of one "{}" per value joined by ", ".
    template <typename... Args> void print(const Args&... args) {
        static_assert(sizeof...(Args) <= 24, "at most 24 values per print");
        withFormatArgs([&](std::span<const FormatArg> packed) { printPacked(packed); }, args...);
    }
    /// Writes raw bytes, without pattern interpretation.
    void write(std::string_view text);
    /// Writes "\r\n"; on a terminal also flushes.
    void newline();
    /// Writes the buffer out.
    void flush();
    /// Writes the buffer out and from then on every write at once: for the end of the program,
    /// after which no later flush is sure to come.
    void stopBuffering();
    /// From now on a write that fails is dropped instead of raising IOException: for the end of
    /// the program, when nothing is left to report it to.
    void dropFailedWrites();

    /// Sends all output to `sink` instead of standard output (nullptr restores standard
    /// output). The buffer is flushed to the previous destination first. For tests.
    void redirectTo(std::string* sink);

    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

private:
    void formatPacked(std::string_view pattern, std::span<const FormatArg> args);
    void printPacked(std::span<const FormatArg> args);
    void flushIfDue();

    std::string _buffer;
    std::string* _sink = nullptr;
    bool _terminal = false;
    bool _buffering = true;
    bool _droppingFailedWrites = false;
};

/// The one writer on standard output. Created on first use and never destroyed, so that it
/// also serves destructors of globals that run after the program's end; the end of the program
/// flushes it, stops its buffering and makes it drop failed writes.
Writer& out();

} // namespace kellorn::util
