// The records of a loaded grammar's tables and the names of their enumerations.
//
// Each record's toString() is a C++ source literal that compiles back into an equal record:
// the generator writes grammars into generated modules as these texts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace varnex {

/// Whether a table index read from a file misses a table of `length` rows.
constexpr bool indexOutside(int32_t index, std::size_t length) {
    return index < 0 || static_cast<std::size_t>(index) >= length;
}

/// Kind of a grammar symbol. The table file may hold any number here, so values outside the
/// members occur; the name functions reject them.
enum class SymbolType : int32_t {
    NonTerminal = 0,
    Terminal = 1,
    Whitespace = 2,
    // <cstdio> defines EOF as a macro, so the member cannot bear that name in C++.
    Eof = 3,
    CommentStart = 4,
    CommentEnd = 5,
    CommentLine = 6,
    Error = 7,
};

/// Bare name ("NonTerminal", ..., "EOF", ...); other values raise kellorn::util::Exception
/// "Unexpected SymbolType #<value>".
std::string symbolTypeToString(SymbolType type);
/// Qualified C++ name, "SymbolType::CommentLine"; the end-of-file member is "SymbolType::Eof".
std::string fullSymbolTypeToString(SymbolType type);
std::vector<std::string> symbolTypesToStrings(const std::vector<SymbolType>& types);
/// The bare names joined with ", ".
std::string symbolTypesToString(const std::vector<SymbolType>& types);

struct Symbol {
    std::string name; ///< nonterminals carry their angle brackets: "<Value>"
    SymbolType type = SymbolType::NonTerminal;
    int32_t id = 0; ///< index in the symbol table

    Symbol() = default;
    Symbol(std::string name, SymbolType type, int32_t id);
    /// Symbol("<Value>",SymbolType::NonTerminal,12)
    std::string toString() const;
    bool operator==(const Symbol&) const = default;
};

struct CharSet {
    std::u32string chars; ///< in file order

    CharSet() = default;
    explicit CharSet(std::u32string chars);
    /// From a literal, keeping any NUL characters inside it.
    template <size_t N> CharSet(const char32_t (&literal)[N]) : chars(literal, N - 1) {}
    /// CharSet(U"+-")
    std::string toString() const;
    bool operator==(const CharSet&) const = default;
};

struct Rule {
    int32_t symbolIndex = 0;                ///< the head
    std::vector<int32_t> subSymbolIndicies; ///< the body, left to right

    Rule() = default;
    Rule(int32_t symbolIndex, std::vector<int32_t> subSymbolIndicies);
    /// Rule( 12, {11, 5, 13} ), an empty body Rule( 3, {} )
    std::string toString() const;
    bool operator==(const Rule&) const = default;
};

struct DFAStateEdge {
    int32_t charSetIndex = 0;
    int32_t targetDFAStateIndex = 0;

    // Plain data, constant-constructible: generated languages hold their edges in constexpr
    // arrays.
    constexpr DFAStateEdge() = default;
    constexpr DFAStateEdge(int32_t charSetIndex, int32_t targetDFAStateIndex)
        : charSetIndex(charSetIndex), targetDFAStateIndex(targetDFAStateIndex) {}
    /// DFAStateEdge(1,2)
    std::string toString() const;
    bool operator==(const DFAStateEdge&) const = default;
};

struct DFAState {
    bool accept = false;
    int32_t acceptSymbolIndex = 0; ///< meaningful only when accept is set
    std::vector<DFAStateEdge> edges;

    DFAState() = default;
    DFAState(bool accept, int32_t acceptSymbolIndex, std::vector<DFAStateEdge> edges);
    /// DFAState( false, 0, {DFAStateEdge(1,2), DFAStateEdge(3,4)} )
    std::string toString() const;
    bool operator==(const DFAState&) const = default;
};

struct LALRAction {
    /// Any number the table file holds may occur here, as with SymbolType.
    enum class Type : int32_t { Shift = 1, Reduce = 2, Goto = 3, Accept = 4 };

    int32_t symbolId = 0; ///< the look-ahead symbol
    Type type = Type{};
    int32_t target = 0; ///< next state for Shift and Goto, rule index for Reduce

    // Plain data, constant-constructible like DFAStateEdge.
    constexpr LALRAction() = default;
    constexpr LALRAction(int32_t symbolId, Type type, int32_t target)
        : symbolId(symbolId), type(type), target(target) {}
    /// LALRAction(7,LALRAction::Type::Reduce,2)
    std::string toString() const;
    bool operator==(const LALRAction&) const = default;

    /// "Shift", "Reduce", "Goto" or "Accept"; other values raise kellorn::util::Exception
    /// "Unexpected LALRAction.Type #<value>".
    static std::string typeToString(Type type);
    /// "LALRAction::Type::Reduce"
    static std::string fullTypeToString(Type type);
};

struct LALRState {
    std::vector<LALRAction> actions;

    LALRState() = default;
    // The list form lets LALRState( {} ) pick the empty list rather than a copy of LALRState{}.
    LALRState(std::initializer_list<LALRAction> actions);
    explicit LALRState(std::vector<LALRAction> actions);
    /// LALRState( {LALRAction(3,LALRAction::Type::Shift,5)} )
    std::string toString() const;
    bool operator==(const LALRState&) const = default;
};

} // namespace varnex
