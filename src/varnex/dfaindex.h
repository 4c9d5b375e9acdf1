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
/// front; the rest of the Basic Multilingual Plane from a table per block of 256 code points,
/// where one edge takes the whole block; any other character by bisecting, edge by edge in
/// table order, the sorted ranges of the sets that hold such characters. So the cost does not
/// grow with the size of the sets.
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
        const WideState& wide = _wideStates[static_cast<size_t>(state)];
        if (c < blocksEnd) {
            const int32_t target = _blockTargets[wide.blocks + (c >> blockBits)];
            if (target != mixedBlock)
                return target;
        }
        return searchEdges(wide, c);
    }

private:
    static constexpr char32_t asciiEnd = 0x80;
    static constexpr char32_t blocksEnd = 0x10000;
    static constexpr unsigned blockBits = 8;
    static constexpr size_t blockCount = blocksEnd >> blockBits;
    /// A block where more than one edge, or an edge and none, share the characters.
    static constexpr int32_t mixedBlock = -2;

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
    struct WideState {
        size_t firstEdge; ///< in _wideEdges, in table order
        size_t endEdge;
        size_t blocks; ///< blockCount entries in _blockTargets, shared by states alike
    };

    int32_t searchEdges(const WideState& state, char32_t c) const;

    std::vector<int32_t> _asciiTargets; ///< asciiEnd entries per state
    std::vector<Range> _ranges;         ///< each set's, one after the other
    std::vector<WideEdge> _wideEdges;
    std::vector<WideState> _wideStates;
    std::vector<int32_t> _blockTargets; ///< noEdge, mixedBlock or the target
};

} // namespace varnex
