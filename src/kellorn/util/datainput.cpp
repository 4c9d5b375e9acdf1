/*
 * Reads bytes through a window, `_buffer` from `_next` on, that is either refilled from a file
 * descriptor or holds the entire in-memory input. The number readers first go through `ensure` and
 * `fill`, which bring in enough bytes, then decode at `_next` and advance it together with
 * `_position`. `_next` is an offset in the window and goes back to 0 at a refill, while
 * `_position` counts from the start of the input. A descriptor of -1 means there is nothing to
 * refill from.
 */
#include "kellorn/util/datainput.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace kellorn::util {

namespace {

constexpr size_t chunkSize = 64 * 1024;

IOException cannotOpen(const std::string& path, const std::string& reason) {
    return IOException(sformat("DataInput :: cannot open '{}': {}", path, reason));
}

} // namespace

DataInput::DataInput(int fd, std::string buffer, uint64_t length)
    : _fd(fd), _buffer(std::move(buffer)), _length(length) {}

DataInput DataInput::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw cannotOpen(path, std::generic_category().message(errno));
    // Owns the descriptor from here on, so every failure below closes it.
    DataInput input(fd, {}, 0);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw cannotOpen(path, std::generic_category().message(errno));
    if (S_ISDIR(info.st_mode))
        throw cannotOpen(path, "is a folder");
    // Anything else that opens is read; a stream's length grows as its bytes come.
    input._stream = !S_ISREG(info.st_mode);
    input._length = input._stream ? 0 : static_cast<uint64_t>(info.st_size);
    input._buffer.reserve(chunkSize);
    return input;
}

DataInput DataInput::fromBytes(std::string bytes) {
    const uint64_t length = bytes.size();
    return DataInput(-1, std::move(bytes), length);
}

DataInput::DataInput(DataInput&& other) noexcept
    : _fd(std::exchange(other._fd, -1)), _buffer(std::move(other._buffer)),
      _next(std::exchange(other._next, 0)), _position(std::exchange(other._position, 0)),
      _length(std::exchange(other._length, 0)), _stream(std::exchange(other._stream, false)) {}

// Closes its own descriptor before taking the other's, which would otherwise leak; the self-check
// keeps that close from hitting the descriptor being kept.
DataInput& DataInput::operator=(DataInput&& other) noexcept {
    if (this != &other) {
        close();
        _fd = std::exchange(other._fd, -1);
        _buffer = std::move(other._buffer);
        _next = std::exchange(other._next, 0);
        _position = std::exchange(other._position, 0);
        _length = std::exchange(other._length, 0);
        _stream = std::exchange(other._stream, false);
    }
    return *this;
}

DataInput::~DataInput() {
    close();
}

void DataInput::close() noexcept {
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
}

bool DataInput::atEnd() {
    // For a stream this can block until a byte comes, and it may raise a read error or increase
    // `_length`.
    return _stream ? !fill(1) : _position >= _length;
}

void DataInput::ensure(size_t count) {
    if (!fill(count))
        throw IOException("DataInput :: unexpected eof while reading");
}

bool DataInput::fill(size_t count) {
    // With 65536 bytes buffered, `_next` at 65535 and `count` 2, the one unread byte moves to the
    // front and up to 65536 more are read in behind it. A short read just loops again.
    while (_buffer.size() - _next < count) {
        if (_fd < 0)
            return false;
        _buffer.erase(0, _next);
        _next = 0;
        const size_t kept = _buffer.size();
        _buffer.resize(kept + chunkSize);
        ssize_t got;
        do {
            got = ::read(_fd, _buffer.data() + kept, chunkSize);
        } while (got < 0 && errno == EINTR);
        // Saved at once, since the resize below may change errno.
        const int error = errno;
        // Cuts off the unfilled tail, also after a failure, so filler never counts as unread data.
        _buffer.resize(kept + (got > 0 ? static_cast<size_t>(got) : 0));
        if (got < 0)
            throw IOException(
                sformat("DataInput :: read failed: {}", std::generic_category().message(error)));
        if (got == 0)
            return false;
        if (_stream)
            _length += static_cast<uint64_t>(got);
    }
    return true;
}

int8_t DataInput::readByte() {
    ensure(1);
    const auto value = static_cast<uint8_t>(_buffer[_next]);
    _next += 1;
    _position += 1;
    return static_cast<int8_t>(value);
}

int16_t DataInput::readShort() {
    ensure(2);
    const auto low = static_cast<uint8_t>(_buffer[_next]);
    const auto high = static_cast<uint8_t>(_buffer[_next + 1]);
    _next += 2;
    _position += 2;
    // Bytes FE FF give 254 | 65280 = 65534, which becomes -2 as a signed value.
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

} // namespace kellorn::util
