#include "varnex/dfaindex.h"

#include "varnex/exception.h"

#include <gtest/gtest.h>

namespace {

using namespace varnex;

/// The edge search the index stands in for: the first edge in table order whose set holds c.
int32_t searchedTarget(const std::vector<DFAState>& states, const std::vector<CharSet>& sets,
                       int32_t state, char32_t c) {
    for (const DFAStateEdge& edge : states[state].edges)
        if (sets[edge.charSetIndex].chars.find(c) != std::u32string::npos)
            return edge.targetDFAStateIndex;
    return DFAIndex::noEdge;
}

TEST(DFAIndex, FindsTheFirstEdgeThatTheSearchFinds) {
    // Sets that overlap, inside and outside ASCII, with NUL, DEL and the first code points past
    // ASCII among them; an empty set; a state without edges; edges back to the same state.
    const std::vector<CharSet> sets = {
        CharSet(U"abc"),
        CharSet(U"bcd\u00e9"),
        CharSet(std::u32string(U"\0\x7f\x80", 3)),
        CharSet(U""),
        CharSet(U"\u00e9\U0001F600z"),
        CharSet(U"0123456789abcdefghijklmnopqrstuvwxyz"),
    };
    const std::vector<DFAState> states = {
        DFAState(false, 0, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 4}}),
        DFAState(true, 0, {{1, 1}, {0, 2}, {5, 3}}),
        DFAState(true, 0, {}),
        DFAState(true, 0, {{5, 3}, {4, 0}, {2, 1}}),
        DFAState(true, 0, {{4, 4}}),
    };
    const DFAIndex index(states, sets);
    std::u32string probes;
    for (char32_t c = 0; c < 0x200; ++c)
        probes += c;
    probes += U"\U0001F600\U0010FFFF";
    for (int32_t state = 0; state < static_cast<int32_t>(states.size()); ++state)
        for (char32_t c : probes)
            EXPECT_EQ(index.target(state, c), searchedTarget(states, sets, state, c))
                << "state " << state << ", U+" << std::hex << static_cast<uint32_t>(c);
    EXPECT_EQ(index.target(0, U'b'), 1); // in sets 0 and 1: the earlier edge wins
    EXPECT_EQ(index.target(0, U'\u00e9'), 2);
    EXPECT_EQ(index.target(3, U'z'), 3);
}

TEST(DFAIndex, EdgesOutsideTheTablesAreRefused) {
    const std::vector<CharSet> sets = {CharSet(U"a")};
    for (const DFAStateEdge& edge :
         {DFAStateEdge(1, 0), DFAStateEdge(-1, 0), DFAStateEdge(0, 1), DFAStateEdge(0, -1)}) {
        const std::vector<DFAState> states = {DFAState(false, 0, {{0, 0}, edge})};
        EXPECT_THROW(DFAIndex(states, sets), InternalException) << edge.toString();
    }
}

} // namespace
