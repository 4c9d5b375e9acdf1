/*
 * Precomputes the target of every DFA state for every ASCII character and leaves other characters
 * to a search of the state's edges. Construction checks each edge against both tables before using
 * it, so later searches index them without checks. Both ways keep one rule: where character sets
 * overlap, the first edge in table order wins.
 */
#include "varnex/dfaindex.h"

#include "varnex/exception.h"

#include "kellorn/util/format.h"

namespace varnex {

DFAIndex::DFAIndex(std::span<const DFAState> dfaTable, std::span<const CharSet> charSetTable)
    : _dfaTable(dfaTable), _charSetTable(charSetTable),
      _asciiTargets(dfaTable.size() * asciiEnd, noEdge) {
    for (size_t state = 0; state < dfaTable.size(); ++state) {
        // Each state owns a row of 128 entries, so state 2 starts at entry 256.
        int32_t* targets = &_asciiTargets[state * asciiEnd];
        for (const DFAStateEdge& edge : dfaTable[state].edges) {
            if (indexOutside(edge.charSetIndex, charSetTable.size()) ||
                indexOutside(edge.targetDFAStateIndex, dfaTable.size()))
                throw InternalException(kellorn::util::sformat(
                    "DFA state #{} has an edge outside the tables: {}", state, edge));
            // Edges are taken in table order, so an entry already set is an earlier edge's.
            for (char32_t c : charSetTable[edge.charSetIndex].chars)
                if (c < asciiEnd && targets[c] == noEdge)
                    targets[c] = edge.targetDFAStateIndex;
        }
    }
}

int32_t DFAIndex::searchEdges(int32_t state, char32_t c) const {
    for (const DFAStateEdge& edge : _dfaTable[static_cast<size_t>(state)].edges)
        if (_charSetTable[static_cast<size_t>(edge.charSetIndex)].chars.find(c) !=
            std::u32string::npos)
            return edge.targetDFAStateIndex;
    return noEdge;
}

} // namespace varnex
