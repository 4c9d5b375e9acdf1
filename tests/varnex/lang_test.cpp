/*
 * Checks a language object from two sides: one loaded from the calculator's table file, and small
 * ones filled in code through a subclass that opens the table setters. The first tests ask about
 * symbols and rules by name or index and compare results or exact failure messages. The entry
 * point tests then lex and parse texts and files, and look at the lexer and parser the language
 * keeps from its latest run. Several tests set a table again between two questions, so an answer
 * kept from the old table would show as a wrong id, token name or tree.
 */
#include "varnex/lang.h"

#include "varnex/varnex.h"

#include "support/calcgrammar.h"
#include "support/cgtwriter.h"
#include "support/tempfile.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace varnex;

/// A language filled in code, as a generated language fills itself.
class BuiltLanguage : public Language {
public:
    BuiltLanguage() = default;
    // The name lookup is not derived from the symbol table here, so both have to be filled. The
    // loop must come first, because the table then takes the vector by move. Symbols that share a
    // name are collected under it in table order.
    BuiltLanguage(std::vector<Symbol> symbols, std::vector<Rule> rules) {
        for (const Symbol& symbol : symbols)
            symbolLookup[symbol.name].push_back(symbol);
        symbolTable(std::move(symbols));
        ruleTable(std::move(rules));
    }
    // The three index setters check nothing against the symbol table, so a test can set -1 and see
    // the failure later, when the symbol is asked for.
    void eofIndex(int32_t index) { eofSymbolIndex(index); }
    void errorIndex(int32_t index) { errorSymbolIndex(index); }
    void startIndex(int32_t index) { startSymbolIndex(index); }
    using Language::charSetTable;
    using Language::dfaTable;
    using Language::lalrTable;
    using Language::ruleTable;
};

std::shared_ptr<Language> calc() {
    return Varnex::loadCGT(testsupport::calcCgtPath());
}

// Returns the message of the failure a call raises. The catch also takes derived exceptions, so
// the class name is compared as well; exceptions outside that hierarchy pass through to the test
// framework.
std::string failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const kellorn::util::Exception& e) {
        EXPECT_EQ(e.className(), "kellorn::util::Exception");
        return e.message();
    }
    // A text that no expected message equals, so a call that wrongly succeeds fails the
    // comparison.
    return "no failure";
}

TEST(Language, LoadedFromAFile) {
    const auto language = calc();
    EXPECT_EQ(language->filename(), testsupport::calcCgtPath());
    EXPECT_EQ(language->name(), "Calc");
    EXPECT_EQ(language->ver(), "0.01");
    EXPECT_EQ(language->about(), "Basic Calculator Grammar");
    EXPECT_EQ(language->startSymbolIndex(), 10);
    EXPECT_EQ(language->eofSymbol(), Symbol("EOF", SymbolType::Eof, 0));
    EXPECT_EQ(language->errorSymbol(), Symbol("Error", SymbolType::Error, 1));
    EXPECT_EQ(language->symbolTable(), testsupport::calcGrammar().symbols);
    EXPECT_EQ(language->lalrTable(), testsupport::calcGrammar().lalrStates);
    // Loading alone makes no lexer or parser; they appear with the first run.
    EXPECT_FALSE(language->lexer);
    EXPECT_FALSE(language->parser);

    // Sorted so that the test does not depend on the order in which names are handed out. The
    // expected list is in byte order, which puts "EOF" before "Error".
    std::vector<std::string> names = language->uniqueSymbolNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"(", ")", "*", "+", "-", "/", "<Add Exp>",
                                               "<Mult Exp>", "<Negate Exp>", "<Value>", "EOF",
                                               "Error", "Number", "Whitespace"}));
}

// Changes an element, the length and a nested action list, then compares the language with a
// freshly built grammar.
TEST(Language, TablesAreHandedOutAsCopies) {
    const auto language = calc();
    std::vector<Symbol> symbols = language->symbolTable();
    symbols[0].name = "changed";
    symbols.pop_back();
    std::vector<LALRState> states = language->lalrTable();
    states[0].actions.clear();
    EXPECT_EQ(language->symbolTable(), testsupport::calcGrammar().symbols);
    EXPECT_EQ(language->lalrTable(), testsupport::calcGrammar().lalrStates);
}

TEST(Language, SymbolLookUps) {
    const auto language = calc();
    EXPECT_EQ(language->symbolsByName("<Add Exp>"),
              std::vector<Symbol>{Symbol("<Add Exp>", SymbolType::NonTerminal, 10)});
    // Names match exactly: the angle brackets belong to a nonterminal's name and case counts. An
    // unknown name gives empty results here, not an exception.
    for (const char* absent : {"Add Exp", "", "number"}) {
        EXPECT_TRUE(language->symbolsByName(absent).empty()) << absent;
        EXPECT_FALSE(language->isSymbolNameValid(absent));
        EXPECT_EQ(language->symbolTypesStrByName(absent), "");
    }
    EXPECT_TRUE(language->isSymbolNameValid("Number"));
    EXPECT_FALSE(language->isSymbolNameAmbiguous("Number"));
}

// The id is the rule's position in the rule table, and head and whole body must both match. An
// unknown symbol name and a known one without such a rule fail with the same form of message, body
// names joined by ", " in square brackets.
TEST(Language, RuleIdOf) {
    const auto language = calc();
    EXPECT_EQ(language->ruleIdOf("<Add Exp>", {"<Add Exp>", "+", "<Mult Exp>"}), 0);
    EXPECT_EQ(language->ruleIdOf("<Add Exp>", {"<Mult Exp>"}), 2);
    EXPECT_EQ(language->ruleIdOf("<Value>", {"(", "<Add Exp>", ")"}), 9);
    const struct {
        const char* head;
        std::vector<std::string> body;
        const char* message;
    } failures[] = {
        {"<Value>", {"Number", "Number"}, "Rule does not exist: <Value> ::= [Number, Number]"},
        {"<Value>", {"x"}, "Rule does not exist: <Value> ::= [x]"},
        {"<Nothing>", {"Number"}, "Rule does not exist: <Nothing> ::= [Number]"},
        {"<Value>", {}, "Rule does not exist: <Value> ::= []"},
    };
    for (const auto& f : failures)
        EXPECT_EQ(failureOf([&] { language->ruleIdOf(f.head, f.body); }), f.message);
}

// Symbols 0 and 1 are both named "+". Rule 0 does have symbol 0 as its body, yet asking for it by
// name raises the ambiguity failure instead of trying the candidates in turn.
TEST(Language, SharedNamesAreAmbiguous) {
    const auto language = std::make_shared<BuiltLanguage>(
        std::vector<Symbol>{Symbol("+", SymbolType::Terminal, 0),
                            Symbol("+", SymbolType::CommentLine, 1),
                            Symbol("<Opt>", SymbolType::NonTerminal, 2)},
        std::vector<Rule>{Rule(2, {0}), Rule(2, {})});
    EXPECT_TRUE(language->isSymbolNameAmbiguous("+"));
    EXPECT_EQ(language->symbolTypesByName("+"),
              (std::vector<SymbolType>{SymbolType::Terminal, SymbolType::CommentLine}));
    EXPECT_EQ(language->symbolTypesStrByName("+"), "Terminal, CommentLine");
    EXPECT_EQ(failureOf([&] { language->ruleIdOf("<Opt>", {"+"}); }),
              "Symbol '+' is ambiguous, it could be any of the following types: Terminal, "
              "CommentLine\nVarnex does not yet support disambiguation of symbol names at "
              "runtime.");
    // An empty body names an empty rule.
    EXPECT_EQ(language->ruleIdOf("<Opt>", {}), 1);
}

// The first of equal rules is found; rules set anew after a question are the next one's.
TEST(Language, RuleIdOfFollowsTheRuleTableSetAnew) {
    // Rules 1 and 2 are equal, so "x" gives 1. With the new table the same question gives 0, and
    // "x", "x" moves from 0 to 1.
    const auto language = std::make_shared<BuiltLanguage>(
        std::vector<Symbol>{Symbol("x", SymbolType::Terminal, 0),
                            Symbol("<A>", SymbolType::NonTerminal, 1)},
        std::vector<Rule>{Rule(1, {0, 0}), Rule(1, {0}), Rule(1, {0})});
    EXPECT_EQ(language->ruleIdOf("<A>", {"x"}), 1);
    language->ruleTable({Rule(1, {0}), Rule(1, {0, 0})});
    EXPECT_EQ(language->ruleIdOf("<A>", {"x"}), 0);
    EXPECT_EQ(language->ruleIdOf("<A>", {"x", "x"}), 1);
    // The symbol names still resolve after this, so the failure comes from the empty rule table
    // alone.
    language->ruleTable({});
    EXPECT_EQ(failureOf([&] { language->ruleIdOf("<A>", {"x"}); }),
              "Rule does not exist: <A> ::= [x]");
}

TEST(Language, EmptyLanguage) {
    const auto language = std::make_shared<BuiltLanguage>();
    EXPECT_EQ(language->name(), "");
    EXPECT_EQ(language->filename(), "");
    EXPECT_TRUE(language->symbolTable().empty() && language->charSetTable().empty() &&
                language->ruleTable().empty() && language->dfaTable().empty() &&
                language->lalrTable().empty());
    EXPECT_TRUE(language->uniqueSymbolNames().empty());
    EXPECT_EQ(failureOf([&] { language->ruleIdOf("<A>", {}); }), "Rule does not exist: <A> ::= []");
}

// Both indexes start at 0, which is already out of range for an empty table. The range check runs
// when the symbol is asked for and reports the index and the table length.
TEST(Language, EofAndErrorSymbolOutsideTheTableFailClearly) {
    const auto empty = std::make_shared<BuiltLanguage>();
    const auto one = std::make_shared<BuiltLanguage>(
        std::vector<Symbol>{Symbol("EOF", SymbolType::Eof, 0)}, std::vector<Rule>{});
    one->eofIndex(-1);
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { empty->eofSymbol(); },
         "Internal Varnex Error: EOF symbol index 0 lies outside the symbol table (length 0)"},
        {[&] { empty->errorSymbol(); },
         "Internal Varnex Error: Error symbol index 0 lies outside the symbol table (length 0)"},
        {[&] { one->eofSymbol(); },
         "Internal Varnex Error: EOF symbol index -1 lies outside the symbol table (length 1)"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.message;
        } catch (const InternalException& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // The error index was never set and is still 0. The look-up goes by index and not by symbol
    // type, so it returns the EOF symbol.
    EXPECT_EQ(one->errorSymbol(), Symbol("EOF", SymbolType::Eof, 0));
}

// The language and the caller share the same parser and lexer objects, and the name given with the
// text ends up as the tree's file.
TEST(LanguageEntryPoints, ParseCodeKeepsTheRunsWorkingObjects) {
    const auto language = calc();
    const auto parser = language->parseCodeX("1+2", "sum");
    EXPECT_EQ(language->parser, parser);
    EXPECT_EQ(parser->lexer, language->lexer);
    ASSERT_TRUE(parser->parseTreeX);
    EXPECT_EQ(parser->parseTreeX->id(), language->startSymbolIndex());
    EXPECT_EQ(parser->parseTreeX->file(), "sum");

    // A lexical error stops the work before a parser is made.
    try {
        language->parseCodeX("2*x", "");
        ADD_FAILURE() << "no LexException";
    } catch (const LexException& e) {
        EXPECT_EQ(e.lexer, language->lexer);
        EXPECT_EQ(language->lexer->source, "2*x");
    }
    // After the lexical error the language holds the lexer of "2*x" but still the parser of "1+2",
    // so the two no longer belong to the same run.
    EXPECT_EQ(language->parser, parser);
}

// A derived language may set its tables again after a run; the next run reads the new ones.
TEST(LanguageEntryPoints, LexingFollowsTablesSetAnew) {
    const auto language = std::make_shared<BuiltLanguage>(
        std::vector<Symbol>{Symbol("EOF", SymbolType::Eof, 0),
                            Symbol("Error", SymbolType::Error, 1),
                            Symbol("Word", SymbolType::Terminal, 2)},
        std::vector<Rule>{});
    // Left at 0, the error index would name the EOF symbol, and the test could not tell an error
    // by its name.
    language->errorIndex(1);
    // A text with an error raises, but the exception carries the lexer with its tokens, so the
    // first token's name can be read either way.
    auto firstTokenName = [&](const std::string& text) {
        try {
            return language->lexCodeX(text, "")->tokens().front()->name();
        } catch (const LexException& e) {
            return e.lexer->tokens().front()->name();
        }
    };
    language->charSetTable({CharSet(U"a")});
    language->dfaTable({DFAState(false, 0, {{0, 1}}), DFAState(true, 2, {{0, 1}})});
    EXPECT_EQ(firstTokenName("aa"), "Word");
    EXPECT_EQ(firstTokenName("b"), "Error");
    // Just the character set changes. The DFA's edge still refers to set 0, which now holds "b",
    // so the two results swap.
    language->charSetTable({CharSet(U"b")});
    EXPECT_EQ(firstTokenName("aa"), "Error");
    EXPECT_EQ(firstTokenName("b"), "Word");
    language->charSetTable({CharSet(U"a"), CharSet(U"b")});
    // The start state's edge now runs over set 1, which is "b", so "a" in set 0 leads nowhere.
    language->dfaTable({DFAState(false, 0, {{1, 1}}), DFAState(true, 2, {})});
    EXPECT_EQ(firstTokenName("a"), "Error");
    EXPECT_EQ(firstTokenName("b"), "Word");
}

TEST(LanguageEntryPoints, ParsingFollowsTheLALRTableSetAnew) {
    using Type = LALRAction::Type;
    const auto language = std::make_shared<BuiltLanguage>(
        std::vector<Symbol>{
            Symbol("EOF", SymbolType::Eof, 0), Symbol("Error", SymbolType::Error, 1),
            Symbol("Word", SymbolType::Terminal, 2), Symbol("<S>", SymbolType::NonTerminal, 3)},
        std::vector<Rule>{Rule(3, {2})});
    language->errorIndex(1);
    language->startIndex(3);
    language->charSetTable({CharSet(U"a")});
    language->dfaTable({DFAState(false, 0, {{0, 1}}), DFAState(true, 2, {})});
    // For "a", state 0 shifts Word to state 1. There EOF reduces by rule 0, which uncovers state 0
    // again; its Goto on <S> leads to state 2, where EOF accepts.
    const std::vector<LALRState> wordIsS = {
        LALRState({LALRAction(2, Type::Shift, 1), LALRAction(3, Type::Goto, 2)}),
        LALRState({LALRAction(0, Type::Reduce, 0)}),
        LALRState({LALRAction(0, Type::Accept, 0)}),
    };
    language->lalrTable(wordIsS);
    EXPECT_EQ(language->parseCodeX("a", "")->parseTreeX->name(), "<S>");
    // State 0 now has no action on Word, so lexing still succeeds and the parser fails on the
    // first token.
    language->lalrTable({LALRState({LALRAction(3, Type::Goto, 0)})});
    EXPECT_THROW(language->parseCodeX("a", ""), UnexpectedTokenException);
    // Going back to the first table shows that the failed run leaves nothing behind that spoils
    // the next one.
    language->lalrTable(wordIsS);
    EXPECT_EQ(language->parseCodeX("a", "")->parseTreeX->name(), "<S>");
}

TEST(LanguageEntryPoints, FilesAreDecodedByTheirByteOrderMark) {
    const auto language = calc();
    // The byte strings with zero bytes need their explicit length of 8, or they would end at the
    // first zero. The literals are split where a following digit would otherwise be read as part
    // of the escape before it. The last case begins with the same two bytes as the UTF-16 mark, so
    // the longer UTF-32 mark has to be recognised first.
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"1+2", "1+2"},
        {"\xef\xbb\xbf"
         "7",
         "7"},
        {std::string("\xff\xfe"
                     "4\0*\0"
                     "5\0",
                     8),
         "4*5"},
        {std::string("\xff\xfe\0\0"
                     "9\0\0\0",
                     8),
         "9"},
    };
    for (const auto& c : cases) {
        const testsupport::TempFile file("source.calc", c.bytes);
        EXPECT_EQ(language->lexFileX(file.path())->source, c.text);
        const auto parser = language->parseFileX(file.path());
        EXPECT_EQ(parser->parseTreeX->toString(), c.text);
        EXPECT_EQ(parser->parseTreeX->file(), file.path());
    }
    // A missing file and a folder, which opens but cannot be read, fail alike.
    const testsupport::TempFolder folder("sources");
    for (const std::string& path : {testsupport::tempPath("missing"), folder.path()}) {
        try {
            language->lexFileX(path);
            ADD_FAILURE() << path << " was read";
        } catch (const kellorn::util::IOException& e) {
            EXPECT_EQ(e.message(), "Cannot read file '" + path + "'");
        } catch (const std::exception& e) {
            // Reports an exception of another type together with its path, and lets the loop go on
            // to the next one.
            ADD_FAILURE() << path << ": " << e.what();
        }
    }
}

} // namespace
