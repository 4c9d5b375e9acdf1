// Little-endian reader of numbers over a buffered byte stream: a file or bytes in memory.
#pragma once

#include <cstdint>
#include <string>

namespace kellorn::util {

/// Reads signed 8-bit and 16-bit little-endian numbers. Reading past the end raises
/// IOException "DataInput :: unexpected eof while reading" and consumes nothing. A file is
/// closed when the reader goes away, whatever path that is.
class DataInput {
public:
    /// Opens a file for reading: a regular file, or a stream (a pipe, a device), which is read
    /// as it comes. Raises IOException when it cannot be opened (missing, a folder, no access).
    static DataInput open(const std::string& path);
    /// Reads from bytes held in memory.
    static DataInput fromBytes(std::string bytes);

    int8_t readByte();
    int16_t readShort();

    /// Bytes consumed so far.
    uint64_t position() const noexcept { return _position; }
    /// Size of the whole input in bytes; for a stream, the bytes that have come so far.
    uint64_t length() const noexcept { return _length; }
    /// Whether no byte is left: past the length of a file or of bytes in memory; at the end of
    /// a stream, which is asked for more.
    bool atEnd();

    DataInput(DataInput&& other) noexcept;
    DataInput& operator=(DataInput&& other) noexcept;
    DataInput(const DataInput&) = delete;
    DataInput& operator=(const DataInput&) = delete;
    ~DataInput();

private:
    DataInput(int fd, std::string buffer, uint64_t length);
    /// Makes at least `count` unread bytes available, or raises the end-of-data error.
    void ensure(size_t count);
    /// The same, false at the end of the data.
    bool fill(size_t count);
    void close() noexcept;

    int _fd = -1; ///< -1 for bytes in memory
    std::string _buffer;
    size_t _next = 0; ///< first unread byte of the buffer
    uint64_t _position = 0;
    uint64_t _length = 0;
    bool _stream = false; ///< a file of unknown length: a pipe, a device
};

} // namespace kellorn::util
