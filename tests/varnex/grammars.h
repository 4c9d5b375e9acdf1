// Small grammars for the lexer, parser and token tests, written as table files by the
// test-support writer and loaded as a program loads them; and a one-line text form of tokens.
#pragma once

#include "varnex/all.h"

#include "support/calcgrammar.h"
#include "support/cgtwriter.h"
#include "support/tempfile.h"

#include "kellorn/util/format.h"
#include "kellorn/util/text.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace enginetest {

using testsupport::Grammar;
using varnex::CharSet;
using varnex::DFAState;
using varnex::DFAStateEdge;
using varnex::LALRAction;
using varnex::LALRState;
using varnex::Rule;
using varnex::Symbol;
using varnex::SymbolType;

inline std::shared_ptr<varnex::Language> load(const Grammar& grammar) {
    const testsupport::TempFile file("grammar.cgt", testsupport::writeCgt(grammar));
    return varnex::Varnex::loadCGT(file.path());
}

inline std::shared_ptr<varnex::Language> calc() {
    return load(testsupport::calcGrammar());
}

/// Symbol 0 is EOF and 1 Error; the lexer tests add their own terminals.
inline Grammar baseGrammar() {
    Grammar g;
    g.name = "Test";
    g.symbols = {Symbol("EOF", SymbolType::Eof, 0), Symbol("Error", SymbolType::Error, 1)};
    return g;
}

inline int32_t addSymbol(Grammar& g, const std::string& name, SymbolType type) {
    const auto id = static_cast<int32_t>(g.symbols.size());
    g.symbols.emplace_back(name, type, id);
    return id;
}

/// Tokens that are fixed texts, as a trie: one state per prefix, accepting where a text ends.
/// Each symbol is named by its text unless a name is given.
struct Literal {
    Literal(std::u32string text, SymbolType type = SymbolType::Terminal, std::string name = {})
        : text(std::move(text)), type(type), name(std::move(name)) {}
    std::u32string text;
    SymbolType type;
    std::string name;
};

inline Grammar literalGrammar(const std::vector<Literal>& literals) {
    Grammar g = baseGrammar();
    std::map<char32_t, int32_t> setOf;
    g.dfaStates.emplace_back(false, 0, std::vector<DFAStateEdge>{});
    for (const Literal& literal : literals) {
        const int32_t symbol = addSymbol(
            g, literal.name.empty() ? kellorn::util::unicode::toUtf8(literal.text) : literal.name,
            literal.type);
        int32_t state = 0;
        for (char32_t c : literal.text) {
            if (!setOf.count(c)) {
                setOf[c] = static_cast<int32_t>(g.charSets.size());
                g.charSets.emplace_back(std::u32string(1, c));
            }
            int32_t next = -1;
            for (const DFAStateEdge& edge : g.dfaStates[state].edges)
                if (edge.charSetIndex == setOf[c])
                    next = edge.targetDFAStateIndex;
            if (next < 0) {
                next = static_cast<int32_t>(g.dfaStates.size());
                g.dfaStates.emplace_back(false, 0, std::vector<DFAStateEdge>{});
                g.dfaStates[state].edges.emplace_back(setOf[c], next);
            }
            state = next;
        }
        g.dfaStates[state].accept = true;
        g.dfaStates[state].acceptSymbolIndex = symbol;
    }
    // One parser state that accepts at once, so that the tables are complete.
    g.lalrStates = {LALRState({LALRAction(0, LALRAction::Type::Accept, 0)})};
    return g;
}

/// Symbol ids of the grammar of notes below.
enum NotesSymbol : int32_t {
    Whitespace = 2,
    Number,
    Decimal,
    Word,
    Hash,
    CommentOpen,
    CommentClose,
    Minus,
    String,
    List, ///< <List> ::= <List> Number | Number
};

/// A grammar of numbers with line comments ("#"), block comments ("/*" to "*/"), words, decimal
/// numbers ("1.5": so "1." leaves the longest match to fall back), "-" and strings in double
/// quotes that cannot hold a line break. Its parser reads a list of numbers.
inline Grammar notesGrammar() {
    Grammar g = baseGrammar();
    addSymbol(g, "Whitespace", SymbolType::Whitespace);
    addSymbol(g, "Number", SymbolType::Terminal);
    addSymbol(g, "Decimal", SymbolType::Terminal);
    addSymbol(g, "Word", SymbolType::Terminal);
    addSymbol(g, "#", SymbolType::CommentLine);
    addSymbol(g, "/*", SymbolType::CommentStart);
    addSymbol(g, "*/", SymbolType::CommentEnd);
    addSymbol(g, "-", SymbolType::Terminal);
    addSymbol(g, "String", SymbolType::Terminal);
    addSymbol(g, "<List>", SymbolType::NonTerminal);
    g.startSymbolIndex = List;

    std::u32string stringBody = U"\t";
    for (char32_t c = 0x20; c < 0x7F; ++c)
        if (c != U'"')
            stringBody += c;
    enum Set : int32_t { Blank, Digit, Point, Letter, HashSet, Slash, Star, MinusSet, Quote, Body };
    g.charSets = {
        CharSet(U" \t\r\n"), CharSet(U"0123456789"),
        CharSet(U"."),       CharSet(U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\u00e4"),
        CharSet(U"#"),       CharSet(U"/"),
        CharSet(U"*"),       CharSet(U"-"),
        CharSet(U"\""),      CharSet(stringBody)};
    auto state = [](bool accept, int32_t symbol, std::vector<DFAStateEdge> edges) {
        return DFAState(accept, symbol, std::move(edges));
    };
    g.dfaStates = {
        state(false, 0,
              {{Blank, 1},
               {Digit, 2},
               {Letter, 5},
               {HashSet, 6},
               {Slash, 7},
               {Star, 9},
               {MinusSet, 11},
               {Quote, 12}}),
        state(true, Whitespace, {{Blank, 1}}),
        state(true, Number, {{Digit, 2}, {Point, 3}}),
        state(false, 0, {{Digit, 4}}),
        state(true, Decimal, {{Digit, 4}}),
        state(true, Word, {{Letter, 5}}),
        state(true, Hash, {}),
        state(false, 0, {{Star, 8}}),
        state(true, CommentOpen, {}),
        state(false, 0, {{Slash, 10}}),
        state(true, CommentClose, {}),
        state(true, Minus, {}),
        state(false, 0, {{Quote, 13}, {Body, 12}}),
        state(true, String, {}),
    };
    g.rules = {Rule(List, {List, Number}), Rule(List, {Number})};
    const auto shift = LALRAction::Type::Shift;
    const auto reduce = LALRAction::Type::Reduce;
    g.lalrStates = {
        LALRState({LALRAction(Number, shift, 1), LALRAction(List, LALRAction::Type::Goto, 2)}),
        LALRState({LALRAction(0, reduce, 1), LALRAction(Number, reduce, 1)}),
        LALRState({LALRAction(Number, shift, 3), LALRAction(0, LALRAction::Type::Accept, 0)}),
        LALRState({LALRAction(0, reduce, 0), LALRAction(Number, reduce, 0)}),
    };
    return g;
}

/// One line per token: name, text as a literal, span, line and comment mode.
inline std::string describe(const varnex::Token& token) {
    return kellorn::util::sformat("{} {} {}-{} L{} M{}", token.name(),
                                  kellorn::util::escapeDDQS(token.toStringFull()),
                                  token.srcIndexStart(), token.srcIndexEnd(), token.line(),
                                  static_cast<int>(token.commentMode()));
}

inline std::vector<std::string>
describe(const std::vector<std::shared_ptr<varnex::Token>>& tokens) {
    std::vector<std::string> lines;
    for (const auto& token : tokens)
        lines.push_back(describe(*token));
    return lines;
}

/// What lexing a text leaves: the lexer (also after a LexException) and the exception's text.
struct Lexed {
    std::shared_ptr<varnex::Lexer> lexer;
    std::string error;
    std::vector<std::string> tokens() const { return describe(lexer->tokens()); }
};

inline Lexed lex(const std::shared_ptr<varnex::Language>& language, std::string_view text) {
    Lexed lexed;
    try {
        lexed.lexer = language->lexCodeX(text, "");
    } catch (const varnex::LexException& e) {
        lexed.lexer = e.lexer;
        lexed.error = e.message();
    }
    return lexed;
}

/// The text of the exception a call raises, "" when it raises none.
template <typename Call> std::string failureOf(Call&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

} // namespace enginetest
