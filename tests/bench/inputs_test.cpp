/*
 * Holds generated calculator inputs to an exact byte count and to acceptance by the peer parser,
 * first for sizes 1 to 400 and then for the first benchmark size. The larger text must also repeat
 * for one seed, differ for the next, and contain the listed language pieces. A small nesting
 * counter checks its parentheses against the generator's bound.
 */
#include "inputs.h"
#include "peer/peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace bench {
namespace {

// Needs balanced text: a ')' with no open '(' would wrap the unsigned depth. For "(1+(2))" the
// depth runs 1, 2, 1, 0 and the result is 2.
size_t deepestNesting(const std::string& text) {
    size_t depth = 0;
    size_t deepest = 0;
    for (char c : text) {
        if (c == '(')
            deepest = std::max(deepest, ++depth);
        else if (c == ')')
            --depth;
    }
    return deepest;
}

// Small sizes are where the last bytes are filled in by hand.
TEST(InputsTest, EverySmallSizeIsExactAndParses) {
    for (size_t size = 1; size <= 400; ++size) {
        const std::string text = makeCalcInput(size);
        ASSERT_EQ(text.size(), size);
        EXPECT_NO_THROW(peer::parse(text)) << "size " << size << ": " << text;
    }
    EXPECT_THROW(makeCalcInput(0), std::invalid_argument);
}

TEST(InputsTest, BenchmarkSizeIsExactDeterministicAndUsesTheWholeLanguage) {
    const size_t size = inputSizes.front();
    const std::string text = makeCalcInput(size);
    ASSERT_EQ(text.size(), size);
    EXPECT_EQ(text, makeCalcInput(size));
    EXPECT_NE(text, makeCalcInput(size, defaultInputSeed + 1));
    EXPECT_NO_THROW(peer::parse(text));
    const size_t deepest = deepestNesting(text);
    EXPECT_LE(deepest, maxParenDepth);
    EXPECT_GE(deepest, 8u) << "the nesting should reach well into the bound";
    // "(-" and "*-" show a unary minus, which a bare "-" could not tell from subtraction.
    for (const char* piece : {"+", "*", "/", "(-", "*-", " ", "\t", "\n", "\r\n"})
        EXPECT_NE(text.find(piece), std::string::npos) << "missing " << piece;
}

} // namespace
} // namespace bench
