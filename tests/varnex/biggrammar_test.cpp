// The large benchmark grammar, as the engine loads it: its size, the soundness of every index,
// and that its texts parse while wrong ones fail where they go wrong.
#include "support/biggrammar.h"
#include "support/cgtwriter.h"
#include "support/dfabuilder.h"
#include "support/lalrbuilder.h"
#include "support/tempfile.h"

#include "varnex/all.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Builds the grammar in memory, writes it as a table file and reads it back through the engine's
// own loader, so the tests check tables that have been through the file format. The file object
// ends with this call, and each test loads a language of its own.
std::shared_ptr<varnex::Language> loadBig() {
    const testsupport::TempFile file("big.cgt", testsupport::writeCgt(testsupport::bigGrammar()));
    return varnex::Varnex::loadCGT(file.path());
}

// The sizes are lower bounds, so the grammar may grow without a change here, but not shrink below
// them.
TEST(BigGrammar, LoadsAsLargeAsADatabaseDialect) {
    const auto language = loadBig();
    const auto symbols = language->symbolTable().size();
    const auto charSets = language->charSetTable().size();
    const auto rules = language->ruleTable();
    const auto dfa = language->dfaTable();
    const auto lalr = language->lalrTable();
    EXPECT_GE(symbols, 540u);
    EXPECT_GE(rules.size(), 760u);
    EXPECT_GE(dfa.size(), 1100u);
    EXPECT_GE(lalr.size(), 1700u);

    for (const varnex::Rule& rule : rules) {
        // The cast turns a negative index into a huge one, so this one comparison checks both ends
        // of the range: -1 fails just as an index equal to the table size does. The checks below
        // rely on the same.
        EXPECT_LT(static_cast<size_t>(rule.symbolIndex), symbols);
        for (int32_t symbol : rule.subSymbolIndicies)
            EXPECT_LT(static_cast<size_t>(symbol), symbols);
    }
    for (const varnex::DFAState& state : dfa) {
        // The accept symbol is held to the table only where the state accepts.
        if (state.accept) {
            EXPECT_LT(static_cast<size_t>(state.acceptSymbolIndex), symbols);
        }
        for (const varnex::DFAStateEdge& edge : state.edges) {
            EXPECT_LT(static_cast<size_t>(edge.charSetIndex), charSets);
            EXPECT_LT(static_cast<size_t>(edge.targetDFAStateIndex), dfa.size());
        }
    }
    size_t actions = 0;
    for (const varnex::LALRState& state : lalr) {
        actions += state.actions.size();
        for (const varnex::LALRAction& action : state.actions) {
            EXPECT_LT(static_cast<size_t>(action.symbolId), symbols);
            // The target of a reduce is a rule, that of any other action is checked as a state.
            // With 3 rules and 5 states, target 4 would pass for a shift and fail for a reduce.
            const size_t bound =
                action.type == varnex::LALRAction::Type::Reduce ? rules.size() : lalr.size();
            EXPECT_LT(static_cast<size_t>(action.target), bound);
        }
    }
    EXPECT_GE(actions, 28000u);
}

TEST(BigGrammar, SampleTextUsesEveryRule) {
    const auto language = loadBig();
    const std::string text = testsupport::bigSampleText(200000);
    const auto parser = language->parseCodeX(text, "");
    ASSERT_NE(parser->parseTreeX, nullptr);
    EXPECT_EQ(parser->parseTreeX->name(), "<Program>");
    // The set drops repeated uses, so its size equals the rule count only when no rule is left
    // out.
    const std::set<int32_t> used(parser->rulesUsed.begin(), parser->rulesUsed.end());
    EXPECT_EQ(used.size(), language->ruleTable().size());
    // The same argument must give the same text again, so that a failure can be repeated.
    EXPECT_EQ(testsupport::bigSampleText(200000), text);
}

// Every rule found by its names as a search of the copied tables finds it, and every node of a
// tree that uses them all matches its own rule and no other rule of its head.
TEST(BigGrammar, TokensMatchTheirOwnRules) {
    const auto language = loadBig();
    const std::vector<varnex::Symbol> symbols = language->symbolTable();
    const std::vector<varnex::Rule> rules = language->ruleTable();
    auto namesOf = [&](const varnex::Rule& rule) {
        std::vector<std::string> names;
        for (int32_t symbol : rule.subSymbolIndicies)
            names.push_back(symbols[symbol].name);
        return names;
    };
    // Index of the first rule equal to rule r. The search needs no bound, as it stops at r itself
    // at the latest. If rules 4 and 9 were equal, a lookup by names could not tell them apart, and
    // 4 is expected for both.
    auto firstEqual = [&](size_t r) {
        size_t first = 0;
        while (!(rules[first] == rules[r]))
            ++first;
        return static_cast<int32_t>(first);
    };
    for (size_t r = 0; r < rules.size(); ++r)
        ASSERT_EQ(language->ruleIdOf(symbols[rules[r].symbolIndex].name, namesOf(rules[r])),
                  firstEqual(r))
            << "rule " << r;

    const auto tree = language->parseCodeX(testsupport::bigSampleText(200000), "")->parseTreeX;
    // An explicit stack keeps a deep tree from exhausting the call stack. The plain pointers stay
    // valid because tree holds the root throughout.
    std::vector<varnex::Token*> pending{tree.get()};
    size_t nonterminals = 0;
    while (!pending.empty()) {
        // This refers to the token and not to the stack's element, so the pop and the pushes that
        // follow leave it valid.
        const varnex::Token& token = *pending.back();
        pending.pop_back();
        for (const auto& child : token.subX)
            pending.push_back(child.get());
        if (token.type() != varnex::SymbolType::NonTerminal) {
            ASSERT_TRUE(token.matches(token.name())) << token.name();
            continue;
        }
        ++nonterminals;
        const varnex::Rule& own = rules[token.ruleId()];
        ASSERT_TRUE(token.matches(token.name(), namesOf(own))) << token.ruleId();
        // The next rule of the same head, if any, does not match.
        for (size_t r = token.ruleId() + 1; r < rules.size(); ++r)
            if (rules[r].symbolIndex == own.symbolIndex && !(rules[r] == own)) {
                ASSERT_FALSE(token.matches(token.name(), namesOf(rules[r]))) << r;
                // One other rule per node is enough here; trying all of them would multiply the
                // work over more than 100000 nodes.
                break;
            }
    }
    // Guards against a walk that passes because it met few nodes.
    EXPECT_GT(nonterminals, 100000u);
}

// Line and column count from 1 and point at the token that cannot follow, not at the start of its
// statement: the semicolon missing after "x := 1" is noticed at (2:1), on the next word.
TEST(BigGrammar, WrongTextsFailWhereTheyGoWrong) {
    const auto language = loadBig();
    const struct {
        std::string text, message;
    } cases[] = {
        {"if a then end", "(1:11): Unexpected end: 'end'"},
        {"x := 1\nshow_table 2;", "(2:1): Unexpected show_table: 'show_table'"},
        {"create_index 5 = 1;", "(1:14): Unexpected Number: '5'"},
        {"create_view a, (b c);", "(1:19): Unexpected Identifier: 'c'"},
        {"a := 1 < 2 < 3;", "(1:12): Unexpected <: '<'"},
        // Keywords are whole words: a longer word is an identifier.
        {"create_tablespace := 1; create_table_x 2;", "(1:40): Unexpected Number: '2'"},
        {"/* open_index x; */ open_index x with 1;", "(1:34): Unexpected with: 'with'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            language->parseCodeX(c.text, "");
            // Reached only if the text parsed. It records the failure without leaving the loop, so
            // the remaining cases still run.
            ADD_FAILURE() << "parsed";
        } catch (const varnex::UnexpectedTokenException& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(BigGrammar, BuildersRefuseAmbiguity) {
    using varnex::Symbol;
    using varnex::SymbolType;
    // E ::= E + E | x has a shift-reduce conflict on "+".
    const std::vector<Symbol> symbols = {
        Symbol("EOF", SymbolType::Eof, 0), Symbol("+", SymbolType::Terminal, 1),
        Symbol("x", SymbolType::Terminal, 2), Symbol("<E>", SymbolType::NonTerminal, 3)};
    // After "x + x" with another "+" ahead, the parser could reduce or shift, so no single action
    // fits.
    EXPECT_THROW(testsupport::buildLalrStates(
                     symbols, {varnex::Rule(3, {3, 1, 3}), varnex::Rule(3, {2})}, 3),
                 std::invalid_argument);
    // With x on the right, only grouping from the left remains. The five states are the start and
    // those after E, "E +", "E + x" and x.
    EXPECT_EQ(
        testsupport::buildLalrStates(symbols, {varnex::Rule(3, {3, 1, 2}), varnex::Rule(3, {2})}, 3)
            .size(),
        5u);
    // Two tokens for "ab", told apart only by their priorities.
    using testsupport::Pattern;
    // Both patterns match "ab" with equal priority, so neither symbol can be chosen.
    EXPECT_THROW(testsupport::buildDfa({{1, Pattern::text(U"ab"), 0},
                                        {2, Pattern::oneOrMore(Pattern::anyOf(U"ab")), 0}}),
                 std::invalid_argument);
    const auto dfa = testsupport::buildDfa(
        {{1, Pattern::text(U"ab"), 0}, {2, Pattern::oneOrMore(Pattern::anyOf(U"ab")), 1}});
    // Only the text "ab" itself ends in symbol 1, as "a" and "aba" match just the second pattern.
    // The count also shows that priority 0 wins over 1.
    EXPECT_EQ(std::count_if(dfa.states.begin(), dfa.states.end(),
                            [](const varnex::DFAState& state) {
                                return state.accept && state.acceptSymbolIndex == 1;
                            }),
              1);
}

} // namespace
