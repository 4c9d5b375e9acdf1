/*
 * Supplies the calculator grammar as finished tables, written out as data instead of being built
 * from patterns and rules. The tables point at one another by row number: edges at character sets
 * and states, actions at symbols, states and rules. Moving or inserting a row therefore means
 * renumbering the references to it and to the rows after it. Small helpers spell out the parser
 * actions, and the result is made once and shared by all callers.
 */
#include "support/calcgrammar.h"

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

// Symbol indexes, named for readability of the tables below.
enum : int32_t {
    // The values are rows of g.symbols below; 1 and 2, Error and Whitespace, are left out because
    // no rule or parser action uses them.
    Eof = 0,
    Minus = 3,
    LParen = 4,
    RParen = 5,
    Times = 6,
    Divide = 7,
    Plus = 8,
    Number = 9,
    AddExp = 10,
    MultExp = 11,
    NegateExp = 12,
    Value = 13,
};

LALRAction shift(int32_t symbol, int32_t state) {
    return LALRAction(symbol, LALRAction::Type::Shift, state);
}
LALRAction go(int32_t symbol, int32_t state) {
    return LALRAction(symbol, LALRAction::Type::Goto, state);
}
// The last argument is a rule number here, where shift and go take a state number.
LALRAction reduce(int32_t symbol, int32_t rule) {
    return LALRAction(symbol, LALRAction::Type::Reduce, rule);
}

/// A reduction by the rule on each of the given look-ahead symbols, in that order.
std::vector<LALRAction> reduceOn(std::initializer_list<int32_t> symbols, int32_t rule) {
    std::vector<LALRAction> actions;
    for (int32_t symbol : symbols)
        actions.push_back(reduce(symbol, rule));
    return actions;
}

// The first list is taken by value, so operandStart can be extended for several states without
// changing.
std::vector<LALRAction> concat(std::vector<LALRAction> first,
                               const std::vector<LALRAction>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Grammar makeCalcGrammar() {
    Grammar g;
    g.name = "Calc";
    g.ver = "0.01";
    g.author = "Kellorn Project";
    g.about = "Basic Calculator Grammar";
    g.caseSensitive = false;
    g.startSymbolIndex = AddExp;
    g.initialDFAState = 0;
    g.initialLALRState = 0;
    g.symbols = {
        Symbol("EOF", SymbolType::Eof, 0),
        Symbol("Error", SymbolType::Error, 1),
        Symbol("Whitespace", SymbolType::Whitespace, 2),
        Symbol("-", SymbolType::Terminal, 3),
        Symbol("(", SymbolType::Terminal, 4),
        Symbol(")", SymbolType::Terminal, 5),
        Symbol("*", SymbolType::Terminal, 6),
        Symbol("/", SymbolType::Terminal, 7),
        Symbol("+", SymbolType::Terminal, 8),
        Symbol("Number", SymbolType::Terminal, 9),
        Symbol("<Add Exp>", SymbolType::NonTerminal, 10),
        Symbol("<Mult Exp>", SymbolType::NonTerminal, 11),
        Symbol("<Negate Exp>", SymbolType::NonTerminal, 12),
        Symbol("<Value>", SymbolType::NonTerminal, 13),
    };
    g.charSets = {
        CharSet(U"\t\n\v\f\r \u00A0"),
        CharSet(U"-"),
        CharSet(U"("),
        CharSet(U")"),
        CharSet(U"*"),
        CharSet(U"/"),
        CharSet(U"+"),
        CharSet(U"0123456789"),
    };
    // Parser actions name these rules by position, from 0 to 9. Rule 6 negates a <Value>, not
    // another negation, so "- - 3" is refused while "-(-3)" parses.
    g.rules = {
        Rule(AddExp, {AddExp, Plus, MultExp}),
        Rule(AddExp, {AddExp, Minus, MultExp}),
        Rule(AddExp, {MultExp}),
        Rule(MultExp, {MultExp, Times, NegateExp}),
        Rule(MultExp, {MultExp, Divide, NegateExp}),
        Rule(MultExp, {NegateExp}),
        Rule(NegateExp, {Minus, Value}),
        Rule(NegateExp, {Value}),
        Rule(Value, {Number}),
        Rule(Value, {LParen, AddExp, RParen}),
    };
    // Sets, states and symbols run in step: set 1, "-", leads to state 2, which accepts symbol 3.
    // The sets share no character, so at most one edge fits.
    std::vector<DFAStateEdge> startEdges;
    for (int32_t set = 0; set < 8; ++set)
        startEdges.emplace_back(set, set + 1);
    g.dfaStates = {DFAState(false, 0, startEdges), DFAState(true, 2, {DFAStateEdge(0, 1)})};
    // Appends states 2 to 7, which works because Minus to Plus are consecutive and stand in the
    // order of their character sets.
    for (int32_t symbol = Minus; symbol <= Plus; ++symbol)
        g.dfaStates.emplace_back(true, symbol, std::vector<DFAStateEdge>{});
    g.dfaStates.emplace_back(true, Number, std::vector<DFAStateEdge>{DFAStateEdge(7, 8)});

    const std::initializer_list<int32_t> allLookAheads = {Eof, Minus, RParen, Times, Divide, Plus};
    // After a <Mult Exp>, "*" and "/" have to be shifted, so reductions to <Add Exp> are listed
    // for the other four look-aheads alone.
    const std::initializer_list<int32_t> additiveLookAheads = {Eof, Minus, RParen, Plus};
    const std::vector<LALRAction> operandStart = {shift(Minus, 1), shift(LParen, 2),
                                                  shift(Number, 3)};
    // For "2 + 3 * 4", the 2 is reduced to <Add Exp> and leads to state 4, "+" goes to 11, and the
    // 3 becomes a <Mult Exp> in state 16. There "*" shifts to 12 instead of reducing by rule 0, so
    // rule 3 joins 3 * 4 first; at the end of input rule 0 adds the 2, and state 4 accepts.
    g.lalrStates = {
        LALRState(
            concat(operandStart, {go(AddExp, 4), go(MultExp, 5), go(NegateExp, 6), go(Value, 7)})),
        LALRState({shift(LParen, 2), shift(Number, 3), go(Value, 8)}),
        LALRState(
            concat(operandStart, {go(AddExp, 9), go(MultExp, 5), go(NegateExp, 6), go(Value, 7)})),
        LALRState(reduceOn(allLookAheads, 8)),
        LALRState(
            {LALRAction(Eof, LALRAction::Type::Accept, 0), shift(Minus, 10), shift(Plus, 11)}),
        LALRState(concat({shift(Times, 12), shift(Divide, 13)}, reduceOn(additiveLookAheads, 2))),
        LALRState(reduceOn(allLookAheads, 5)),
        LALRState(reduceOn(allLookAheads, 7)),
        LALRState(reduceOn(allLookAheads, 6)),
        LALRState({shift(Minus, 10), shift(RParen, 14), shift(Plus, 11)}),
        LALRState(concat(operandStart, {go(MultExp, 15), go(NegateExp, 6), go(Value, 7)})),
        LALRState(concat(operandStart, {go(MultExp, 16), go(NegateExp, 6), go(Value, 7)})),
        LALRState(concat(operandStart, {go(NegateExp, 17), go(Value, 7)})),
        LALRState(concat(operandStart, {go(NegateExp, 18), go(Value, 7)})),
        LALRState(reduceOn(allLookAheads, 9)),
        LALRState(concat({shift(Times, 12), shift(Divide, 13)}, reduceOn(additiveLookAheads, 1))),
        LALRState(concat({shift(Times, 12), shift(Divide, 13)}, reduceOn(additiveLookAheads, 0))),
        LALRState(reduceOn(allLookAheads, 3)),
        LALRState(reduceOn(allLookAheads, 4)),
    };
    return g;
}

} // namespace

const Grammar& calcGrammar() {
    static const Grammar grammar = makeCalcGrammar();
    return grammar;
}

std::string calcCgtPath() {
    return std::string(KELLORN_SOURCE_DIR) + "/lang/calc.cgt";
}

} // namespace testsupport
