/*
 * Checks helpers that quote text, drop unprintable bytes, measure a UTF-8 sequence, compare
 * endings and trim blanks. Most of them work on single bytes rather than decoded characters, and
 * the tables fix what that means for multi-byte text. Failures are tested for the sequence measure
 * alone, where the exception type tells a text that is too short from one that is no valid code
 * point.
 */
#include "kellorn/util/text.h"

#include "kellorn/util/exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kellorn::util;
using namespace std::string_literals;

TEST(Text, EscapeDDQS) {
    struct Case {
        std::string text, expected;
    };
    const std::vector<Case> cases = {
        {"", R"("")"},
        {"a\"b", R"("a\"b")"},
        {"\\", R"("\\")"},
        {"\\n", R"("\\n")"}, // a backslash and an n: only the backslash doubles
        {"\n", R"("\n")"},
        {"a\rb\nc\td", R"("a\rb\nc\td")"},
        {"\\\"", R"("\\\"")"},      // inserted backslashes are not doubled again
        {"\v'\0é"s, "\"\v'\0é\""s}, // other controls, quotes and non-ASCII stay raw
    };
    for (const Case& c : cases)
        EXPECT_EQ(escapeDDQS(c.text), c.expected) << c.text;
}

// A code point outside the basic plane passes through as one unit, and an empty view still gets
// its two quotes.
TEST(Text, EscapeDDQSOnCodePoints) {
    EXPECT_EQ(escapeDDQS(U"\U0001F600\"\n"), U"\"\U0001F600\\\"\\n\"");
    EXPECT_EQ(escapeDDQS(std::u32string_view()), U"\"\"");
}

// Each byte is judged as if it were the code point of that value, so a multi-byte character can
// lose a byte and stop being valid UTF-8: E2 82 AC becomes E2 AC.
TEST(Text, StripNonPrintableWorksByteByByte) {
    struct Case {
        std::string text, expected;
    };
    const std::vector<Case> cases = {
        {"\ta", "a"},
        {"\xC3\xA9", "\xC3\xA9"},     // é: both bytes are printable as code points
        {"\xE2\x82\xAC", "\xE2\xAC"}, // €: 0x82 is a C1 control
        {"\xC2\xAD", "\xC2"},         // soft hyphen: 0xAD is a format character
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stripNonPrintable(c.text), c.expected);

    // Runs all 256 byte values through in one text. 190 survive: 95 from 0x20 to 0x7E, and 95 from
    // 0xA0 to 0xFF without 0xAD.
    std::string every, kept;
    for (int b = 0; b < 256; ++b) {
        every += static_cast<char>(b);
        if ((b >= 0x20 && b <= 0x7E) || (b >= 0xA0 && b != 0xAD))
            kept += static_cast<char>(b);
    }
    EXPECT_EQ(stripNonPrintable(every), kept);
}

// The first byte sets the size, even where it cannot begin valid UTF-8: 0x80 and 0xC0 both count
// as 2.
TEST(Text, NextCodePointSizeByFirstByte) {
    struct Case {
        std::string text;
        uint32_t size;
    };
    const std::vector<Case> cases = {
        {"a", 1},      {"\xC3\xA9", 2}, {"\xE2\x82\xAC", 3}, {"\xF0\x9F\x98\x80", 4},
        {"\x80x", 2},  {"\xC0\x80", 2}, {"\n\n", 1},         {"\xF4\x8F\xBF\xBF", 4},
        {"\xE2zz", 3}, // the bytes after the first are not examined
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextCodePointSize(c.text), c.size);
}

TEST(Text, NextCodePointSizeFailures) {
    EXPECT_THROW(nextCodePointSize(""), IllegalArgumentException);
    // Each text is one byte shorter than its first byte demands.
    for (const char* cut : {"\xC3", "\xE2\x82", "\xF0\x9F\x98"})
        EXPECT_THROW(nextCodePointSize(cut), IllegalArgumentException) << cut;
    try {
        // Four bytes are present, so the length is not at fault. F4 8F BF BF is accepted above as
        // the last code point, U+10FFFF; this is the next value.
        nextCodePointSize("\xF4\x90\x80\x80"); // U+110000
        FAIL();
    } catch (const UnicodeException& e) {
        EXPECT_STREQ(e.what(), "Unicode.toString32 : invalid utf8 input");
    }
    // Four bytes again, so that a length check cannot be what throws.
    EXPECT_THROW(nextCodePointSize("\xFF\xFF\xFF\xFF"), UnicodeException);
}

// An empty suffix matches any text, a suffix longer than the text never does, and case counts.
TEST(Text, EndsWith) {
    struct Case {
        std::string text, suffix;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"lang\\", "\\", true},  {"calc.cgt", ".cgt", true},
        {"calc", ".cgt", false}, {"abc", "", true},
        {"", "", true},          {"bc", "abc", false},
        {"abcabc", "abc", true}, {"abC", "c", false},
        {"", "a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(endsWith(c.text, c.suffix), c.expected) << c.text << " / " << c.suffix;
}

// The blanks are space, tab, line feed, vertical tab, form feed and carriage return. They go from
// the ends only, so "a b" keeps its inner space, and a text of blanks alone becomes empty.
TEST(Text, StripBlanksTrimsTheSixBlankBytesOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  2+3 \r\n", "2+3"},
        {"\t\v\f a b \f\v\t", "a b"},
        {"   ", ""},
        {"", ""},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"}, // a no-break space is not a blank byte
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(stripBlanks(text), expected) << text;
}
