/*
 * Flattens the rule bodies into one array and sorts entries that point into it, so that ruleOf can
 * binary-search them by the same head-then-body order.
 */
#include "varnex/ruleindex.h"

#include <algorithm>

namespace varnex {

namespace {

// A proper prefix sorts first: {1} before {1, 2}.
bool bodyLess(std::span<const int32_t> a, std::span<const int32_t> b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace

RuleIndex::RuleIndex(std::span<const Rule> ruleTable) {
    _entries.reserve(ruleTable.size());
    for (size_t i = 0; i < ruleTable.size(); ++i) {
        const std::vector<int32_t>& body = ruleTable[i].subSymbolIndicies;
        // Read before the insert below, the size is this body's start: bodies {5, 6} and {7} start
        // at 0 and 2.
        _entries.push_back(
            {static_cast<int32_t>(i), ruleTable[i].symbolIndex, _bodies.size(), body.size()});
        _bodies.insert(_bodies.end(), body.begin(), body.end());
    }
    // Stable: of equal rules the first in the table stays first.
    std::stable_sort(_entries.begin(), _entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.head != b.head)
            return a.head < b.head;
        return bodyLess(bodyOf(a), bodyOf(b));
    });
}

int32_t RuleIndex::ruleOf(int32_t head, std::span<const int32_t> body) const {
    const auto found =
        std::lower_bound(_entries.begin(), _entries.end(), head, [&](const Entry& entry, int32_t) {
            if (entry.head != head)
                return entry.head < head;
            return bodyLess(bodyOf(entry), body);
        });
    // The search stops at the first entry not below the key, perhaps a larger one or the end, so
    // equality must still be checked.
    if (found == _entries.end() || found->head != head || !std::ranges::equal(bodyOf(*found), body))
        return noRule;
    return found->rule;
}

} // namespace varnex
