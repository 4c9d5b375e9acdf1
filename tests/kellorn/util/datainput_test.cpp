/*
 * Tests a reader of signed little-endian bytes and shorts over memory, regular files and pipes.
 * One shared routine walks the same six bytes from memory and from a file, and expectEof checks
 * that a failed read throws and leaves the position where it was. Other tests cover buffer
 * refills, streams whose size is not known beforehand, paths that must be refused, and the release
 * of descriptors after moves and errors.
 */
#include "kellorn/util/datainput.h"

#include "kellorn/util/exception.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using kellorn::util::DataInput;
using kellorn::util::IOException;

namespace {

constexpr const char* eofMessage = "DataInput :: unexpected eof while reading";

/// A file in a folder of its own, removed with the folder.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp overwrites the X's in place with the name it chose, so the pattern has to be a
        // writable string and is read back afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "datainput-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        _path = pattern;
    }
    ~TempFolder() { std::filesystem::remove_all(_path); }
    std::string write(const std::string& name, const std::string& bytes) const {
        const auto file = _path / name;
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before its path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    std::string path() const { return _path; }

private:
    std::filesystem::path _path;
};

// A short read with one byte left must fail without consuming that byte; callers go on to read it
// with readByte.
void expectEof(DataInput& input, bool shortRead) {
    const uint64_t before = input.position();
    try {
        if (shortRead)
            input.readShort();
        else
            input.readByte();
        ADD_FAILURE() << "no error";
    } catch (const IOException& e) {
        EXPECT_EQ(e.message(), eofMessage);
    }
    EXPECT_EQ(input.position(), before);
}

void readsLittleEndian(DataInput input) {
    EXPECT_EQ(input.length(), 6u);
    EXPECT_EQ(input.readShort(), 0x0201);
    // FE FF is 0xFFFE with the low byte first, which is -2 as a signed 16-bit number.
    EXPECT_EQ(input.readShort(), -2); // FE FF
    EXPECT_EQ(input.readByte(), -128);
    EXPECT_EQ(input.position(), 5u);
    expectEof(input, true); // one byte left
    EXPECT_EQ(input.readByte(), 0x7F);
    EXPECT_EQ(input.position(), 6u);
    expectEof(input, false);
}

const std::string sample("\x01\x02\xFE\xFF\x80\x7F", 6);

} // namespace

TEST(DataInput, ReadsSignedLittleEndianNumbersFromMemory) {
    readsLittleEndian(DataInput::fromBytes(sample));
}

TEST(DataInput, ReadsSignedLittleEndianNumbersFromAFile) {
    TempFolder folder;
    readsLittleEndian(DataInput::open(folder.write("sample.bin", sample)));
}

TEST(DataInput, ReadsAcrossBufferRefills) {
    TempFolder folder;
    std::string bytes;
    // The pattern repeats every 251 bytes, which is odd, so data repeated or skipped by a
    // power-of-two buffer size would show up as wrong values.
    for (int i = 0; i < 100001; ++i) // odd length: the last short straddles nothing
        bytes += static_cast<char>(i % 251);
    DataInput input = DataInput::open(folder.write("big.bin", bytes));
    EXPECT_EQ(input.length(), bytes.size());
    // Taking one byte first puts every short at an odd offset, so a pair straddles each boundary
    // of an even-sized buffer.
    EXPECT_EQ(input.readByte(), 0);
    for (size_t i = 1; i + 1 < bytes.size(); i += 2) {
        // The casts to uint8_t stop bytes from 128 up from being sign-extended into the high half.
        // At i = 1 the bytes 1 and 2 give 1 | 2 << 8 = 513.
        const auto expected = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                                   static_cast<uint8_t>(bytes[i + 1]) << 8);
        ASSERT_EQ(input.readShort(), expected) << "at " << i;
    }
    EXPECT_EQ(input.position(), bytes.size());
    expectEof(input, false);
}

TEST(DataInput, ReadsAStreamAsItComes) {
    // A pipe, as a shell's process substitution hands one over: /dev/fd/N.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Six bytes fit in the pipe's buffer, so the write does not block without a reader. The write
    // end is closed next, or the reader would wait for more instead of seeing the end.
    ASSERT_EQ(::write(ends[1], sample.data(), sample.size()), 6);
    ::close(ends[1]);
    DataInput input = DataInput::open("/dev/fd/" + std::to_string(ends[0]));
    ::close(ends[0]);
    EXPECT_FALSE(input.atEnd());
    EXPECT_EQ(input.readShort(), 0x0201);
    EXPECT_EQ(input.readShort(), -2);
    EXPECT_EQ(input.readByte(), -128);
    expectEof(input, true);
    EXPECT_FALSE(input.atEnd());
    EXPECT_EQ(input.readByte(), 0x7F);
    EXPECT_TRUE(input.atEnd());
    EXPECT_EQ(input.position(), 6u);
    // Asked for only after everything was read, since a pipe cannot tell its size in advance.
    EXPECT_EQ(input.length(), 6u);
    expectEof(input, false);

    DataInput empty = DataInput::open("/dev/null");
    EXPECT_TRUE(empty.atEnd());
    expectEof(empty, false);
}

TEST(DataInput, EmptyInput) {
    DataInput input = DataInput::fromBytes("");
    EXPECT_EQ(input.length(), 0u);
    EXPECT_TRUE(input.atEnd());
    expectEof(input, false);
    expectEof(input, true);
}

TEST(DataInput, RefusesWhatCannotBeOpened) {
    TempFolder folder;
    // A directory can be opened for reading on Linux, so refusing it takes more than checking that
    // the open succeeded.
    std::vector<std::string> paths = {folder.path() + "/missing.cgt", folder.path(), ""};
    if (::geteuid() != 0) { // root reads every file
        const std::string locked = folder.write("locked.cgt", "x");
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        paths.push_back(locked);
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_THROW(DataInput::open(path), IOException);
    }
}

TEST(DataInput, ClosesTheFileOnEveryPath) {
    TempFolder folder;
    const std::string path = folder.write("one.bin", "\x01");
    // Listing the folder opens a descriptor of its own, but it does so in both counts and cancels
    // out.
    const auto openFiles = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    const auto before = openFiles();
    for (int i = 0; i < 3; ++i) {
        DataInput input = DataInput::open(path);
        DataInput moved = std::move(input);
        // Uses up the only byte, so the next read fails while the file is open. The assignment
        // after it then replaces an input that still owns a descriptor.
        moved.readByte();
        EXPECT_THROW(moved.readShort(), IOException);
        moved = DataInput::fromBytes("");
    }
    EXPECT_THROW(DataInput::open(folder.path()), IOException);
    EXPECT_EQ(openFiles(), before);
}
