// Which action each LALR state takes on each symbol, found once per table instead of by
// searching the state's actions for every step of the parser.
#pragma once

#include "varnex/base.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace varnex {

/// The first action of a state on a symbol id, from a table made up front for the ids the
/// actions use; any other id by the same search in table order. It refers to the table it was
/// made from, which must outlive it and stay as it is.
class LALRIndex {
public:
    static constexpr int32_t noAction = -1;

    /// Above this many entries (states times symbol ids) every look-up searches instead.
    static constexpr size_t maxEntries = size_t{1} << 22;

    explicit LALRIndex(std::span<const LALRState> lalrTable);

    /// The position in the actions of `state` (inside the table) of the first action on
    /// `symbolId`, or noAction.
    int32_t actionIndex(int32_t state, int32_t symbolId) const {
        if (symbolId >= 0 && symbolId < _symbolIds)
            return _first[static_cast<size_t>(state) * static_cast<size_t>(_symbolIds) +
                          static_cast<size_t>(symbolId)];
        return searchActions(state, symbolId);
    }

private:
    int32_t searchActions(int32_t state, int32_t symbolId) const;

    std::span<const LALRState> _lalrTable;
    int32_t _symbolIds = 0;      ///< the ids the table covers: 0 up to this, exclusive
    std::vector<int32_t> _first; ///< `_symbolIds` entries per state
};

} // namespace varnex
