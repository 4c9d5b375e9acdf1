/*
 * Checks text helpers that find, join, substitute, pad and repeat, and that must also work at
 * compile time. The static assertions come first, so a helper that loses constant evaluation
 * breaks the build. The tests then run the helpers on tables of edge cases, and several calls are
 * repeated for char, char16_t and char32_t text.
 */
#include "kellorn/util/string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kellorn::util;
using namespace std::string_literals;

// The helpers must stay usable in constant expressions.
static_assert(ctfe_find("abc", 'c', 0) == 2);
static_assert(ctfe_repeat("ab", 2) == "abab");
static_assert(ctfe_substitute(u"aaa", u"aa", u"b") == u"ba");
static_assert(ctfe_pad(U"Hi", 4, false, U"+") == U"Hi++");

TEST(String, Find) {
    struct Case {
        uint32_t start, expected;
    };
    // A failed search returns the length of the text, here 3, and so does a start beyond the end.
    // UINT32_MAX shows that a huge start does not wrap round to an early index.
    for (const Case& c : std::vector<Case>{{0, 1}, {1, 1}, {2, 3}, {3, 3}, {5, 3}, {UINT32_MAX, 3}})
        EXPECT_EQ(ctfe_find("abc"s, 'b', c.start), c.expected) << "from " << c.start;
    EXPECT_EQ(ctfe_find(""s, 'b', 0), 0u);
}

// The test is whether the result so far is empty, not whether an item is: {"", "b"} gives "b", but
// {"a", "", "b"} gives "a,,b".
TEST(String, JoinPutsDelimitersOnlyAfterSomethingWasBuilt) {
    struct Case {
        std::vector<std::string> texts;
        std::string delimiter, expected;
    };
    const std::vector<Case> cases = {
        {{"a", "b", "c"}, ", ", "a, b, c"},
        {{"", "b"}, ",", "b"},
        {{"a", "", "b"}, ",", "a,,b"},
        {{"a", ""}, ",", "a,"},
        {{"", "", ""}, ",", ""},
        {{}, ",", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ctfe_join(c.texts, c.delimiter), c.expected);
}

// The search goes on behind each match and never looks into inserted text. "aaa" uses its first
// two letters and keeps the third, giving "ba"; replacing "ab" by "abab" therefore ends after two
// matches.
TEST(String, SubstituteLeftToRightWithoutOverlap) {
    struct Case {
        std::string text, match, replacement, expected;
    };
    const std::vector<Case> cases = {
        {"aaa", "aa", "b", "ba"}, {"a", "aa", "b", "a"},
        {"xyz", "q", "b", "xyz"}, {"abab", "ab", "abab", "abababab"},
        {"a.b.", ".", "", "ab"},  {"", "a", "b", ""},
        {"abc", "", "x", "abc"}, // an empty match must not loop
    };
    for (const Case& c : cases)
        EXPECT_EQ(ctfe_substitute(c.text, c.match, c.replacement), c.expected)
            << c.text << " / " << c.match;
}

TEST(String, SubMapJoinInEveryWidth) {
    // Each value gets its own copy of the pattern, and the copies follow one another without a
    // delimiter. The last blank belongs to the pattern.
    EXPECT_EQ(ctfe_subMapJoin("Hi %. "s, "%", std::vector<std::string>{"Joey", "Q", "Sue"}),
              "Hi Joey. Hi Q. Hi Sue. ");
    EXPECT_EQ(ctfe_subMapJoin(u"Hi %. "s, u"%", std::vector<std::u16string>{u"Joey", u"Q", u"Sue"}),
              u"Hi Joey. Hi Q. Hi Sue. ");
    EXPECT_EQ(ctfe_subMapJoin(U"Hi %. "s, U"%", std::vector<std::u32string>{U"Joey", U"Q", U"Sue"}),
              U"Hi Joey. Hi Q. Hi Sue. ");
    EXPECT_EQ(ctfe_subMapJoin(U"日%本"s, U"%", std::vector<std::u32string>{U"語", U"é"}),
              U"日語本日é本");
    // Without values there are no copies, so not even the fixed part "Hi " appears.
    EXPECT_EQ(ctfe_subMapJoin("Hi %"s, "%", std::vector<std::string>{}), "");
}

// The number of pads is the wanted length less the text length, and each pad is the whole pad
// text: length 4 with "ab" adds two copies, giving six characters. A length at or below 2, even a
// negative one, leaves "Hi" unchanged.
TEST(String, Pad) {
    struct Case {
        int32_t length;
        bool left;
        std::string pad, expected;
    };
    const std::vector<Case> cases = {
        {5, true, " ", "   Hi"},  {5, true, "-", "---Hi"}, {4, false, " ", "Hi  "},
        {5, false, "+", "Hi+++"}, {2, true, " ", "Hi"},    {1, true, " ", "Hi"},
        {0, false, " ", "Hi"},    {-3, true, " ", "Hi"},   {4, true, "ab", "ababHi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ctfe_pad("Hi"s, c.length, c.left, c.pad), c.expected) << c.length;
    EXPECT_EQ(ctfe_pad("Hi"s, 5, " "), "   Hi"); // the short form pads on the left
    EXPECT_EQ(ctfe_pad(u"Hi"s, 5, u"-"), u"---Hi");
    EXPECT_EQ(ctfe_pad(U"Hi"s, 5, false, U"-"), U"Hi---");
}

TEST(String, Repeat) {
    EXPECT_EQ(ctfe_repeat("a"s, -1), "");
    EXPECT_EQ(ctfe_repeat("a"s, 2), "aa");
    EXPECT_EQ(ctfe_repeat("Ab"s, 5), "AbAbAbAbAb");
    EXPECT_EQ(ctfe_repeat("Ab"s, 0), "");
    EXPECT_EQ(ctfe_repeat(u"a"s, 4), u"aaaa");
    EXPECT_EQ(ctfe_repeat(U"a"s, 4), U"aaaa");
    EXPECT_EQ(ctfe_repeat("日本語"s, 3), "日本語日本語日本語");
}
