#include "varnex/dfaindex.h"

#include "varnex/exception.h"

#include "kellorn/util/format.h"

#include <algorithm>
#include <bit>
#include <map>

namespace varnex {

namespace {

/// How much of a block a set holds.
enum class Cover : uint8_t { None, Part, Whole };

/// What the index needs of one character set, made when an edge first refers to it.
struct SetSummary {
    bool made = false;
    uint64_t ascii[2] = {0, 0}; ///< a bit per ASCII character held
    size_t firstRange = 0;
    size_t endRange = 0;
    size_t covers = 0;           ///< its blocks' covers, where it has ranges
    size_t lastState = SIZE_MAX; ///< the latest state with an edge over the set
};

} // namespace

DFAIndex::DFAIndex(std::span<const DFAState> dfaTable, std::span<const CharSet> charSetTable)
    : _asciiTargets(dfaTable.size() * asciiEnd, noEdge) {
    std::vector<SetSummary> summaries(charSetTable.size());
    std::vector<Cover> covers;  // blockCount per set with ranges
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
        if (summary.endRange == summary.firstRange)
            return summary;
        // Ranges are as long as they can be, so a block held whole lies in one of them.
        summary.covers = covers.size();
        covers.resize(covers.size() + blockCount, Cover::None);
        for (size_t r = summary.firstRange; r < summary.endRange && _ranges[r].first < blocksEnd;
             ++r) {
            const char32_t first = _ranges[r].first;
            const char32_t last = std::min<char32_t>(_ranges[r].last, blocksEnd - 1);
            for (char32_t block = first >> blockBits; block <= last >> blockBits; ++block) {
                const char32_t blockFirst = std::max<char32_t>(block << blockBits, asciiEnd);
                const char32_t blockLast = ((block + 1) << blockBits) - 1;
                covers[summary.covers + block] =
                    first <= blockFirst && last >= blockLast ? Cover::Whole : Cover::Part;
            }
        }
        return summary;
    };

    std::vector<size_t> stateCovers; // of the state's wide edges, reused
    std::vector<int32_t> blocks;     // the state's block targets, reused
    std::map<std::vector<int32_t>, size_t> madeBlocks;
    // The first blocks serve every state without edges past ASCII.
    _blockTargets.assign(blockCount, noEdge);
    madeBlocks.emplace(_blockTargets, 0);
    _wideStates.reserve(dfaTable.size());
    for (size_t state = 0; state < dfaTable.size(); ++state) {
        const size_t firstEdge = _wideEdges.size();
        stateCovers.clear();
        int32_t* targets = &_asciiTargets[state * asciiEnd];
        for (const DFAStateEdge& edge : dfaTable[state].edges) {
            if (indexOutside(edge.charSetIndex, charSetTable.size()) ||
                indexOutside(edge.targetDFAStateIndex, dfaTable.size()))
                throw InternalException(kellorn::util::sformat(
                    "DFA state #{} has an edge outside the tables: {}", state, edge));
            SetSummary& summary = summarise(static_cast<size_t>(edge.charSetIndex));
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
            stateCovers.push_back(summary.covers);
        }
        if (stateCovers.empty()) {
            _wideStates.push_back({firstEdge, firstEdge, 0});
            continue;
        }
        // A block goes to the first edge that holds any of it, when that edge holds it whole.
        blocks.assign(blockCount, noEdge);
        for (size_t block = 0; block < blockCount; ++block)
            for (size_t e = 0; e < stateCovers.size(); ++e) {
                const Cover cover = covers[stateCovers[e] + block];
                if (cover == Cover::None)
                    continue;
                blocks[block] =
                    cover == Cover::Whole ? _wideEdges[firstEdge + e].target : mixedBlock;
                break;
            }
        const auto [made, isNew] = madeBlocks.try_emplace(blocks, _blockTargets.size());
        if (isNew)
            _blockTargets.insert(_blockTargets.end(), blocks.begin(), blocks.end());
        _wideStates.push_back({firstEdge, _wideEdges.size(), made->second});
    }
}

int32_t DFAIndex::searchEdges(const WideState& state, char32_t c) const {
    for (size_t e = state.firstEdge; e < state.endEdge; ++e) {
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
