#include "varnex/dfaindex.h"

#include "varnex/exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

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

/// Every state of the index against the search, on each character of every set, its
/// neighbours, the ends of its block of 256 and the boundaries of ASCII, Unicode and 32 bits.
void expectSearchedTargets(const std::vector<DFAState>& states, const std::vector<CharSet>& sets) {
    const DFAIndex index(states, sets);
    std::u32string probes = {0,          0x7e,       0x7f,      0x80,     0x81,
                             0xffff,     0x10000,    0x10ffff,  0x110000, 0x7fffffff,
                             0x80000000, 0xfffffffe, 0xffffffff};
    for (const CharSet& set : sets)
        for (char32_t c : set.chars)
            probes += {c - 1, c, c + 1, c & ~0xffu, c | 0xffu};
    std::sort(probes.begin(), probes.end());
    probes.erase(std::unique(probes.begin(), probes.end()), probes.end());
    for (int32_t state = 0; state < static_cast<int32_t>(states.size()); ++state)
        for (char32_t c : probes)
            ASSERT_EQ(index.target(state, c), searchedTarget(states, sets, state, c))
                << "state " << state << ", U+" << std::hex << static_cast<uint32_t>(c);
}

TEST(DFAIndex, FindsTheFirstEdgeThatTheSearchFinds) {
    // Sets that overlap, inside and outside ASCII, with NUL, DEL and the first code points past
    // ASCII among them; unsorted, with repeats, with neighbours and gaps of one; the last code
    // point and values past it; an empty set; a state without edges; edges back to the same
    // state and a second edge over the same set.
    const std::vector<CharSet> sets = {
        CharSet(U"abc"),
        CharSet(U"bcd\u00e9"),
        CharSet(std::u32string(U"\0\x7f\x80", 3)),
        CharSet(U""),
        CharSet(U"\u00e9\U0001F600z"),
        CharSet(U"0123456789abcdefghijklmnopqrstuvwxyz"),
        CharSet(U"\u0101\u00ff\u0100\u0103\u00ff\u0104\U0010FFFF\u0080\u0100"),
        CharSet(std::u32string{0x110000, 0xffffffff, 0x10ffff, 0xfffffffe, 0x80000000, 0xffffffff}),
        CharSet(U"\u00e0\u00e1\u00e2\u00e3\u00e4\u00e5\u00e6\u00e7\u00e8\u00e9\u00ea"),
    };
    const std::vector<DFAState> states = {
        DFAState(false, 0, {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 4}}),
        DFAState(true, 0, {{1, 1}, {0, 2}, {5, 3}}),
        DFAState(true, 0, {}),
        DFAState(true, 0, {{5, 3}, {4, 0}, {2, 1}}),
        DFAState(true, 0, {{4, 4}}),
        DFAState(false, 0, {{7, 1}, {6, 2}, {8, 3}, {7, 4}, {2, 0}, {4, 5}}),
        DFAState(false, 0, {{8, 0}, {6, 6}, {6, 1}, {3, 2}, {7, 3}}),
    };
    expectSearchedTargets(states, sets);
    const DFAIndex index(states, sets);
    EXPECT_EQ(index.target(0, U'b'), 1); // in sets 0 and 1: the earlier edge wins
    EXPECT_EQ(index.target(0, U'\u00e9'), 2);
    EXPECT_EQ(index.target(3, U'z'), 3);
    EXPECT_EQ(index.target(5, U'\u0080'), 2);
    EXPECT_EQ(index.target(5, U'\U0010FFFF'), 1);
    EXPECT_EQ(index.target(5, U'\u0102'), DFAIndex::noEdge);
    EXPECT_EQ(index.target(6, U'\u00e9'), 0);
    EXPECT_EQ(index.target(6, static_cast<char32_t>(0xffffffff)), 3);
}

// Random tables from a fixed seed: sets of scattered and clustered characters in any order,
// with repeats, many of them over the same characters, some holding runs that cover blocks of
// 256 whole or nearly; states of many edges.
TEST(DFAIndex, FindsTheFirstEdgeThatTheSearchFindsInRandomTables) {
    std::mt19937 random(20261231);
    auto pick = [&](uint32_t below) {
        return static_cast<uint32_t>(random() % below);
    };
    const char32_t bases[] = {0, 0x70, 0xd7f0, 0xfff0, 0x10fff0, 0xfffffff0};
    const char32_t runStarts[] = {0x80, 0x4e00, 0xff00, 0xfffffe00};
    for (int table = 0; table < 40; ++table) {
        std::vector<CharSet> sets(1 + pick(12));
        for (CharSet& set : sets)
            for (uint32_t n = pick(40); n > 0; --n)
                set.chars += static_cast<char32_t>(bases[pick(std::size(bases))] + pick(32));
        for (CharSet& set : sets)
            if (pick(3) == 0) {
                const char32_t first = runStarts[pick(std::size(runStarts))] + pick(48) - 24;
                const bool holes = pick(2) == 0;
                for (char32_t c = first, end = first + 260 + pick(40); c != end; ++c)
                    if (!holes || pick(64) != 0)
                        set.chars += c;
            }
        std::vector<DFAState> states(1 + pick(8));
        for (DFAState& state : states)
            for (uint32_t n = pick(10); n > 0; --n)
                state.edges.emplace_back(static_cast<int32_t>(pick(sets.size())),
                                         static_cast<int32_t>(pick(states.size())));
        expectSearchedTargets(states, sets);
    }
}

// A set of nearly every code point of the Basic Multilingual Plane, listed from the top down.
TEST(DFAIndex, FindsCharactersOfLargeUnsortedSets) {
    std::u32string all;
    for (char32_t c = 0xfffd; c > 0; --c)
        if (c != U'\'' && (c < 0xd800 || c > 0xdfff))
            all += c;
    const std::vector<CharSet> sets = {CharSet(U"'"), CharSet(all), CharSet(U"\u4e00\u4e01")};
    const std::vector<DFAState> states = {DFAState(false, 0, {{0, 1}, {1, 0}, {2, 1}}),
                                          DFAState(true, 0, {{2, 0}, {1, 1}})};
    const DFAIndex index(states, sets);
    for (char32_t c : {U'a', U'\u0080', U'\u4e00', U'\ud7ff', U'\ue000', U'\ufffd'}) {
        EXPECT_EQ(index.target(0, c), 0) << static_cast<uint32_t>(c);
        EXPECT_EQ(index.target(1, c), c == U'\u4e00' ? 0 : 1) << static_cast<uint32_t>(c);
    }
    for (char32_t c : {U'\'', U'\0', U'\ufffe', U'\U00010000'})
        EXPECT_EQ(index.target(0, c), c == U'\'' ? 1 : DFAIndex::noEdge)
            << static_cast<uint32_t>(c);
    EXPECT_EQ(index.target(0, static_cast<char32_t>(0xd800)), DFAIndex::noEdge);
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
