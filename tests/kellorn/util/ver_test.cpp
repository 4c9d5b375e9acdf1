/*
 * Checks version numbers held as a list of unsigned parts: their order, parsing from dotted text,
 * rejection of bad parts, and printing. The comparison table is run in both directions and against
 * the operators, so opCmp, opEquals and the operators must agree. Parsing and printing are tested
 * together, though the printed text may differ from the text read.
 */
#include "kellorn/util/ver.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"

#include <gtest/gtest.h>

using kellorn::util::ConvException;
using kellorn::util::toVer;
using kellorn::util::Ver;

namespace {

// Reduces a comparison result to -1, 0 or 1, because the tests fix only its sign and not its size.
int sign(int32_t value) {
    return (value > 0) - (value < 0);
}

} // namespace

TEST(Ver, OrdersPartByPartThenByLength) {
    struct Case {
        Ver a, b;
        int expected; // sign of a.opCmp(b)
    };
    // Parts compare as numbers, so 1.10 is above 1.9. If all shared parts are equal, the shorter
    // list is less: 5.5 comes before 5.5.0, and a trailing zero is not ignored.
    const Case cases[] = {
        {{{5, 5, 5}}, {{5, 5, 5}}, 0},
        {{{2, 10, 3}}, {{2, 10, 3}}, 0},
        {{{5, 5, 5}}, {{5, 5, 1}}, 1},
        {{{5, 5, 5}}, {{5, 1, 5}}, 1},
        {{{5, 5, 5}}, {{1, 5, 5}}, 1},
        {{{5, 5, 0}}, {{5, 5, 5}}, -1},
        {{{5, 5, 0}}, {{5, 5}}, 1},
        {{{5, 5}}, {{5, 5, 0}}, -1},
        {{{1, 10}}, {{1, 9}}, 1},
        {{{1, 10}}, {{1, 1}}, 1},
        {{}, {{0}}, -1},
        {{}, {}, 0},
        // Parts far apart: the difference does not fit a signed 32-bit result.
        {{{4294967295u}}, {{0}}, 1},
        {{{0}}, {{4294967295u}}, -1},
        {{{3000000000u}}, {{1}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toString() + " vs " + c.b.toString());
        EXPECT_EQ(sign(c.a.opCmp(c.b)), c.expected);
        EXPECT_EQ(sign(c.b.opCmp(c.a)), -c.expected);
        EXPECT_EQ(c.a.opEquals(c.b), c.expected == 0);
        EXPECT_EQ(c.a == c.b, c.expected == 0);
        EXPECT_EQ(c.a != c.b, c.expected != 0);
        EXPECT_EQ(c.a < c.b, c.expected < 0);
        EXPECT_EQ(c.a >= c.b, c.expected >= 0);
    }
}

TEST(Ver, ParsesDottedText) {
    struct Case {
        const char* text;
        std::vector<uint32_t> parts;
        const char* printed;
    };
    // Leading zeros are lost, so "0.02" prints as "0.2". Blanks and signs may lead a part, and
    // "+-+3" counts as 3, while "-+-2" is rejected in the next test.
    const Case cases[] = {
        {"2.10.3", {2, 10, 3}, "2.10.3"},
        {"0.3", {0, 3}, "0.3"},
        {"0.02", {0, 2}, "0.2"},
        {"7", {7}, "7"},
        {"4294967295.0", {4294967295u, 0}, "4294967295.0"},
        {" 1.\t+2", {1, 2}, "1.2"},
        {"-0.+-+3", {0, 3}, "0.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Ver v = toVer(c.text);
        EXPECT_EQ(v.ver, c.parts);
        EXPECT_EQ(v.toString(), c.printed);
    }
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(toVer("2.10.3"), (Ver{{2, 10, 3}}));
    EXPECT_EQ(Ver{}.toString(), "");
}

TEST(Ver, RejectsPartsThatAreNoUnsignedNumber) {
    struct Case {
        const char* text;
        const char* offending;
    };
    // The message quotes the failing part alone, such as '2b' for "1.2b". 4294967295 is the
    // largest part that fits, and a blank behind a number is refused although one before it is
    // accepted.
    const Case cases[] = {
        {"", "''"},       {"1..2", "''"},       {".1", "''"},
        {"1.", "''"},     {"1.a", "'a'"},       {"1.2b", "'2b'"},
        {"1.-1", "'-1'"}, {"1.-+-2", "'-+-2'"}, {"4294967296", "'4294967296'"},
        {"1. ", "' '"},   {"1.2 ", "'2 '"},     {"99999999999999999999", "'99999999999999999999'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            toVer(c.text);
            ADD_FAILURE() << "no error";
        } catch (const ConvException& e) {
            EXPECT_NE(e.message().find(c.offending), std::string::npos) << e.message();
        }
    }
}

TEST(Ver, FormatsAsItsText) {
    EXPECT_EQ(kellorn::util::sformat("v{}", toVer("0.3")), "v0.3");
}
