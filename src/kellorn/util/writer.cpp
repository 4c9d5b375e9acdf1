#include "kellorn/util/writer.h"

#include "kellorn/util/exception.h"

#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace kellorn::util {

namespace {

constexpr size_t bufferLimit = 64 * 1024;

/// Waits until the descriptor takes bytes again: a non-blocking one (the mode belongs to the
/// open file, which a parent may share with us) refuses them while its reader lags behind.
bool waitUntilWritable(int fd) {
    pollfd ready{fd, POLLOUT, 0};
    for (;;) {
        if (::poll(&ready, 1, -1) >= 0)
            return true; // an error shows in the next write
        if (errno != EINTR)
            return false;
    }
}

/// Writes every byte; false when the descriptor refuses them for good.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written >= 0) {
            bytes.remove_prefix(static_cast<size_t>(written));
            continue;
        }
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilWritable(fd))
            continue;
        return false;
    }
    return true;
}

} // namespace

Writer::Writer() : _terminal(::isatty(STDOUT_FILENO) == 1) {
    _buffer.reserve(bufferLimit);
}

Writer::~Writer() {
    try {
        flush();
    } catch (...) {
        // Nothing can report a failed write at exit.
    }
}

void Writer::write(std::string_view text) {
    _buffer += text;
    flushIfDue();
}

void Writer::newline() {
    _buffer += "\r\n";
    if (_terminal && _sink == nullptr)
        flush();
    else
        flushIfDue();
}

void Writer::flush() {
    if (_buffer.empty())
        return;
    std::string pending;
    pending.swap(_buffer);
    if (_buffering)
        _buffer.reserve(bufferLimit);
    if (_sink != nullptr)
        *_sink += pending;
    else if (!writeAll(STDOUT_FILENO, pending) && !_droppingFailedWrites)
        throw IOException("Failed to write to standard output");
}

void Writer::stopBuffering() {
    _buffering = false;
    flush();
}

void Writer::dropFailedWrites() {
    _droppingFailedWrites = true;
}

void Writer::redirectTo(std::string* sink) {
    flush();
    _sink = sink;
}

void Writer::formatPacked(std::string_view pattern, std::span<const FormatArg> args) {
    _sformatTo(_buffer, pattern, args);
    flushIfDue();
}

void Writer::printPacked(std::span<const FormatArg> args) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0)
            _buffer += ", ";
        args[i].render(args[i].value, FormatSpec{}, _buffer);
    }
    flushIfDue();
}

void Writer::flushIfDue() {
    if (_buffer.size() >= bufferLimit || !_buffering)
        flush();
}

namespace {

void stopBufferingAtExit() {
    try {
        out().dropFailedWrites();
        out().stopBuffering();
    } catch (...) {
        // Nothing can report a failed write at exit.
    }
}

Writer* makeProgramWriter() {
    Writer* writer = new Writer;
    // Exit handlers and destructors of globals run in the reverse order of their making: this
    // one runs after everything made later and before the destructors of globals made earlier,
    // which may still write.
    std::atexit(stopBufferingAtExit);
    return writer;
}

} // namespace

Writer& out() {
    static Writer* const writer = makeProgramWriter();
    return *writer;
}

} // namespace kellorn::util
