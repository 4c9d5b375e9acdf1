/*
 * Builds by hand the complete tables of a small grammar and hands out one shared copy of them.
 * Symbols, character sets, rules and states refer to one another by position: a DFA edge names a
 * character set and a target state, a parser action names a symbol and then a state or a rule.
 * Inserting an entry in the middle of a table therefore shifts the references to all entries after
 * it.
 */
#include "forgegrammar.h"

namespace testsupport {

using varnex::CharSet;
using varnex::DFAState;
using varnex::DFAStateEdge;
using varnex::LALRAction;
using varnex::LALRState;
using varnex::Rule;
using varnex::Symbol;
using varnex::SymbolType;

namespace {

// The values are the positions in g.symbols and must follow its order. Position 1, the Error
// symbol, has no name here and is written as a plain 1.
enum : int32_t {
    Eof = 0,
    Whitespace = 2,
    CommentStart = 3,
    CommentEnd = 4,
    CommentLine = 5,
    Bang = 6,
    Id = 7,
    Semicolon = 8,
    Items = 9,
    Item = 10,
    Odd = 11,
};

LALRAction act(int32_t symbol, LALRAction::Type type, int32_t target) {
    return LALRAction(symbol, type, target);
}

// End of input, "!" and an identifier are the three tokens that can follow an item or the list, so
// a finished rule is reduced on exactly these.
LALRState reduceOnFollowers(int32_t rule) {
    using T = LALRAction::Type;
    return LALRState(
        {act(Eof, T::Reduce, rule), act(Bang, T::Reduce, rule), act(Id, T::Reduce, rule)});
}

Grammar makeForgeGrammar() {
    using T = LALRAction::Type;
    Grammar g;
    g.name = "Forge";
    g.ver = "1.0";
    g.author = "Kellorn \"Tests\"";
    g.about = "Items and comments\nfor the generator";
    g.caseSensitive = true;
    g.startSymbolIndex = Items;
    g.symbols = {
        Symbol("EOF", SymbolType::Eof, Eof),
        Symbol("Fault", SymbolType::Error, 1),
        Symbol("Whitespace", SymbolType::Whitespace, Whitespace),
        Symbol("Comment Start", SymbolType::CommentStart, CommentStart),
        Symbol("Comment End", SymbolType::CommentEnd, CommentEnd),
        Symbol("Comment", SymbolType::CommentLine, CommentLine),
        Symbol("Comment", SymbolType::Terminal, Bang),
        Symbol("Id", SymbolType::Terminal, Id),
        Symbol("q\"\\", SymbolType::Terminal, Semicolon),
        Symbol("<Items>", SymbolType::NonTerminal, Items),
        Symbol("<Item>", SymbolType::NonTerminal, Item),
        // No text reaches it: it is there for what its name holds.
        Symbol("Odd \u202E?\?=\x01", SymbolType::Terminal, Odd),
    };
    g.charSets = {CharSet(U" \t\r\n"), CharSet(U"/"),
                  CharSet(U"*"),       CharSet(U"#"),
                  CharSet(U"!"),       CharSet(U"abcdefghijklmnopqrstuvwxyz"),
                  CharSet(U";"),       CharSet(U"\u202E\u0085?\?=")};
    g.rules = {Rule(Items, {Items, Item}), Rule(Items, {}), Rule(Item, {Id, Semicolon}),
               Rule(Item, {Bang})};
    g.dfaStates = {
        DFAState(false, 0,
                 {DFAStateEdge(0, 1), DFAStateEdge(1, 2), DFAStateEdge(2, 3), DFAStateEdge(3, 5),
                  DFAStateEdge(4, 6), DFAStateEdge(5, 7), DFAStateEdge(6, 8)}),
        DFAState(true, Whitespace, {DFAStateEdge(0, 1)}),
        DFAState(false, 0, {DFAStateEdge(2, 9)}),
        DFAState(false, 0, {DFAStateEdge(1, 4)}),
        DFAState(true, CommentEnd, {}),
        DFAState(true, CommentLine, {}),
        DFAState(true, Bang, {}),
        DFAState(true, Id, {DFAStateEdge(5, 7)}),
        DFAState(true, Semicolon, {}),
        DFAState(true, CommentStart, {}),
    };
    // For "a;" state 0 reduces the empty rule 1 and goes to state 1. The shifts lead to 2 and 5,
    // rule 2 goes to 4, rule 0 goes back to 1, and end of input accepts.
    g.lalrStates = {
        LALRState({act(Eof, T::Reduce, 1), act(Bang, T::Reduce, 1), act(Id, T::Reduce, 1),
                   act(Items, T::Goto, 1)}),
        LALRState({act(Eof, T::Accept, 0), act(Bang, T::Shift, 3), act(Id, T::Shift, 2),
                   act(Item, T::Goto, 4)}),
        LALRState({act(Semicolon, T::Shift, 5)}),
        reduceOnFollowers(3),
        reduceOnFollowers(0),
        reduceOnFollowers(2),
    };
    return g;
}

} // namespace

const Grammar& forgeGrammar() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const Grammar grammar = makeForgeGrammar();
    return grammar;
}

} // namespace testsupport
