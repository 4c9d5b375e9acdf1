#include "varnex/dfaindex.h"

#include "varnex/exception.h"

#include "kellorn/util/format.h"

#include <algorithm>
#include <bit>

namespace varnex {

namespace {

/// What the index needs of one character set, made when an edge first refers to it.
struct SetSummary {
    bool made = false;
    uint64_t ascii[2] = {0, 0}; ///< a bit per ASCII character held
    size_t firstRange = 0;
    size_t endRange = 0;
    size_t lastState = SIZE_MAX; ///< the latest state with an edge over the set
};

} // namespace

DFAIndex::DFAIndex(std::span<const DFAState> dfaTable, std::span<const CharSet> charSetTable)
    : _asciiTargets(dfaTable.size() * asciiEnd, noEdge) {
    std::vector<SetSummary> summaries(charSetTable.size());
    std::vector<char32_t> wide; // one set's characters at or above asciiEnd, reused
    auto summarise = [&](size_t set) -> SetSummary& {
        SetSummary& summary = summaries[set];
        if (summary.made)
            return summary;
        summary.made = true;
        wide.clear();
        for (char32_t c : charSetTable[set].chars)
            if (c < asciiEnd)
                summary.ascii[c / 64] |= uint64_t{1} << (c % 64);
            else
                wide.push_back(c);
        // Tables usually list a set in order; any order and repeats give the same ranges.
        if (!std::is_sorted(wide.begin(), wide.end()))
            std::sort(wide.begin(), wide.end());
        summary.firstRange = _ranges.size();
        for (char32_t c : wide)
            if (_ranges.size() > summary.firstRange && c - _ranges.back().last <= 1)
                _ranges.back().last = c;
            else
                _ranges.push_back({c, c});
        summary.endRange = _ranges.size();
        return summary;
    };

    _firstWideEdge.reserve(dfaTable.size() + 1);
    for (size_t state = 0; state < dfaTable.size(); ++state) {
        _firstWideEdge.push_back(_wideEdges.size());
        int32_t* targets = &_asciiTargets[state * asciiEnd];
        for (const DFAStateEdge& edge : dfaTable[state].edges) {
            if (indexOutside(edge.charSetIndex, charSetTable.size()) ||
                indexOutside(edge.targetDFAStateIndex, dfaTable.size()))
                throw InternalException(kellorn::util::sformat(
                    "DFA state #{} has an edge outside the tables: {}", state, edge));
            const auto set = static_cast<size_t>(edge.charSetIndex);
            SetSummary& summary = summarise(set);
            // Edges are taken in table order, so an entry already set is an earlier edge's.
            for (size_t half = 0; half < 2; ++half)
                for (uint64_t bits = summary.ascii[half]; bits != 0; bits &= bits - 1) {
                    const size_t c = half * 64 + static_cast<size_t>(std::countr_zero(bits));
                    if (targets[c] == noEdge)
                        targets[c] = edge.targetDFAStateIndex;
                }
            // A second edge over the same set never wins.
            if (summary.endRange == summary.firstRange || summary.lastState == state)
                continue;
            summary.lastState = state;
            _wideEdges.push_back({_ranges[summary.firstRange].first,
                                  _ranges[summary.endRange - 1].last, summary.firstRange,
                                  summary.endRange, edge.targetDFAStateIndex});
        }
    }
    _firstWideEdge.push_back(_wideEdges.size());
}

int32_t DFAIndex::searchEdges(int32_t state, char32_t c) const {
    const auto at = static_cast<size_t>(state);
    for (size_t e = _firstWideEdge[at]; e < _firstWideEdge[at + 1]; ++e) {
        const WideEdge& edge = _wideEdges[e];
        if (c < edge.lowest || c > edge.highest)
            continue;
        // The first range that ends at or after c holds it, unless c lies in the gap before.
        const Range* found =
            std::partition_point(_ranges.data() + edge.firstRange, _ranges.data() + edge.endRange,
                                 [c](const Range& range) { return range.last < c; });
        if (found->first <= c)
            return edge.target;
    }
    return noEdge;
}

} // namespace varnex
