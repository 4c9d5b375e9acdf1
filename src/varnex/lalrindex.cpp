#include "varnex/lalrindex.h"

#include <algorithm>

namespace varnex {

LALRIndex::LALRIndex(std::span<const LALRState> lalrTable) : _lalrTable(lalrTable) {
    int32_t highest = -1;
    for (const LALRState& state : lalrTable)
        for (const LALRAction& action : state.actions)
            highest = std::max(highest, action.symbolId);
    const size_t symbolIds = static_cast<size_t>(highest) + 1;
    if (highest < 0 || lalrTable.size() > maxEntries / symbolIds)
        return; // nothing to index, or too large a table: every look-up searches
    _symbolIds = static_cast<int32_t>(symbolIds);
    _first.assign(lalrTable.size() * symbolIds, noAction);
    for (size_t state = 0; state < lalrTable.size(); ++state) {
        int32_t* first = &_first[state * symbolIds];
        const std::vector<LALRAction>& actions = lalrTable[state].actions;
        // Actions are taken in table order, so an entry already set is an earlier action's.
        for (size_t i = 0; i < actions.size(); ++i)
            if (actions[i].symbolId >= 0 && first[actions[i].symbolId] == noAction)
                first[actions[i].symbolId] = static_cast<int32_t>(i);
    }
}

int32_t LALRIndex::searchActions(int32_t state, int32_t symbolId) const {
    const std::vector<LALRAction>& actions = _lalrTable[static_cast<size_t>(state)].actions;
    for (size_t i = 0; i < actions.size(); ++i)
        if (actions[i].symbolId == symbolId)
            return static_cast<int32_t>(i);
    return noAction;
}

} // namespace varnex
