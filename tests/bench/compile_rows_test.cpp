/*
 * Pins the C++ text generated for the compile benchmark: the array that names each token class
 * through sizeof, and the program that parses its argument.
 */
#include "compile_rows.h"

#include <gtest/gtest.h>

namespace bench {
namespace {

using varnex::Rule;
using varnex::Symbol;
using varnex::SymbolType;

TEST(CompileRowsTest, EveryClassNamedOnceWithNamesEscaped) {
    // The names cover a quote, a backslash, a control character and non-ASCII bytes; the last two
    // kinds are expected as three-digit octal, so tab becomes \011 and byte E2 becomes \342.
    const std::vector<Symbol> symbols = {
        Symbol("EOF", SymbolType::Eof, 0),
        Symbol("a\"b\\c", SymbolType::Terminal, 1),
        Symbol("\t\xE2\x80\xAE", SymbolType::Terminal, 2),
        Symbol("<List>", SymbolType::NonTerminal, 3),
    };
    // Both rules have head 3, so "<List>" returns with rule indices 0 and 1 after its plain symbol
    // line.
    const std::vector<Rule> rules = {Rule(3, {3, 1}), Rule(3, {2})};
    EXPECT_EQ(selectorUses("g", symbols, rules),
              (std::vector<std::string>{
                  "[[maybe_unused]] constexpr std::size_t typedTokenSizes[] = {",
                  "    sizeof(bench::g::Token_g<\"EOF\">),",
                  "    sizeof(bench::g::Token_g<\"a\\\"b\\\\c\">),",
                  "    sizeof(bench::g::Token_g<\"\\011\\342\\200\\256\">),",
                  "    sizeof(bench::g::Token_g<\"<List>\">),",
                  "    sizeof(bench::g::Token_g<\"<List>\", 0>),",
                  "    sizeof(bench::g::Token_g<\"<List>\", 1>),",
                  "};",
              }));
    // Head 4 is one past the last symbol id, so there is no name to write.
    EXPECT_ANY_THROW(selectorUses("g", symbols, {Rule(4, {})}));
}

TEST(CompileRowsTest, ProgramParsesItsArgumentWithThePackagesLanguage) {
    const std::string source = programSource("big", {"// extra"});
    EXPECT_NE(source.find("#include \"bench/big/all.h\"\n"), std::string::npos);
    EXPECT_NE(source.find("// extra\n"), std::string::npos);
    EXPECT_NE(source.find("bench::big::language_big->parseCodeX(text.str(), \"\")"),
              std::string::npos);
}

} // namespace
} // namespace bench
