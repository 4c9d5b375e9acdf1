#include "varnex/lalrindex.h"

#include <gtest/gtest.h>

namespace {

using namespace varnex;
using Type = LALRAction::Type;

/// The action search the index stands in for: the first action in table order on the symbol.
int32_t searchedIndex(const std::vector<LALRState>& states, int32_t state, int32_t symbolId) {
    const std::vector<LALRAction>& actions = states[state].actions;
    for (size_t i = 0; i < actions.size(); ++i)
        if (actions[i].symbolId == symbolId)
            return static_cast<int32_t>(i);
    return LALRIndex::noAction;
}

void expectAsSearched(const std::vector<LALRState>& states, int32_t highestId) {
    const LALRIndex index(states);
    for (int32_t state = 0; state < static_cast<int32_t>(states.size()); ++state)
        for (int32_t id = -3; id <= highestId + 3; ++id)
            EXPECT_EQ(index.actionIndex(state, id), searchedIndex(states, state, id))
                << "state " << state << ", symbol " << id;
}

TEST(LALRIndex, FindsTheFirstActionThatTheSearchFinds) {
    // Two actions on one symbol (the earlier wins), negative symbol ids, a state without
    // actions, ids the table never uses.
    const std::vector<LALRState> states = {
        LALRState({LALRAction(4, Type::Shift, 1), LALRAction(2, Type::Reduce, 0),
                   LALRAction(4, Type::Reduce, 3), LALRAction(-2, Type::Goto, 2)}),
        LALRState({}),
        LALRState({LALRAction(0, Type::Accept, 0), LALRAction(-2, Type::Shift, 0),
                   LALRAction(-2, Type::Shift, 1), LALRAction(9, Type::Goto, 1)}),
    };
    expectAsSearched(states, 9);
    const LALRIndex index(states);
    EXPECT_EQ(index.actionIndex(0, 4), 0);
    EXPECT_EQ(index.actionIndex(2, -2), 1);
    EXPECT_EQ(index.actionIndex(1, 4), LALRIndex::noAction);
}

TEST(LALRIndex, TablesTooLargeToIndexAreSearched) {
    // One symbol id so high that states times ids pass the limit; only negative ids; no actions.
    const int32_t high = static_cast<int32_t>(LALRIndex::maxEntries);
    expectAsSearched({LALRState({LALRAction(1, Type::Shift, 0), LALRAction(high, Type::Shift, 1)}),
                      LALRState({LALRAction(1, Type::Reduce, 0)})},
                     3);
    const std::vector<LALRState> highOnly = {LALRState({LALRAction(high, Type::Shift, 0)})};
    EXPECT_EQ(LALRIndex(highOnly).actionIndex(0, high), 0);
    expectAsSearched({LALRState({LALRAction(-1, Type::Shift, 0)})}, 0);
    expectAsSearched({LALRState({}), LALRState({})}, 0);
}

} // namespace
