// The generated calculator lexer: tokens of the typed classes.
#include "samples/sumbaked/calc/all.h"
#include "support/calcgrammar.h"
#include "support/languagerun.h"
#include "varnex/varnex.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace calc = samples::sumbaked::calc;
using calc::language_calc;
using calc::Token_calc;

TEST(LexerCalc, MakesTokensOfTheirSymbolsClasses) {
    // Lexing ends with an EOF token of its own, so the three characters of "1+2" give four tokens.
    const auto tokens = language_calc->lexCode("1+2", "")->tokens();
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_NE(std::dynamic_pointer_cast<Token_calc<"Number">>(tokens[0]), nullptr);
    EXPECT_EQ(tokens[0]->toString(), "1");
    using Plus = Token_calc<varnex::SymbolType::Terminal, "+">;
    EXPECT_NE(std::dynamic_pointer_cast<Plus>(tokens[1]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<Token_calc<"Number">>(tokens[2]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<Token_calc<"EOF">>(tokens[3]), nullptr);
    // EOF covers no input, so even its full text is empty.
    EXPECT_EQ(tokens[3]->toString(varnex::TokenToStringMode::Full), "");
}

// Two neighbouring characters no token starts with merge into one Error token of its class.
TEST(LexerCalc, MergedErrorIsTyped) {
    EXPECT_THROW(language_calc->lexCode("$$", ""), varnex::LexException);
    // lexCode threw and so returned no lexer. The tokens are read from the one the language still
    // holds, which kept what it had made up to the end of input.
    const auto tokens = language_calc->lexer->tokens();
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_NE(std::dynamic_pointer_cast<Token_calc<"Error">>(tokens[0]), nullptr);
    EXPECT_EQ(tokens[0]->toString(varnex::TokenToStringMode::Full), "$$");
    EXPECT_EQ(tokens[0]->srcIndexStart(), 0);
    // The end index is exclusive: the two characters at 0 and 1 give the range 0 to 2, which shows
    // that one token covers both.
    EXPECT_EQ(tokens[0]->srcIndexEnd(), 2);
    EXPECT_NE(std::dynamic_pointer_cast<Token_calc<"EOF">>(tokens[1]), nullptr);
}

// Runs of errors, also of characters of several bytes and across lines, and long ones, merge as
// in the loaded grammar: the same tokens, places, lines and errors.
TEST(LexerCalc, MergesRunsOfErrorsAsTheLoadedGrammar) {
    const std::shared_ptr<varnex::Language> loaded =
        varnex::Varnex::loadCGT(testsupport::calcCgtPath());
    const std::vector<std::string> inputs = {"1+$$$2",
                                             "?",
                                             "1 ?\n??\n???",
                                             "(\xe2\x82\xac?\xc3\xa9)",
                                             "1+" + std::string(3000, '?') + "2",
                                             "1 $\xc3"};
    for (const std::string& input : inputs)
        EXPECT_EQ(testsupport::runLanguage(language_calc, input, "in.txt"),
                  testsupport::runLanguage(loaded, input, "in.txt"))
            << input;
}

} // namespace
