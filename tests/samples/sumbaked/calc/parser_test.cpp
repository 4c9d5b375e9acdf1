// The generated calculator parser, and the generated lexer and parser together against the
// engine's on the loaded calculator grammar.
#include "samples/sumbaked/calc/all.h"

#include "support/calcgrammar.h"
#include "support/languagerun.h"

#include "varnex/varnex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

namespace calc = samples::sumbaked::calc;
using calc::language_calc;
using calc::Token_calc;

TEST(ParserCalc, LeavesTheTypedRoot) {
    const auto parser = language_calc->parseCode("1+2", "");
    static_assert(
        std::is_same_v<decltype(parser->parseTree), std::shared_ptr<Token_calc<"<Add Exp>">>>);
    ASSERT_NE(parser->parseTree, nullptr);
    EXPECT_EQ(parser->parseTree, parser->parseTreeX);
    const auto sum = std::dynamic_pointer_cast<Token_calc<"<Add Exp>", 0>>(parser->parseTree);
    ASSERT_NE(sum, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<Token_calc<"+">>(sum->subX.at(1)), nullptr);
    EXPECT_EQ(parser->rulesUsed, (std::vector<int32_t>{8, 7, 5, 2, 8, 7, 5, 0}));
}

TEST(ParserCalc, FailedParseLeavesNoTypedRoot) {
    for (const std::string input : {"1+", "1)", "--1", ""}) {
        EXPECT_THROW(language_calc->parseCode(input, ""), varnex::ParseException) << input;
        const auto parser = std::dynamic_pointer_cast<calc::Parser_calc>(language_calc->parser);
        ASSERT_NE(parser, nullptr) << input;
        EXPECT_EQ(parser->parseTree, nullptr) << input;
        EXPECT_EQ(parser->parseTreeX, nullptr) << input;
    }
}

/// Calculator expressions from a fixed seed, the same on every run and every machine: most of
/// them in the grammar, the others cut, spliced or made of stray characters.
class Expressions {
public:
    std::string next() {
        switch (below(4)) {
        case 0:
            return mutated(expression(2));
        case 1:
            return soup();
        default:
            return expression(3);
        }
    }

private:
    // Numbers, operators and blanks of every kind, and what no calculator token starts with:
    // letters (one of them two bytes long), a point, a dollar, bytes that are no UTF-8.
    static inline const std::vector<std::string> pieces = {
        "0",  "7",  "42", "+",  "-",        "*", "/", "(", ")",        " ",    "\t",
        "\n", "\r", "\v", "\f", "\xC2\xA0", "x", ".", "$", "\xC3\xA9", "\xFF", "\xC2"};

    size_t below(size_t n) { return _random() % n; }

    std::string blank() {
        static const std::vector<std::string> blanks = {" ",  "\t",   "\r\n",
                                                        "\n", "\v\f", "\xC2\xA0"};
        return below(4) == 0 ? blanks[below(blanks.size())] : "";
    }

    std::string number() {
        std::string digits = below(8) == 0 ? "0" : "";
        for (size_t i = 0, n = 1 + below(4); i < n; ++i)
            digits += static_cast<char>('0' + below(10));
        return digits;
    }

    std::string value(int depth) {
        if (depth > 0 && below(3) == 0)
            return "(" + blank() + expression(depth - 1) + blank() + ")";
        return number();
    }

    std::string negation(int depth) { return (below(4) == 0 ? "-" + blank() : "") + value(depth); }

    std::string product(int depth) {
        std::string text = negation(depth);
        for (size_t i = 0, n = below(3); i < n; ++i)
            text += blank() + (below(2) == 0 ? "*" : "/") + blank() + negation(depth);
        return text;
    }

    std::string expression(int depth) {
        std::string text = blank() + product(depth);
        for (size_t i = 0, n = below(3); i < n; ++i)
            text += blank() + (below(2) == 0 ? "+" : "-") + blank() + product(depth);
        return text + blank();
    }

    std::string mutated(std::string text) {
        for (size_t i = 0, n = 1 + below(2); i < n; ++i) {
            const size_t at = below(text.size() + 1);
            if (below(2) == 0 && at < text.size())
                text.erase(at, 1);
            else
                text.insert(at, pieces[below(pieces.size())]);
        }
        return text;
    }

    std::string soup() {
        std::string text;
        for (size_t i = 0, n = below(10); i < n; ++i)
            text += pieces[below(pieces.size())];
        return text;
    }

    std::mt19937 _random{20241221};
};

/// Every token the generated lexer and parser made is of the calculator's classes.
void expectTyped(const varnex::Token& token) {
    EXPECT_NE(dynamic_cast<const calc::Base_Token_calc*>(&token), nullptr)
        << testsupport::tokenText(token);
}

TEST(ParserCalc, LexesAndParsesAsTheLoadedGrammar) {
    const std::shared_ptr<varnex::Language> loaded =
        varnex::Varnex::loadCGT(testsupport::calcCgtPath());
    Expressions expressions;
    bool parsed = false;
    bool failed = false;
    for (int i = 0; i < 3000; ++i) {
        const std::string input = expressions.next();
        const auto expected = testsupport::runLanguage(loaded, input, "in.txt");
        const auto actual = testsupport::runLanguage(language_calc, input, "in.txt", expectTyped);
        ASSERT_EQ(actual, expected) << "input: " << input;
        (actual.failure.empty() ? parsed : failed) = true;
    }
    // The inputs reach both ends.
    EXPECT_TRUE(parsed);
    EXPECT_TRUE(failed);
}

} // namespace
