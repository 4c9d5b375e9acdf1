/*
 * Checks conversion between the UTF encodings, character categories, simple case mapping and
 * decoding by byte order mark. Conversions are strict: malformed input throws a UnicodeException,
 * and for UTF-16 and UTF-32 input the message is fixed too. The lookups by code point are lenient
 * instead and give an answer even for values beyond U+10FFFF.
 */
#include "kellorn/util/unicode.h"

#include "kellorn/util/exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kellorn::util;
using namespace kellorn::util::unicode;

// The three characters take one, two and four bytes in UTF-8, and the last is a surrogate pair in
// UTF-16. So 7 bytes, 4 UTF-16 units and 3 code points stand for the same text.
TEST(Unicode, Conversions) {
    EXPECT_EQ(toUtf8(std::u16string_view(u"a\u00E9\U0001F600")), "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(toUtf8(std::u32string_view(U"a\u00E9\U0001F600")), "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(toUtf32("a\xC3\xA9\xF0\x9F\x98\x80"), U"a\u00E9\U0001F600");
    EXPECT_EQ(toUtf16("a\xC3\xA9\xF0\x9F\x98\x80"), u"a\u00E9\U0001F600");
}

TEST(Unicode, ConversionErrors) {
    struct Case {
        std::u16string text;
        const char* message;
    };
    // The input is incomplete when it ends after a high surrogate. It is invalid when something
    // other than a low surrogate follows, or when a low one comes first.
    const std::vector<Case> utf16 = {
        {u"a\xD83D", "Unicode.toString32 : incomplete utf16 input"},
        {u"\xD83Dz", "Unicode.toString32 : invalid utf16 input"},
        {u"\xDE00", "Unicode.toString32 : invalid utf16 input"},
    };
    for (const Case& c : utf16) {
        try {
            toUtf8(std::u16string_view(c.text));
            ADD_FAILURE() << c.message;
        } catch (const UnicodeException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // One past the last code point, a surrogate, and the largest value the type can hold.
    for (char32_t bad : {char32_t{0x110000}, char32_t{0xD800}, char32_t{0xFFFFFFFF}}) {
        try {
            toUtf8(std::u32string_view(&bad, 1));
            ADD_FAILURE() << uint32_t(bad);
        } catch (const UnicodeException& e) {
            EXPECT_STREQ(e.what(), "Unicode.toString : invalid dchar");
        }
    }
    // In order: a cut sequence, an overlong form of U+0000, an encoded surrogate, a value above
    // U+10FFFF and a lone continuation byte.
    for (const char* bad : {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80"})
        EXPECT_THROW(toUtf32(bad), UnicodeException) << bad;
}

TEST(Unicode, DataVersion) {
    // The category expectations depend on this version, since a later one may assign code points
    // that are Cn here.
    EXPECT_EQ(unicodeVersion(), "15.0.0");
}

TEST(Unicode, GeneralCategory) {
    using enum GeneralCategory;
    struct Case {
        char32_t codePoint;
        GeneralCategory category;
    };
    // Several entries sit at the edges of ranges: 0xD7A3 is the last Hangul syllable and 0xD7A4 is
    // unassigned. Values above 0x10FFFF yield Cn rather than an error.
    const std::vector<Case> cases = {
        {0x0000, Cc},   {0x001F, Cc},   {0x0020, Zs},   {'A', Lu},        {'z', Ll},
        {'5', Nd},      {'_', Pc},      {'(', Ps},      {'+', Sm},        {'$', Sc},
        {0x007F, Cc},   {0x009F, Cc},   {0x00A0, Zs},   {0x00AD, Cf},     {0x01C5, Lt},
        {0x02B0, Lm},   {0x05D0, Lo},   {0x0300, Mn},   {0x0903, Mc},     {0x20DD, Me},
        {0x0660, Nd},   {0x2160, Nl},   {0x00B2, No},   {0x2028, Zl},     {0x2029, Zp},
        {0x00AB, Pi},   {0x00BB, Pf},   {0x2014, Pd},   {0x0029, Pe},     {0x00A9, So},
        {0x005E, Sk},   {0x0021, Po},   {0x0378, Cn},   {0x4E00, Lo},     {0x9FFF, Lo},
        {0xAC00, Lo},   {0xD7A3, Lo},   {0xD7A4, Cn},   {0xD800, Cs},     {0xDFFF, Cs},
        {0xE000, Co},   {0xF8FF, Co},   {0xFFFE, Cn},   {0x1F600, So},    {0xF0000, Co},
        {0x10FFFD, Co}, {0x10FFFF, Cn}, {0x110000, Cn}, {0xFFFFFFFF, Cn},
    };
    // The cast is needed because C++20 streams refuse char32_t.
    for (const Case& c : cases)
        EXPECT_EQ(generalCategory(c.codePoint), c.category) << std::hex << uint32_t(c.codePoint);
}

TEST(Unicode, LettersAndDigits) {
    // These cover the five letter categories Lu, Ll, Lt, Lm and Lo. A combining mark and a Roman
    // numeral, which is Nl, are not letters.
    for (char32_t letter : {U'a', U'Z', U'\u01C5', U'\u02B0', U'\u05D0', U'\u4E00'})
        EXPECT_TRUE(isLetter(letter)) << uint32_t(letter);
    for (char32_t other : {U'1', U'_', U' ', U'\u0300', U'\u2160', char32_t{0x110000}})
        EXPECT_FALSE(isLetter(other)) << uint32_t(other);
    // Digits of other scripts count, but superscript two (No) and the Roman numeral (Nl) do not.
    for (char32_t digit : {U'0', U'9', U'\u0660', U'\uFF19'})
        EXPECT_TRUE(isDecimalDigit(digit)) << uint32_t(digit);
    for (char32_t other : {U'a', U'\u00B2', U'\u2160'})
        EXPECT_FALSE(isDecimalDigit(other)) << uint32_t(other);
}

TEST(Unicode, SimpleCaseMapping) {
    struct Case {
        char32_t upper, lower;
    };
    const std::vector<Case> pairs = {
        {'A', 'a'},       {'Z', 'z'},         {0x00C9, 0x00E9}, {0x0391, 0x03B1},
        {0x0410, 0x0430}, {0x10400, 0x10428}, {0xFF21, 0xFF41},
    };
    // Only characters that map to each other in both directions fit this table; one-way mappings
    // are checked singly below.
    for (const Case& c : pairs) {
        EXPECT_EQ(toLower(c.upper), c.lower);
        EXPECT_EQ(toUpper(c.lower), c.upper);
    }
    EXPECT_EQ(toLower(U'1'), U'1');
    EXPECT_EQ(toLower(U'a'), U'a');
    EXPECT_EQ(toUpper(U'\u00DF'), U'\u00DF'); // ß has no simple upper case
    EXPECT_EQ(toLower(U'\u0130'), U'i');      // İ
    EXPECT_EQ(toUpper(U'\u01C6'), U'\u01C4'); // ǆ to Ǆ, not the title case ǅ
    EXPECT_EQ(toLower(char32_t{0x110000}), char32_t{0x110000});
}

TEST(Unicode, LowerCaseText) {
    EXPECT_EQ(toLower(std::string_view("HeLLo /HELP -Dir")), "hello /help -dir");
    // The text is decoded before mapping, so both bytes of a letter can change: CE A3 becomes CF
    // 83.
    EXPECT_EQ(toLower(std::string_view("\xC3\x89T\xC3\x89 \xCE\xA3")),
              "\xC3\xA9t\xC3\xA9 \xCF\x83");
    EXPECT_EQ(toLower(std::string_view("")), "");
    // A cut sequence at the end makes the whole call throw, although "AB" before it is valid.
    EXPECT_THROW(toLower(std::string_view("AB\xC3")), UnicodeException);
}

TEST(Unicode, DecodeWithBom) {
    EXPECT_EQ(decodeWithBom("\xEF\xBB\xBFok"), "ok");
    EXPECT_EQ(decodeWithBom(std::string("\xFF\xFEo\0k\0", 6)), "ok");
    EXPECT_EQ(decodeWithBom(std::string("\xFE\xFF\0o\0k", 6)), "ok");
    // FF FE 00 00 also begins with the UTF-16 mark FF FE, so the longer mark has to win; otherwise
    // the text would start with a NUL.
    EXPECT_EQ(decodeWithBom(std::string("\xFF\xFE\0\0o\0\0\0", 8)), "o");
    EXPECT_EQ(decodeWithBom(std::string("\0\0\xFE\xFF\0\0\0o", 8)), "o");
    EXPECT_EQ(decodeWithBom("plain"), "plain");
}
