// Builds the LALR(1) states of a grammar: the canonical LR(0) collection, then the look-aheads
// of its items by propagation (spontaneous look-aheads from FIRST sets, carried along the
// closure and goto edges until nothing changes).
#pragma once

#include "varnex/base.h"

#include <cstdint>
#include <vector>

namespace testsupport {

/// The states of the grammar's LALR(1) parser, state 0 the initial one, with its start symbol
/// accepted on EOF (no rule stands for the augmented start). Terminals are the symbols of type
/// Terminal and EOF; every other type is a nonterminal only when it is NonTerminal. States come
/// in breadth-first order and each state's actions by symbol index, so the same grammar gives
/// the same tables. Raises std::invalid_argument on a conflict or a malformed rule.
std::vector<varnex::LALRState> buildLalrStates(const std::vector<varnex::Symbol>& symbols,
                                               const std::vector<varnex::Rule>& rules,
                                               int32_t startSymbol);

} // namespace testsupport
