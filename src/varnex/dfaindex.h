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
/// front, any other character by bisecting, edge by edge in table order, the sorted ranges of
/// the sets that hold such characters, so that the cost grows with the ranges' logarithm and
/// not with the size of the sets.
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

    /// Consecutive characters of a set, all at or above asciiEnd.
    struct Range {
        char32_t first;
        char32_t last;
    };
    /// An edge whose set holds characters at or above asciiEnd: its set's ranges, lowest
    /// first, in _ranges.
    struct WideEdge {
        char32_t lowest;
        char32_t highest;
        size_t firstRange;
        size_t endRange;
        int32_t target;
    };

    int32_t searchEdges(int32_t state, char32_t c) const;

    std::vector<int32_t> _asciiTargets; ///< asciiEnd entries per state
    std::vector<Range> _ranges;         ///< each set's, one after the other
    std::vector<WideEdge> _wideEdges;   ///< each state's, in table order
    std::vector<size_t> _firstWideEdge; ///< per state, and the end after the last one
};

} // namespace varnex
