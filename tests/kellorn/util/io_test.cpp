/*
 * Pins down how an executable path is split into folder and file, for given texts and for the
 * running test program, and how zero-terminated text is read from bytes. The reading tests build a
 * DataInput from literal bytes, read one text and then check the position, so both the value and
 * the distance moved are fixed. Truncated input goes through one shared helper that expects an
 * IOException.
 */
#include "kellorn/util/io.h"

#include "kellorn/util/exception.h"

#include <gtest/gtest.h>

#include <filesystem>

using kellorn::util::DataInput;
using kellorn::util::readStringz;
using kellorn::util::toExecPath;

// The folder keeps its trailing separator, so folder plus file gives back the full text. Without a
// separator the whole text is the file and the folder is empty.
TEST(ExecPath, SplitsAtTheLastSeparator) {
    struct Case {
        const char* full;
        const char* folder;
        const char* file;
    };
    const Case cases[] = {
        {"/opt/tools/app", "/opt/tools/", "app"},
        {"/app", "/", "app"},
        {"app", "", "app"},
        {"", "", ""},
        // A backslash is an ordinary character of a Linux name.
        {"/opt/odd\\name/app\\x", "/opt/odd\\name/", "app\\x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        const auto path = toExecPath(c.full);
        EXPECT_EQ(path.full, c.full);
        EXPECT_EQ(path.folder, c.folder);
        EXPECT_EQ(path.file, c.file);
    }
}

TEST(ExecPath, NamesTheRunningProgram) {
    const std::string exec = kellorn::util::getExec();
    EXPECT_EQ(exec, std::filesystem::canonical("/proc/self/exe").string());
    EXPECT_EQ(kellorn::util::getExecName(), "kellorn_util_tests");
    const std::string folder = kellorn::util::getExecPath();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(folder + kellorn::util::getExecName(), exec);
    EXPECT_TRUE(std::filesystem::is_directory(folder + "../"));
}

TEST(ReadStringz, ReadsUnitsUpToTheZeroUnit) {
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {std::string("A\0B\0\0\0", 6), u"AB"},
        {std::string("\0\0", 2), u""},
        // Units come back unchecked: FFFF and a lone surrogate.
        {std::string("\xFF\xFF\x00\xD8\0\0", 6), std::u16string{0xFFFF, 0xD800}},
    };
    for (const Case& c : cases) {
        // The added "Z" lies behind the terminator. For the first case three two-byte units are
        // consumed, low byte first, so the position is 6 and "Z" comes next.
        DataInput input = DataInput::fromBytes(c.bytes + "Z");
        EXPECT_EQ(readStringz(input), c.text);
        EXPECT_EQ(input.position(), c.bytes.size());
        EXPECT_EQ(input.readByte(), 'Z'); // the next read starts behind the text
    }
}

TEST(ReadStringz, ReadsUnitsOfEachWidth) {
    // The length is passed because the literal holds NULs: 3 bytes of char text, then three 4-byte
    // units, make 15.
    DataInput input = DataInput::fromBytes(std::string("ab\0"
                                                       "\x41\0\0\0\xFF\xFF\x10\0\0\0\0\0",
                                                       15));
    EXPECT_EQ(readStringz<char>(input), "ab");
    EXPECT_EQ(input.position(), 3u);
    EXPECT_EQ(readStringz<char32_t>(input), std::u32string({0x41, 0x10FFFF}));
    EXPECT_EQ(input.position(), 15u);
}

template <typename Unit> void expectEndOfData(const std::string& bytes) {
    DataInput input = DataInput::fromBytes(bytes);
    try {
        readStringz<Unit>(input);
        // Reached only when the read returns normally; without it a missing exception would pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const kellorn::util::IOException& e) {
        EXPECT_EQ(e.message(), "DataInput :: unexpected eof while reading");
    }
}

TEST(ReadStringz, EndOfDataBeforeTheZeroUnitIsAnError) {
    // One whole unit without a terminator, one and a half units, and no bytes.
    for (const std::string& bytes : {std::string("A\0", 2), std::string("A\0\0", 3), std::string()})
        expectEndOfData<char16_t>(bytes);
    expectEndOfData<char>("A");
    expectEndOfData<char32_t>(std::string("A\0\0\0\0\0", 6));
}
