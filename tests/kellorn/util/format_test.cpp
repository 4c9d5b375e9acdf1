/*
 * Pins down the exact text sformat returns for patterns, placeholders and argument types,
 * including the text it puts in place of a bad placeholder. Most tests build a table of Case pairs
 * and hand it to expectAll. The calls run while the table is being built, so an exception from one
 * of them ends the test before any row is compared. Tests that expect an exception therefore delay
 * the call or use EXPECT_THROW. The small types in formattest each stand for one way an argument
 * can be turned into text.
 */
#include "kellorn/util/format.h"

#include "kellorn/util/exception.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace kellorn::util;

namespace formattest {

// Its toString calls sformat itself, so formatting a Point runs one format call inside another.
struct Point {
    int x, y;
    std::string toString() const { return sformat("({}, {})", x, y); }
};
// Offers no toString and no other route to text, which leads to the "unhandled argument type"
// output.
struct Opaque {
    int value;
};
// The virtual destructor makes the class polymorphic, so a Gadget held through a Widget pointer
// can still be printed under its own type name.
class Widget {
public:
    virtual ~Widget() = default;
};
class Gadget : public Widget {};
class Named {
public:
    virtual ~Named() = default;
    virtual std::string toString() const { return "named"; }
};
// Both an exception and a type with toString. RecordsAndObjects expects its message, so the
// exception route has to win over toString.
class Verbose : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    std::string toString() const { return "Verbose: with everything"; }
};
// The underlying type decides the width in hexadecimal: the value 255 prints as FF.
enum class Colour : uint8_t { Red, Green, Blue };
enum class Letter : char { B = 'b' };
enum class WideLetter : char16_t { Omega = u'\u03A9' };
enum Plain { Zero, One, Two };

} // namespace formattest

using namespace formattest;

namespace {

struct Case {
    std::string actual, expected;
};

void expectAll(const std::vector<Case>& cases) {
    // All rows share one EXPECT_EQ line, so the zero-based index is what identifies a failing row.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
}

// Expands to 63 int arguments with the values 0 to 62, so each index equals its value: {62} prints
// 62 and {0} prints 0.
template <size_t... I> std::string lastOf63(std::index_sequence<I...>) {
    return sformat("{62}|{0}", static_cast<int>(I)...);
}

} // namespace

TEST(Format, PatternScanning) {
    expectAll({
        {sformat(""), ""},
        {sformat("plain } text"), "plain } text"},
        {sformat("{}"), "{invalid index}"},
        {sformat("{1}", "a"), "{invalid index}"},
        {sformat("{1}{}", 0, 1, 2), "12"},
        {sformat("{}{}{}", 'a', 'b', 'c'), "abc"},
        {sformat("a{{b}c"), "a{b}c"},
        {sformat("{2}{{{1}{3}{0}}", "I", "N", "H", "B"), "H{NBI}"},
        {sformat("{0}<{2}{3}>{1}{4}{0}</{2}>{1}", "\n", "  ", "a", " b=\"1\"", "x"),
         "\n<a b=\"1\">  x\n</a>  "},
        // The next index follows the last one used, even when that was out of range.
        {sformat("{5}{}|{0}{}", 'a', 'b'), "{invalid index}{invalid index}|ab"},
        {sformat("{0 , -4 :d}|", 7), "7   |"},
        {sformat("{:}", 7), "7"},
        {lastOf63(std::make_index_sequence<63>()), "62|0"},
    });
}

// Text before the bad placeholder is kept and the placeholder itself is replaced as a whole:
// "a{x}" leaves neither the x nor its closing brace behind.
TEST(Format, MalformedPlaceholders) {
    expectAll({
        {sformat("a{", 1), "a{malformed format}"},
        {sformat("a{0", 1), "a{malformed format}"},
        {sformat("a{:x", 1), "a{malformed format}"},
        {sformat("a{,4", 1), "a{malformed format}"},
        {sformat("a{x}", 1), "a{malformed format}"},
        {sformat("a{ 0}", 1), "a{malformed format}"}, // spaces come after the index
    });
}

TEST(Format, EveryCutOfAPatternStaysInBounds) {
    const std::vector<std::string> patterns = {"a{{b}c{0 , -12 :x4#}d", "{2}{{{1}{3}{0}}",
                                               "{.-3:d5e}|{,7}", "{:\xC3\xA9}{.2}"};
    for (const std::string& pattern : patterns)
        for (size_t cut = 0; cut <= pattern.size(); ++cut)
            EXPECT_NO_THROW(sformat(std::string_view(pattern).substr(0, cut), 255, 2.5,
                                    "\xC3\xA9t\xC3\xA9", std::vector<int>{1}));
}

TEST(Format, HugeNumbersInPlaceholdersNeitherWrapNorExplode) {
    // 2^64 would wrap to index 0, 2^64 + 4 to width 4.
    EXPECT_EQ(sformat("{18446744073709551616}", 'a'), "{invalid index}");
    // The unnumbered placeholder follows the huge index, so it has to be out of range too and must
    // not start again at 'a' or 'b'.
    EXPECT_EQ(sformat("{18446744073709551616}{}", 'a', 'b'), "{invalid index}{invalid index}");
    const std::string wide = sformat("{,18446744073709551620}", 7);
    // A width wrapped to 4 would give exactly four bytes, three spaces and the 7. The upper limit
    // of 1048576 bytes keeps an absurd width from using up memory.
    EXPECT_GT(wide.size(), 4u);
    EXPECT_LE(wide.size(), size_t{1} << 20);
    EXPECT_LE(sformat("{:d99999999999999999999}", 7).size(), size_t{1} << 20);
}

// A positive width pads on the left and a negative one on the right, and neither shortens a longer
// value. Error texts are padded as well: "{invalid index}" has 15 bytes, so width 17 adds two
// spaces. After ".", a positive number keeps the start and a negative one the end, and the three
// dots come on top of that limit. In "a\xC3\xA9z" a limit of 2 falls inside the two-byte
// character, so that character is dropped whole and only "a" or "z" remains.
TEST(Format, Alignment) {
    expectAll({
        {sformat("{,-4}|", 7), "7   |"},
        {sformat("{,4}|", 7), "   7|"},
        {sformat("{,-4}|", 12345), "12345|"},
        {sformat("{,-12}|", "\xC3\xA9"), "\xC3\xA9          |"}, // widths count bytes
        {sformat("{,-20}|", "x"), "x                   |"},
        {sformat("{,17}"), "  {invalid index}"},
        {sformat("{.3}", "abcdef"), "abc..."},
        {sformat("{.-3}", "abcdef"), "...def"},
        {sformat("{.6}", "abcdef"), "abcdef"},
        {sformat("{.2}", "a\xC3\xA9z"), "a..."}, // no cut inside é
        {sformat("{.-2}", "a\xC3\xA9z"), "...z"},
        {sformat("{.-3}", "a\xC3\xA9z"), "...\xC3\xA9z"},
    });
}

// The digit count covers neither sign nor prefix: -42 with d5 gives -00042, and 255 with x4# gives
// 0x00ff. Negative values in other bases wrap at the width of their type, so an int16_t of -2
// becomes 65536 - 2 = 65534, or fffe. The width before the colon is applied last, to the finished
// text. An unknown format letter is quoted as a whole character, even when it takes two bytes.
TEST(Format, Integers) {
    expectAll({
        {sformat("{}", -5), "-5"},
        {sformat("{}", uint64_t{18446744073709551615u}), "18446744073709551615"},
        {sformat("{}", std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {sformat("{} {}", int8_t{-128}, uint8_t{200}), "-128 200"},
        {sformat("{:X} {:X} {:X}", uint8_t{10}, uint8_t{16}, uint8_t{255}), "A 10 FF"},
        {sformat("{:X} {:X} {:X}", 10, 255, 5), "A FF 5"},
        // Every format but "d" shows the value reduced to its own type's width.
        {sformat("{:X}", int32_t{-1}), "FFFFFFFF"},
        {sformat("{:X}", int8_t{-1}), "FF"},
        {sformat("{:x}", int16_t{-2}), "fffe"},
        {sformat("{:X}", int64_t{-1}), "FFFFFFFFFFFFFFFF"},
        {sformat("{:u}", int32_t{-1}), "4294967295"},
        {sformat("{:D}", int8_t{-1}), "255"},
        {sformat("{:d}", int8_t{-1}), "-1"},
        {sformat("{:x#} {:X#} {:b#} {:o#} {:o} {:b} {:d#}", 255, 255, 5, 8, 8, 5, 9),
         "0xff 0XFF 0b101 0o10 10 101 9"},
        {sformat("{:#x}", 255), "{unknown format '#'}"}, // the letter comes first
        {sformat("{:x4#}", 255), "0x00ff"},
        {sformat("{:d5} {:d5} {:x8} {:X2}", 42, -42, 255, uint8_t{7}), "00042 -00042 000000ff 07"},
        {sformat("{:d+} {:d } {:d+}", 5, 5, -5), "+5  5 -5"},
        {sformat("{:g} {:G} {:U}", -3, 4, 6u), "4294967293 4 6"},
        // Reduced to 64 bits a 64-bit value stays as it is, so the signed letters keep its sign.
        {sformat("{:D} {:g} {:G} {:D4}", int64_t{-5}, int64_t{-5}, int64_t{-5}, int64_t{-5}),
         "-5 -5 -5 -0005"},
        {sformat("{:G+} {:D}", int64_t{5}, std::numeric_limits<int64_t>::min()),
         "+5 -9223372036854775808"},
        {sformat("{:D} {:D}", int32_t{-5}, uint64_t{18446744073709551611u}),
         "4294967291 18446744073709551611"},
        {sformat("{:q}", 5), "{unknown format 'q'}"},
        {sformat("{:s}", 5), "{unknown format 's'}"},
        {sformat("{:\xC3\xA9}", 5), "{unknown format '\xC3\xA9'}"},
        {sformat("{,6:X}|", 255), "    FF|"},
    });
}

// Booleans and texts ignore the format letter, so "{:X}" still prints true and text. Single
// characters of the wider types come out as UTF-8, and pointers print in hexadecimal, with a
// prefix only when # asks for it.
TEST(Format, OtherScalars) {
    // A typed null pointer takes the text route, whereas the literal nullptr further down has a
    // type of its own. Both have to print {null}.
    const char* nullText = nullptr;
    expectAll({
        {sformat("{} {}", true, false), "true false"},
        {sformat("{:X}", true), "true"},
        {sformat("{:X}", "text"), "text"},
        {sformat("{}{}{}{}", 'A', u'\u00E9', U'\U0001F600', char8_t{'z'}),
         "A\xC3\xA9\xF0\x9F\x98\x80z"},
        {sformat("{} {} {}", Colour::Blue, Two, Colour::Red), "2 2 0"},
        {sformat("{:X}", static_cast<Colour>(255)), "FF"},
        // An enumeration over a character type is a number all the same.
        {sformat("{} {} {:X}", Letter::B, WideLetter::Omega, Letter::B), "98 937 62"},
        {sformat("[{}] [{}]", nullText, static_cast<const char16_t*>(nullptr)),
         "[{null}] [{null}]"},
        {sformat("{}", nullptr), "{null}"},
        {sformat("{} {:x#}", reinterpret_cast<void*>(0x1234), reinterpret_cast<void*>(0xab)),
         "1234 0xab"},
    });
}

TEST(Format, FixedArraysOfCharactersEndAtTheirSize) {
    // Record fields of a fixed size, one of them filled to the last unit without a NUL.
    struct Fields {
        char full[3];
        char rest[2];
        char16_t wide[2];
        char16_t wideRest[2];
        char padded[6];
    };
    const Fields fields{{'a', 'b', 'c'}, {'d', 0}, {u'x', u'y'}, {u'z', 0}, "ef\0gh"};
    expectAll({
        {sformat("{}|{}|{}", fields.full, fields.rest, fields.wide), "abc|d|xy"},
        {sformat("{}", fields.padded), "ef"},
        {sformat("{,-5}|", fields.full), "abc  |"},
    });
}

TEST(Format, WideTextsConvertToUtf8) {
    const std::string expected = "h\xC3\xA9llo \xF0\x9F\x98\x80";
    expectAll({
        {sformat("{}", u"h\u00E9llo \U0001F600"), expected},
        {sformat("{}", U"h\u00E9llo \U0001F600"), expected},
        {sformat("{}", std::u16string(u"h\u00E9llo \U0001F600")), expected},
        {sformat("{}", std::u32string_view(U"h\u00E9llo \U0001F600")), expected},
        {sformat("{}", u8"h\u00E9llo \U0001F600"), expected},
        {sformat("{,-8}|", u"\u00E9"), "\xC3\xA9      |"},
    });
}

TEST(Format, WideTextErrorsLeaveTheCall) {
    struct Bad {
        // A function pointer delays the call until the loop's try block. Calling sformat directly
        // in the table would throw while the table is still being built.
        std::string (*format)();
        const char* message;
    };
    // The inputs are a high surrogate with nothing after it, a low surrogate on its own, and code
    // points beyond the last valid one, 0x10FFFF.
    const std::vector<Bad> cases = {
        {[] { return sformat("{}", std::u16string(u"ab\xD83D")); },
         "Unicode.toString32 : incomplete utf16 input"},
        {[] { return sformat("{}", std::u16string(u"\xDE00")); },
         "Unicode.toString32 : invalid utf16 input"},
        {[] { return sformat("{}", char16_t{0xD83D}); },
         "Unicode.toString32 : incomplete utf16 input"},
        {[] { return sformat("{}", std::u32string(1, char32_t{0x110000})); },
         "Unicode.toString : invalid dchar"},
        {[] { return sformat("{}", char32_t{0xFFFFFFFF}); }, "Unicode.toString : invalid dchar"},
    };
    for (const Bad& c : cases) {
        try {
            c.format();
            // Records the missing exception without leaving the loop, so the remaining cases still
            // run.
            ADD_FAILURE() << c.message;
        } catch (const UnicodeException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Text written before the failing placeholder stays in the output.
    std::string out = "so far: ";
    const char32_t bad = 0x110000;
    // _sformatTo appends to a string the caller owns, which is why the partial text can be
    // inspected. With sformat it would be lost, since a call that throws returns nothing.
    EXPECT_THROW(withFormatArgs([&](auto args) { _sformatTo(out, "{} then {}", args); }, 1, bad),
                 UnicodeException);
    EXPECT_EQ(out, "so far: 1 then ");
}

// Fixed notation gives way to an exponent at 1e10: 9999999999.0 is still written out, while 1e10
// is not. Rounding can add a digit, as when 9.999996 becomes 10.00000 or 99999999999.0 moves from
// 9.9999999999e10 to 1.00000e+11. Small values such as 1e-7 stay fixed and show zeros, and the
// sign survives on zero, infinity and NaN.
TEST(Format, RealsWithFiveDecimals) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    expectAll({
        {sformat("{:d5}", 3.0), "3.00000"},
        {sformat("{:d5}", 2.5), "2.50000"},
        {sformat("{:d5}", 1.0 / 3), "0.33333"},
        {sformat("{:d5}", 2.0 / 3), "0.66667"},
        {sformat("{:d5}", -7.0), "-7.00000"},
        {sformat("{:d5}", -0.0), "-0.00000"},
        {sformat("{:d5}", 0.0), "0.00000"},
        {sformat("{:d5}", 1e-7), "0.00000"},
        {sformat("{:d5}", 1e10), "1.00000e+10"},
        {sformat("{:d5}", 9999999999.0), "9999999999.00000"},
        {sformat("{:d5}", inf), "inf"},
        {sformat("{:d5}", -inf), "-inf"},
        {sformat("{:d5}", nan), "nan"},
        {sformat("{:d5}", -nan), "-nan"},
        // Rounding carries raise the exponent, in both notations.
        {sformat("{:d5}", 99999999999.0), "1.00000e+11"},
        {sformat("{:d5}", 9.999996), "10.00000"},
        {sformat("{:d5}", 0.0999996), "0.10000"},
        {sformat("{:d5}", 0.05), "0.05000"},
        {sformat("{:d5}", 123456789.123456789), "123456789.12346"},
        {sformat("{:d5}", 0.1f), "0.10000"},
        {sformat("{:d5}", 1.0L / 3), "0.33333"},
    });
}

// Two decimals are the default, and 1e-11 is already small enough for an exponent. The x formats
// print the bits of a double without leading zeros, so 0.0f gives 0x0 and -0.0 only the top bit.
// The LDBL_MAX and LDBL_TRUE_MIN rows assume the 80-bit extended long double; on a platform where
// long double equals double they fail.
TEST(Format, RealsByDefaultAndOtherFormats) {
    expectAll({
        {sformat("{}", 2.5), "2.50"},
        {sformat("{}", 0.0), "0.00"},
        {sformat("{}", -1.5f), "-1.50"},
        {sformat("{}", 1000000000.0), "1000000000.00"},
        {sformat("{}", 1e10), "1.00e+10"},
        {sformat("{}", 1e-11), "1.00e-11"},
        {sformat("{}", 1e-10), "0.00"}, // stored a little above 10^-10
        {sformat("{}", 1.5e-11), "1.50e-11"},
        {sformat("{}", 2e-10), "0.00"},
        {sformat("{}", 1e100), "1.00e+100"},
        {sformat("{:d5}", 1e308), "1.00000e+308"},
        {sformat("{:d5}", LDBL_MAX), "1.18973e+4932"},
        {sformat("{:d5}", LDBL_TRUE_MIN), "3.64520e-4951"},
        {sformat("{:e}", 1234.5), "1.23e+03"},
        {sformat("{:d3e}", 1234.5), "1.235e+03"},
        {sformat("{:e}", 0.0), "0.00e+00"},
        {sformat("{:d12}", 0.25), "0.250000000000"},             // two digits make one count
        {sformat("{:d20}", 1.0L / 3), "0.33333333333333333300"}, // at most 18 digits
        {sformat("{:.5}", 2.5), "2.5"},                          // "." turns the zero fill off
        {sformat("{:.5}", 3.0), "3"},
        {sformat("{:.5e}", 1e20), "1e+20"},
        {sformat("{:x}", 1.0), "0x3ff0000000000000"},
        {sformat("{:X}", 1.0L), "0x3ff0000000000000"},
        {sformat("{:x}", -0.0), "0x8000000000000000"},
        {sformat("{:x}", 0.0f), "0x0"},
        {sformat("{,8:d1}|", 2.25), "     2.3|"},
    });
}

// Values that binary stores exactly halfway tell this rule from rounding half to even, which would
// turn 2.5 into 2, 0.5 into 0 and 0.125 into 0.12. The sign plays no part, so -0.125 becomes
// -0.13.
TEST(Format, RealsRoundHalfAwayFromZeroOnTheExactValue) {
    expectAll({
        {sformat("{:d2}", 0.125), "0.13"},
        {sformat("{:d2}", -0.125), "-0.13"},
        {sformat("{:d0}", 2.5), "3"},
        {sformat("{:d0}", 0.5), "1"},
        {sformat("{:d0}", 0.49), "0"},
        // 1.005 is stored a little below 1.005, 1.125 exactly.
        {sformat("{:d2}", 1.005), "1.00"},
        {sformat("{:d2}", 1.125), "1.13"},
        // Half a unit of the last decimal shown still rounds up, even with no digit taken.
        {sformat("{:d5}", 0.000009), "0.00001"},
        {sformat("{:d5}", 0.000005), "0.00001"},
        {sformat("{:d5}", 0.000004), "0.00000"},
    });
}

// Width and format apply to each innermost element and not to the list as a whole: "{,-2}" pads 1,
// 2 and 3 inside both nested lists but adds nothing after the outer bracket. Texts inside a list
// get no quotes, and map entries appear in key order.
TEST(Format, Lists) {
    const int plain[] = {4, 5};
    expectAll({
        {sformat("{}", std::vector<int>{1, 2, 3}), "[1, 2, 3]"},
        {sformat("{}", std::vector<int>{}), "[]"},
        {sformat("{}", std::vector<std::string>{"a", "b"}), "[a, b]"},
        {sformat("{}", std::vector<std::vector<int>>{{1, 2}, {}, {3}}), "[[1, 2], [], [3]]"},
        {sformat("{,3}", std::vector<int>{1, 22}), "[  1,  22]"},
        {sformat("{,-2}|", std::vector<std::vector<int>>{{1}, {2, 3}}), "[[1 ], [2 , 3 ]]|"},
        {sformat("{:X}", std::vector<uint8_t>{10, 255}), "[A, FF]"},
        {sformat("{}", std::vector<bool>{true, false}), "[true, false]"},
        {sformat("{}", std::array<double, 2>{0.5, 1}), "[0.50, 1.00]"},
        {sformat("{}", plain), "[4, 5]"},
        {sformat("{}", std::vector<Point>{{1, 2}, {3, 4}}), "[(1, 2), (3, 4)]"},
        {sformat("{}", std::map<std::string, std::vector<int>>{{"a", {1}}, {"b", {}}}),
         "{a => [1], b => []}"},
    });
}

// Pointers, plain or shared, print what they point to, and null ones print {null}, padded like
// other text. For a type without toString the name of the object's actual type is printed, so the
// Gadget held as a Widget shows as formattest::Gadget. Exceptions print their message, also
// through a pointer to std::exception.
TEST(Format, RecordsAndObjects) {
    const Point point{1, 2};
    const auto shared = std::make_shared<Point>(Point{3, 4});
    const std::shared_ptr<Widget> gadget = std::make_shared<Gadget>();
    const Widget widget;
    const Named named;
    const Exception error("it failed");
    const std::shared_ptr<std::exception> runtime = std::make_shared<std::runtime_error>("bad");
    expectAll({
        {sformat("{} {} {}", point, &point, shared), "(1, 2) (1, 2) (3, 4)"},
        {sformat("{}", &named), "named"},
        {sformat("{} {}", gadget, &widget), "formattest::Gadget formattest::Widget"},
        {sformat("{}", widget), "formattest::Widget"},
        {sformat("{} {} {}", error, &error, runtime), "it failed it failed bad"},
        {sformat("{}", Verbose("message only")), "message only"},
        {sformat("{} {}", std::shared_ptr<Point>(), static_cast<const Widget*>(nullptr)),
         "{null} {null}"},
        {sformat("{,-7}|", std::shared_ptr<Named>()), "{null} |"},
    });
    const std::string opaque = sformat("{}", Opaque{1});
    // Only both ends are compared, which leaves open how the type name is qualified in front of
    // Opaque.
    EXPECT_TRUE(opaque.starts_with("{unhandled argument type: ")) << opaque;
    EXPECT_TRUE(opaque.ends_with("Opaque}")) << opaque;
}

TEST(Format, Sformatln) {
    EXPECT_EQ(sformatln("x"), "x\n");
    EXPECT_EQ(sformatln("{}-{}", 1, 2), "1-2\n");
}
