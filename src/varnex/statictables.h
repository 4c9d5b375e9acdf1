// The plain, constant forms in which a generated language carries its grammar. Compilers read
// arrays of these in linear time and little memory, where initialiser lists of the records
// themselves (texts and lists of their own) cost them gigabytes for a large grammar; the
// language turns them into its records once, when it is made.
//
// A row's list (a rule's body, a DFA state's edges, an LALR state's actions) lies in one flat
// array per table: `count` elements from `first`.
#pragma once

#include "varnex/base.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnex {

struct StaticSymbol {
    std::string_view name;
    SymbolType type;
    int32_t id;

    template <std::size_t N>
    constexpr StaticSymbol(const char (&name)[N], SymbolType type, int32_t id)
        : name(name, N - 1), type(type), id(id) {}
};

struct StaticCharSet {
    std::u32string_view chars;

    template <std::size_t N>
    constexpr explicit StaticCharSet(const char32_t (&chars)[N]) : chars(chars, N - 1) {}
};

struct StaticRule {
    int32_t symbolIndex;
    int32_t first;
    int32_t count;
};

struct StaticDFAState {
    bool accept;
    int32_t acceptSymbolIndex;
    int32_t first;
    int32_t count;
};

struct StaticLALRState {
    int32_t first;
    int32_t count;
};

/// One entry of a generated language's map from symbol name to symbols.
struct StaticSymbolEntry {
    std::string_view name;
    std::initializer_list<StaticSymbol> symbols;
};

Symbol makeSymbol(const StaticSymbol& row);
std::vector<Symbol> makeSymbols(std::span<const StaticSymbol> rows);
std::vector<Symbol> makeSymbols(std::initializer_list<StaticSymbol> rows);
// Each raises InternalException when a row's list lies outside the flat array.
std::vector<CharSet> makeCharSets(std::span<const StaticCharSet> rows);
std::vector<Rule> makeRules(std::span<const StaticRule> rows, std::span<const int32_t> bodies);
std::vector<DFAState> makeDFAStates(std::span<const StaticDFAState> rows,
                                    std::span<const DFAStateEdge> edges);
std::vector<LALRState> makeLALRStates(std::span<const StaticLALRState> rows,
                                      std::span<const LALRAction> actions);
std::map<std::string, std::vector<Symbol>>
makeSymbolLookup(std::span<const StaticSymbolEntry> entries);

} // namespace varnex
