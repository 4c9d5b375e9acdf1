// Which rule has a given head and body, found once per table instead of by comparing every rule
// of the table for each question.
#pragma once

#include "varnex/base.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace varnex {

/// The first rule in table order with a head and a body, from the rules sorted up front by
/// head, body and place. It keeps what it needs of the table, so it does not refer to it.
class RuleIndex {
public:
    static constexpr int32_t noRule = -1;

    explicit RuleIndex(std::span<const Rule> ruleTable);

    /// The index of the first rule `head ::= body`, or noRule.
    int32_t ruleOf(int32_t head, std::span<const int32_t> body) const;

private:
    struct Entry {
        int32_t rule;
        int32_t head;
        size_t bodyStart; ///< in `_bodies`
        size_t bodyLength;
    };
    std::span<const int32_t> bodyOf(const Entry& entry) const {
        return std::span<const int32_t>(_bodies).subspan(entry.bodyStart, entry.bodyLength);
    }

    std::vector<Entry> _entries; ///< one per rule, by head, then body, then place
    std::vector<int32_t> _bodies;
};

} // namespace varnex
