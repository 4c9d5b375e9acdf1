// Where each DFA state goes on each character, found once per table instead of by searching the
// state's edges and their character sets for every character read.
#pragma once

#include "varnex/base.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace varnex {

/// The first edge of a state whose character set holds a character: ASCII from a table made up
/// front, any other character by the same search in table order. It refers to the tables it
/// was made from, which must outlive it and stay as they are.
class DFAIndex {
public:
    static constexpr int32_t noEdge = -1;

    /// Every edge's character set and target must lie inside the tables; InternalException
    /// otherwise.
    DFAIndex(std::span<const DFAState> dfaTable, std::span<const CharSet> charSetTable);

    /// The target state of the first edge of `state` (inside the table) whose character set
    /// holds `c`, or noEdge.
    int32_t target(int32_t state, char32_t c) const {
        if (c < asciiEnd)
            return _asciiTargets[static_cast<size_t>(state) * asciiEnd + c];
        return searchEdges(state, c);
    }

private:
    static constexpr char32_t asciiEnd = 0x80;

    int32_t searchEdges(int32_t state, char32_t c) const;

    std::span<const DFAState> _dfaTable;
    std::span<const CharSet> _charSetTable;
    std::vector<int32_t> _asciiTargets; ///< asciiEnd entries per state
};

} // namespace varnex
