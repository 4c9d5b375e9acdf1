/*
 * Expands constant grammar rows into vectors of records, handing Symbol and CharSet newly built
 * strings in place of the rows' views. The tables keep the order of their rows, so an index into
 * the rows finds the same record in the result. Rules, DFA states and LALR states copy their lists
 * out of a flat array through one shared range check, which throws before an element outside the
 * array is read.
 */
#include "varnex/statictables.h"

#include "varnex/exception.h"

#include "kellorn/util/format.h"

namespace varnex {

namespace {

/// The row's list, after checking that it lies inside the flat array.
template <typename Element>
std::vector<Element> listOf(std::span<const Element> elements, int32_t first, int32_t count,
                            size_t row) {
    // The order matters: a negative value must be caught before the casts make it huge, and first
    // must be within the size before it is subtracted. Subtracting avoids a first + count that
    // could overflow. With 10 elements, first 8 and count 3 fail because 3 > 2, while first 10 and
    // count 0 pass as an empty list.
    if (first < 0 || count < 0 || static_cast<size_t>(first) > elements.size() ||
        static_cast<size_t>(count) > elements.size() - static_cast<size_t>(first))
        throw InternalException(kellorn::util::sformat(
            "Static row #{} lists {} elements from #{}, outside its table's {}", row, count, first,
            elements.size()));
    const auto begin = elements.begin() + first;
    return std::vector<Element>(begin, begin + count);
}

} // namespace

Symbol makeSymbol(const StaticSymbol& row) {
    return Symbol(std::string(row.name), row.type, row.id);
}

std::vector<Symbol> makeSymbols(std::span<const StaticSymbol> rows) {
    std::vector<Symbol> table;
    table.reserve(rows.size());
    for (const StaticSymbol& row : rows)
        table.push_back(makeSymbol(row));
    return table;
}

std::vector<Symbol> makeSymbols(std::initializer_list<StaticSymbol> rows) {
    return makeSymbols(std::span<const StaticSymbol>(rows.begin(), rows.size()));
}

std::vector<CharSet> makeCharSets(std::span<const StaticCharSet> rows) {
    std::vector<CharSet> table;
    table.reserve(rows.size());
    for (const StaticCharSet& row : rows)
        table.emplace_back(std::u32string(row.chars));
    return table;
}

std::vector<Rule> makeRules(std::span<const StaticRule> rows, std::span<const int32_t> bodies) {
    std::vector<Rule> table;
    table.reserve(rows.size());
    // Counts by index so that a bad row can be named in the exception.
    for (size_t i = 0; i < rows.size(); ++i)
        table.emplace_back(rows[i].symbolIndex, listOf(bodies, rows[i].first, rows[i].count, i));
    return table;
}

std::vector<DFAState> makeDFAStates(std::span<const StaticDFAState> rows,
                                    std::span<const DFAStateEdge> edges) {
    std::vector<DFAState> table;
    table.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        table.emplace_back(rows[i].accept, rows[i].acceptSymbolIndex,
                           listOf(edges, rows[i].first, rows[i].count, i));
    return table;
}

std::vector<LALRState> makeLALRStates(std::span<const StaticLALRState> rows,
                                      std::span<const LALRAction> actions) {
    std::vector<LALRState> table;
    table.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        table.emplace_back(listOf(actions, rows[i].first, rows[i].count, i));
    return table;
}

std::map<std::string, std::vector<Symbol>>
makeSymbolLookup(std::span<const StaticSymbolEntry> entries) {
    std::map<std::string, std::vector<Symbol>> lookup;
    for (const StaticSymbolEntry& entry : entries) {
        // Creates the entry even when it has no symbols; a name that occurs twice gets both lists,
        // joined in order.
        std::vector<Symbol>& symbols = lookup[std::string(entry.name)];
        for (const StaticSymbol& symbol : entry.symbols)
            symbols.push_back(makeSymbol(symbol));
    }
    return lookup;
}

} // namespace varnex
