// The generated calculator language against the calculator grammar loaded from its table file.
#include "samples/sumbaked/calc/all.h"

#include "support/calcgrammar.h"
#include "support/tempfile.h"

#include "varnex/varnex.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

namespace calc = samples::sumbaked::calc;
using calc::language_calc;
using varnex::Symbol;
using varnex::SymbolType;

// Compares the compiled-in tables with the same grammar loaded from its file at run time. If the
// grammar changes and the generated code does not, one of these comparisons fails. Some values are
// also written out, so an error shared by both sides would still show for them.
TEST(LanguageCalc, HoldsTheLoadedTables) {
    const auto& lang = *language_calc;
    const auto file = varnex::Varnex::loadCGT(testsupport::calcCgtPath());
    EXPECT_EQ(lang.name(), "Calc");
    EXPECT_EQ(lang.ver(), "0.01");
    EXPECT_EQ(lang.about(), "Basic Calculator Grammar");
    EXPECT_EQ(lang.author(), file->author());
    EXPECT_EQ(lang.caseSensitive(), file->caseSensitive());
    // Index 10 is the symbol <Add Exp>, as the lookup test below confirms.
    EXPECT_EQ(lang.startSymbolIndex(), 10);
    EXPECT_EQ(lang.initialDFAState(), file->initialDFAState());
    EXPECT_EQ(lang.initialLALRState(), file->initialLALRState());
    EXPECT_EQ(lang.eofSymbolIndex(), file->eofSymbolIndex());
    EXPECT_EQ(lang.errorSymbolIndex(), file->errorSymbolIndex());
    EXPECT_EQ(lang.symbolTable(), file->symbolTable());
    EXPECT_EQ(lang.charSetTable(), file->charSetTable());
    EXPECT_EQ(lang.ruleTable(), file->ruleTable());
    EXPECT_EQ(lang.dfaTable(), file->dfaTable());
    EXPECT_EQ(lang.lalrTable(), file->lalrTable());
    EXPECT_TRUE(lang.filename().empty());
}

TEST(LanguageCalc, LooksUpSymbolsByName) {
    const auto& lang = *language_calc;
    // The order matters, because whole vectors are compared. The names are sorted by character
    // code: signs first, then names in angle brackets, then words, with "EOF" before "Error" since
    // capitals precede small letters.
    const std::vector<std::string> names = {"(",         ")",          "*",
                                            "+",         "-",          "/",
                                            "<Add Exp>", "<Mult Exp>", "<Negate Exp>",
                                            "<Value>",   "EOF",        "Error",
                                            "Number",    "Whitespace"};
    EXPECT_EQ(lang.uniqueSymbolNames(), names);
    for (const std::string& name : names) {
        const std::vector<Symbol> symbols = lang.symbolsByName(name);
        // Stops the test here if nothing was found, since the next lines read symbols[0].
        ASSERT_EQ(symbols.size(), 1u) << name;
        // A symbol's id is also its index in the symbol table.
        EXPECT_EQ(symbols[0], lang.symbolTable()[symbols[0].id]) << name;
        EXPECT_EQ(symbols[0].name, name);
        EXPECT_TRUE(lang.isSymbolNameValid(name)) << name;
        EXPECT_FALSE(lang.isSymbolNameAmbiguous(name)) << name;
    }
    // This lookup is static and needs no language object; the symbol it returns carries the same
    // id, 10, as the start symbol.
    EXPECT_EQ(calc::Language_calc::staticLookupSymbol("<Add Exp>"),
              (std::vector<Symbol>{Symbol("<Add Exp>", SymbolType::NonTerminal, 10)}));
    // Names match only in full, with brackets and in the same case. An unknown name gives an empty
    // list, and is neither valid nor ambiguous.
    for (const std::string name : {"Add Exp", "", "number", "<add exp>"}) {
        EXPECT_TRUE(calc::Language_calc::staticLookupSymbol(name).empty()) << name;
        EXPECT_FALSE(lang.isSymbolNameValid(name)) << name;
        EXPECT_FALSE(lang.isSymbolNameAmbiguous(name)) << name;
    }
    EXPECT_EQ(lang.eofSymbol(), Symbol("EOF", SymbolType::Eof, 0));
    EXPECT_EQ(lang.errorSymbol(), Symbol("Error", SymbolType::Error, 1));
}

// The typed entry points hand back the language's own lexer and parser, and keep them as the
// latest run.
TEST(LanguageCalc, TypedEntryPoints) {
    const std::shared_ptr<calc::Parser_calc> parser = language_calc->parseCode("1+2", "");
    ASSERT_NE(parser, nullptr);
    // Later calls replace the stored parser and lexer, so they are compared before the next call
    // is made.
    EXPECT_EQ(language_calc->parser, parser);
    EXPECT_NE(std::dynamic_pointer_cast<calc::Lexer_calc>(language_calc->lexer), nullptr);
    using Sum = calc::Token_calc<"<Add Exp>", 0>;
    // The cast succeeds only if the root of the tree is the token type for <Add Exp> and 0, so it
    // checks which rule was applied to "1+2" and not just that parsing worked.
    EXPECT_NE(std::dynamic_pointer_cast<Sum>(parser->parseTree), nullptr);

    const std::shared_ptr<calc::Lexer_calc> lexer = language_calc->lexCode("2*3", "");
    ASSERT_NE(lexer, nullptr);
    EXPECT_EQ(language_calc->lexer, lexer);
    // Parses the tokens already read from "2*3" and passes their lexer along, so lexing and
    // parsing can be run as separate steps. The tree then prints as the source text.
    const std::shared_ptr<calc::Parser_calc> again =
        language_calc->parseTokens(lexer->tokens(), "", lexer);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->parseTree->toString(), "2*3");

    // A named variable keeps the file object alive to the end of the test, as both parseFile and
    // lexFile read from its path.
    const testsupport::TempFile file("calc", "(4)");
    const std::shared_ptr<calc::Parser_calc> fromFile = language_calc->parseFile(file.path());
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->parseTree->toString(), "(4)");
    const std::shared_ptr<calc::Lexer_calc> lexedFile = language_calc->lexFile(file.path());
    ASSERT_NE(lexedFile, nullptr);
    // The text "(4)" shows three tokens, so the list holds one more than is written.
    EXPECT_EQ(lexedFile->tokens().size(), 4u);
}

} // namespace
