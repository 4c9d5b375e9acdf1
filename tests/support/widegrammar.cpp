/*
 * Builds a complete grammar by hand, apart from its LALR states, which buildLalrStates works out
 * from the symbols, rules and start symbol. The symbol, character set and DFA tables refer to one
 * another by position, so the enumerators have to keep pace with the lists. Callers of wideGrammar
 * share one constant instance, made on the first call.
 */
#include "support/widegrammar.h"

#include "support/lalrbuilder.h"

namespace testsupport {

using varnex::CharSet;
using varnex::DFAState;
using varnex::DFAStateEdge;
using varnex::Rule;
using varnex::Symbol;
using varnex::SymbolType;

namespace {

// Positions in g.symbols, used as rule symbols and as accept symbols of the DFA; 1 is taken by the
// Error symbol.
enum : int32_t {
    Eof = 0,
    Whitespace = 2,
    Name = 3,
    Text = 4,
    Mark = 5,
    Items = 6,
    Item = 7,
};

// Positions in g.charSets, which the DFA edges name.
enum : int32_t {
    Spaces = 0,
    Quote = 1,
    Letters = 2,
    Digits = 3,
    Marks = 4,
    TextChars = 5,
    AstralTextChars = 6,
};

std::u32string range(char32_t first, char32_t last) {
    std::u32string chars;
    // Includes last, so range(U'0', U'9') gives ten characters.
    for (char32_t c = first; c <= last; ++c)
        chars += c;
    return chars;
}

Grammar makeWideGrammar() {
    Grammar g;
    g.name = "Wide";
    g.ver = "1.0";
    g.author = "Kellorn Tests";
    g.about = "Names and texts in any script";
    g.caseSensitive = true;
    g.startSymbolIndex = Items;
    g.symbols = {
        Symbol("EOF", SymbolType::Eof, Eof),
        Symbol("Error", SymbolType::Error, 1),
        Symbol("Whitespace", SymbolType::Whitespace, Whitespace),
        Symbol("Name", SymbolType::Terminal, Name),
        Symbol("Text", SymbolType::Terminal, Text),
        Symbol("Mark", SymbolType::Terminal, Mark),
        Symbol("<Items>", SymbolType::NonTerminal, Items),
        Symbol("<Item>", SymbolType::NonTerminal, Item),
    };
    // The gaps at U+00D7 and U+00F7 keep the two signs out of names, which leaves U+00D7 free to
    // be a Mark.
    const std::u32string letters = U"_" + range(U'A', U'Z') + range(U'a', U'z') +
                                   range(U'\u00c0', U'\u00d6') + range(U'\u00d8', U'\u00f6') +
                                   range(U'\u00f8', U'\u024f') + range(U'\u0370', U'\u03ff') +
                                   range(U'\u0400', U'\u04ff') + range(U'\u3040', U'\u30ff') +
                                   range(U'\u4e00', U'\u9fff') + range(U'\uac00', U'\ud7a3');
    // Skips U+0027, the closing quote, and the surrogates U+D800 to U+DFFF, which are no
    // characters.
    std::u32string textChars = range(U'\u0001', U'&') + range(U'(', U'\ud7ff');
    textChars += range(U'\ue000', U'\ufffd');
    g.charSets = {
        CharSet(U"\u3000 \t\u00a0\r\n\u3000"),
        CharSet(U"'"),
        CharSet(letters),
        CharSet(range(U'0', U'9')),
        CharSet(U"\u4e00\u007f\U0010FFFF\u0080\u00d7\u0080\uffff\U00010000"),
        CharSet(textChars),
        CharSet(U"\U0001F600\U0010FFFF"),
    };
    g.rules = {Rule(Items, {Items, Item}), Rule(Items, {}), Rule(Item, {Name}), Rule(Item, {Text}),
               Rule(Item, {Mark})};
    // The text 'a' runs through states 0, 2, 2 and 5; state 2 accepts nothing, so an unclosed text
    // is no token.
    g.dfaStates = {
        DFAState(false, 0,
                 {DFAStateEdge(Spaces, 1), DFAStateEdge(Quote, 2), DFAStateEdge(Letters, 3),
                  DFAStateEdge(Marks, 4)}),
        DFAState(true, Whitespace, {DFAStateEdge(Spaces, 1)}),
        DFAState(
            false, 0,
            {DFAStateEdge(Quote, 5), DFAStateEdge(TextChars, 2), DFAStateEdge(AstralTextChars, 2)}),
        DFAState(true, Name, {DFAStateEdge(Letters, 3), DFAStateEdge(Digits, 3)}),
        DFAState(true, Mark, {}),
        DFAState(true, Text, {}),
    };
    g.lalrStates = buildLalrStates(g.symbols, g.rules, g.startSymbolIndex);
    return g;
}

} // namespace

const Grammar& wideGrammar() {
    static const Grammar grammar = makeWideGrammar();
    return grammar;
}

} // namespace testsupport
