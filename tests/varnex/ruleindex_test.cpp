#include "varnex/ruleindex.h"

#include <gtest/gtest.h>

namespace {

using namespace varnex;

/// The search the index stands in for: the first rule in table order with the head and body.
int32_t searchedRule(const std::vector<Rule>& rules, int32_t head,
                     const std::vector<int32_t>& body) {
    for (size_t i = 0; i < rules.size(); ++i)
        if (rules[i].symbolIndex == head && rules[i].subSymbolIndicies == body)
            return static_cast<int32_t>(i);
    return RuleIndex::noRule;
}

TEST(RuleIndex, FindsTheFirstRuleThatTheSearchFinds) {
    // Equal rules (the earlier wins), empty bodies, bodies that are prefixes of others, one body
    // under two heads, negative ids.
    const std::vector<Rule> rules = {
        Rule(5, {1, 2}), Rule(5, {1}), Rule(6, {1, 2}),    Rule(5, {1, 2}), Rule(5, {}),
        Rule(4, {2, 1}), Rule(5, {}),  Rule(5, {1, 2, 3}), Rule(-1, {-2}),  Rule(6, {0}),
    };
    const RuleIndex index(rules);
    std::vector<std::vector<int32_t>> bodies = {{}, {0}, {1}, {2}, {-2}, {1, 2, 3, 4}, {2, 2}};
    for (const Rule& rule : rules)
        bodies.push_back(rule.subSymbolIndicies);
    for (int32_t head = -2; head <= 7; ++head)
        for (const std::vector<int32_t>& body : bodies)
            EXPECT_EQ(index.ruleOf(head, body), searchedRule(rules, head, body))
                << "head " << head << ", body of " << body.size();
    EXPECT_EQ(index.ruleOf(5, std::vector<int32_t>{1, 2}), 0);
    EXPECT_EQ(index.ruleOf(5, {}), 4);
    EXPECT_EQ(RuleIndex({}).ruleOf(0, {}), RuleIndex::noRule);
}

} // namespace
