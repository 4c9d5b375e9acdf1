#include "varnex/parser.h"

#include "grammars.h"

#include "kellorn/util/writer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace enginetest;
using varnex::Parser;
using varnex::Token;

/// The tree as one line: a terminal as its text, a nonterminal as "name#rule(children)".
std::string shape(const Token& token) {
    // Each tree level costs a call here, so this suits small trees; the test with 100,000
    // parentheses compares the tokens' own text methods instead.
    if (token.type() != varnex::SymbolType::NonTerminal)
        return token.toStringFull();
    std::string text = kellorn::util::sformat("{}#{}(", token.name(), token.ruleId());
    for (size_t i = 0; i < token.subX.size(); ++i)
        text += (i ? " " : "") + shape(*token.subX[i]);
    return text + ")";
}

struct Parsed {
    std::shared_ptr<Parser> parser;
    std::string error;
};

// Catches ParseException alone; other exception types leave through here and fail the test. After
// a caught failure the parser comes from the exception, since parseCodeX returned none, and shows
// its rules and stack as they were when the parse stopped.
Parsed parse(const std::shared_ptr<varnex::Language>& language, std::string_view text) {
    Parsed parsed;
    try {
        parsed.parser = language->parseCodeX(text, "");
    } catch (const varnex::ParseException& e) {
        parsed.parser = e.parser;
        parsed.error = e.message();
    }
    return parsed;
}

TEST(Parser, CalculatorTree) {
    const auto language = calc();
    const Parsed parsed = parse(language, "1+2");
    ASSERT_EQ(parsed.error, "");
    // Reductions are recorded as they happen, bottom-up and left to right. The 1 climbs by rules
    // 8, 7, 5 and 2 to <Add Exp>; the 2 climbs by 8, 7 and 5 only as far as <Mult Exp>, because
    // rule 0 then joins <Add Exp> + <Mult Exp> into the root.
    EXPECT_EQ(parsed.parser->rulesUsed, (std::vector<int32_t>{8, 7, 5, 2, 8, 7, 5, 0}));
    EXPECT_EQ(shape(*parsed.parser->parseTreeX),
              "<Add Exp>#0(<Add Exp>#2(<Mult Exp>#5(<Negate Exp>#7(<Value>#8(1)))) + "
              "<Mult Exp>#5(<Negate Exp>#7(<Value>#8(2))))");
    EXPECT_EQ(parsed.parser->tokenStack.size(), 1u);
    EXPECT_EQ(parsed.parser->stateStack, std::vector<int32_t>{0});
    EXPECT_EQ(parsed.parser->tokIndex, 3);

    // Whitespace changes neither the tree nor the rules.
    const Parsed spaced = parse(language, " 1 +\t2 ");
    EXPECT_EQ(shape(*spaced.parser->parseTreeX), shape(*parsed.parser->parseTreeX));
    EXPECT_EQ(spaced.parser->rulesUsed, parsed.parser->rulesUsed);

    EXPECT_EQ(parse(language, "-(3)").parser->rulesUsed,
              (std::vector<int32_t>{8, 7, 5, 2, 9, 6, 5, 2}));
}

TEST(Parser, SyntaxErrors) {
    const auto language = calc();
    struct Case {
        std::string text;
        std::string error;
        std::vector<int32_t> rulesUsed;
    };
    const std::vector<Case> cases = {
        {"1+*2", "(1:3): Unexpected *: '*'", {8, 7, 5, 2}},
        {"", "(1:1): Unexpected EOF: ''", {}},
        {"1+", "(1:3): Unexpected EOF: ''", {8, 7, 5, 2}},
        {"1)", "(1:2): Unexpected ): ')'", {8, 7, 5, 2}},
        {"\n --1", "(2:3): Unexpected -: '-'", {}},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(language, c.text);
        EXPECT_EQ(parsed.error, c.error) << c.text;
        ASSERT_TRUE(parsed.parser) << c.text;
        EXPECT_EQ(parsed.parser->rulesUsed, c.rulesUsed) << c.text;
        EXPECT_FALSE(parsed.parser->parseTreeX) << c.text;
    }
}

TEST(Parser, DisplayStackShowsWhereTheParseStopped) {
    const Parsed parsed = parse(calc(), "1+*2");
    std::string printed;
    // The writer points at this local string until the second redirectTo, so no ASSERT may stand
    // between the two: it would return early and skip that call.
    kellorn::util::out().redirectTo(&printed);
    parsed.parser->displayStack();
    kellorn::util::out().redirectTo(nullptr);
    EXPECT_EQ(printed, "    (1): NonTerminal.<Add Exp>:    '1'\r\n"
                       "    (1): Terminal.+:               '+'\r\n");
}

TEST(Parser, TokenListsWithoutAnEnd) {
    const auto language = calc();
    const auto lexer = language->lexCodeX("1+2", "f");
    std::vector<std::shared_ptr<Token>> tokens = lexer->tokens();
    EXPECT_EQ(failureOf([&] { language->parseTokensX({}, "f", lexer); }), "f(): Unexpected EOF");
    EXPECT_FALSE(language->parser->currTok);
    tokens.pop_back();
    // Without an EOF token the error takes the place of the last token there is, the 2 at column
    // 3, not a place behind it.
    EXPECT_EQ(failureOf([&] { language->parseTokensX(tokens, "f", lexer); }),
              "f(1:3): Unexpected EOF");
    // Whatever follows the EOF token fails the run.
    tokens = lexer->tokens();
    tokens.push_back(lexer->tokens()[1]);
    // The lexer's list has four tokens with EOF at index 3; the appended + makes five, so parsing
    // ends before the last index.
    EXPECT_EQ(failureOf([&] { language->parseTokensX(tokens, "f", lexer); }),
              "Internal Varnex Error: Extra tokens exist beyond end of parsing. Current token: "
              "#3 of 5");
}

TEST(Parser, CommentsAreSkipped) {
    const auto language = load(notesGrammar());
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1 /* 2 */ 3", "<List>#0(<List>#1(1) 3)"},
        // Comments do not nest: the first end closes both starts.
        {"1 /* /* 2 */ 3", "<List>#0(<List>#1(1) 3)"},
        {"1 # 2\n3", "<List>#0(<List>#1(1) 3)"},
        // The end of the text ends a line comment as a line break would.
        {"1 # 2", "<List>#1(1)"},
        {"1 #", "<List>#1(1)"},
    };
    for (const auto& [text, expected] : cases) {
        const Parsed parsed = parse(language, text);
        EXPECT_EQ(parsed.error, "") << text;
        ASSERT_TRUE(parsed.parser && parsed.parser->parseTreeX) << text;
        EXPECT_EQ(shape(*parsed.parser->parseTreeX), expected) << text;
    }
    EXPECT_EQ(parse(language, "1 /* 2").error, "(1:7): Unexpected EOF");
}

TEST(Parser, EmptyRuleMakesAChildlessToken) {
    // <List> ::= <Item> <List> | (empty), <Item> ::= Number: a number list, right-recursive.
    Grammar g = notesGrammar();
    const int32_t item = addSymbol(g, "<Item>", varnex::SymbolType::NonTerminal);
    g.rules = {Rule(List, {item, List}), Rule(List, {}), Rule(item, {Number})};
    const auto shift = LALRAction::Type::Shift;
    const auto reduce = LALRAction::Type::Reduce;
    const auto go = LALRAction::Type::Goto;
    // For "5 6", each number is shifted into state 1 and reduced by rule 2 to an <Item>, whose
    // goto leads to state 3. At EOF, state 3 reduces by the empty rule, which pops nothing and
    // pushes a <List>; state 4 then joins <Item> and <List> by rule 0. That repeats for the outer
    // pair, and the goto from state 0 reaches state 2, which accepts.
    g.lalrStates = {
        LALRState({LALRAction(Number, shift, 1), LALRAction(0, reduce, 1), LALRAction(List, go, 2),
                   LALRAction(item, go, 3)}),
        LALRState({LALRAction(Number, reduce, 2), LALRAction(0, reduce, 2)}),
        LALRState({LALRAction(0, LALRAction::Type::Accept, 0)}),
        LALRState({LALRAction(Number, shift, 1), LALRAction(0, reduce, 1), LALRAction(List, go, 4),
                   LALRAction(item, go, 3)}),
        LALRState({LALRAction(0, reduce, 0)}),
    };
    const auto language = load(g);
    Parsed parsed = parse(language, "5 6");
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(shape(*parsed.parser->parseTreeX),
              "<List>#0(<Item>#2(5) <List>#0(<Item>#2(6) <List>#1()))");
    parsed = parse(language, "");
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(shape(*parsed.parser->parseTreeX), "<List>#1()");
}

TEST(Parser, RunsAgainFromScratch) {
    const auto language = calc();
    const auto lexer = language->lexCodeX("2*(3)", "");
    const auto parser = std::make_shared<Parser>();
    // One parser runs twice over the same tokens. Shape and rules are copied before the second
    // run, because rulesUsed is filled anew; leftovers from the first run would make it longer.
    const auto first = parser->process(lexer->tokens(), language, "", lexer);
    const std::string firstShape = shape(*first);
    const std::vector<int32_t> firstRules = parser->rulesUsed;
    const auto second = parser->process(lexer->tokens(), language, "", lexer);
    EXPECT_NE(first, second);
    EXPECT_EQ(shape(*second), firstShape);
    EXPECT_EQ(parser->rulesUsed, firstRules);
}

TEST(Parser, BrokenTablesFailClearly) {
    using Mutation = std::function<void(Grammar&)>;
    const auto shift = LALRAction::Type::Shift;
    const auto reduce = LALRAction::Type::Reduce;
    // In the undamaged grammar state 0 shifts a Number to state 1 and holds the goto for <List>,
    // and state 1 reduces by rule 1 at EOF; the text "1" uses all of these. Most range cases take
    // the first number past the end, such as 4 for four states, to catch a check that is off by
    // one.
    const std::vector<std::pair<Mutation, std::string>> cases = {
        {[](Grammar& g) { g.initialLALRState = 7; },
         "Initial LALR state #7 lies outside the LALR table (length 4)"},
        {[&](Grammar& g) { g.lalrStates[0].actions[0] = LALRAction(Number, shift, 4); },
         "LALR state #0 has the action LALRAction(3,LALRAction::Type::Shift,4), whose target lies "
         "outside the LALR table (length 4)"},
        {[&](Grammar& g) { g.lalrStates[1].actions[0] = LALRAction(0, reduce, 2); },
         "LALR state #1 has the action LALRAction(0,LALRAction::Type::Reduce,2), whose target "
         "lies outside the rule table (length 2)"},
        {[](Grammar& g) { g.rules[1].subSymbolIndicies[0] = 12; },
         "Rule #1 Rule( 11, {12} ) names a symbol outside the symbol table (length 12)"},
        {[](Grammar& g) { g.lalrStates[0].actions[0].type = LALRAction::Type::Goto; },
         "Unexpected Goto"},
        {[](Grammar& g) { g.lalrStates[0].actions[0].type = LALRAction::Type{9}; },
         "Unknown action type (#9) found when parsing. LALR state #0"},
        {[](Grammar& g) {
             // Leaves state 1 without an action for EOF, which counts as a syntax error in the
             // text and so is reported with a position.
             g.lalrStates[1].actions.pop_back();
             g.lalrStates[1].actions.pop_back();
         },
         "(1:2): Unexpected EOF: ''"},
        {[](Grammar& g) { g.lalrStates[0].actions.pop_back(); },
         "Couldn't find appropriate goto after reduction."},
        {[&](Grammar& g) { g.lalrStates[0].actions[1] = LALRAction(List, shift, 2); },
         "After reduction, found action type #1 instead of goto."},
        {[](Grammar& g) { g.startSymbolIndex = Number; },
         "At end of parsing, parse tree root is wrong symbol: 'Symbol(\"<List>\","
         "SymbolType::NonTerminal,11)', expected 'Symbol(\"Number\",SymbolType::Terminal,3)'"},
        {[](Grammar& g) {
             g.rules[1].subSymbolIndicies = {Number, Number};
         },
         "Tried to reduce more tokens than exist on the stack. Have 1, need 2, rule #1"},
        {[](Grammar& g) { g.rules[1].subSymbolIndicies = {List}; },
         "Reduced token #0 does not match rule. Expected \"<List>\", Actual \"Number\""},
    };
    for (const auto& [mutate, message] : cases) {
        Grammar g = notesGrammar();
        mutate(g);
        // Loading stands outside failureOf, so a damaged grammar must still load; the errors are
        // expected from the parse.
        const auto language = load(g);
        const std::string failure = failureOf([&] { language->parseCodeX("1", ""); });
        EXPECT_NE(failure.find(message), std::string::npos) << failure;
    }
}

// A rule whose head is no nonterminal is a broken table, refused before the run rather than by
// the token made when the text reduces by the rule, whichever other type the head has.
TEST(Parser, ARuleWhoseHeadIsNotANonterminalIsRefusedBeforeTheRun) {
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {Number, "Internal Varnex Error: Rule #1 Rule( 3, {3} ) has the head symbol #3 "
                 "\"Number\", which is not a nonterminal"},
        {Whitespace, "Internal Varnex Error: Rule #1 Rule( 2, {3} ) has the head symbol #2 "
                     "\"Whitespace\", which is not a nonterminal"},
    };
    for (const auto& [head, message] : cases) {
        Grammar g = notesGrammar();
        g.rules[1].symbolIndex = head;
        const auto language = load(g);
        const auto tokens = language->lexCodeX("1", "")->tokens();
        EXPECT_THROW(
            {
                try {
                    language->parseTokensX(tokens, "", nullptr);
                } catch (const varnex::InternalException& e) {
                    EXPECT_EQ(e.what(), message);
                    throw;
                }
            },
            varnex::InternalException);
    }
}

TEST(Parser, GotoLoopsFailInsteadOfRunningForEver) {
    // On the look-ahead EOF: an empty rule whose goto comes back to the same state (the stack
    // grows for ever), and two unit rules that lead into each other (it stays level).
    Grammar growing = notesGrammar();
    growing.rules = {Rule(List, {})};
    growing.lalrStates = {LALRState(
        {LALRAction(0, LALRAction::Type::Reduce, 0), LALRAction(List, LALRAction::Type::Goto, 0)})};

    Grammar level = notesGrammar();
    const int32_t other = addSymbol(level, "<Other>", varnex::SymbolType::NonTerminal);
    level.rules = {Rule(List, {Number}), Rule(other, {List}), Rule(List, {other})};
    // After the shift, rule 0 makes a <List> and leads to state 2, rule 1 makes <Other> and leads
    // to state 3, and rule 2 makes a <List> again and returns to state 2. Each step swaps one
    // token for one, so the stack size cannot reveal the loop.
    level.lalrStates = {
        LALRState({LALRAction(Number, LALRAction::Type::Shift, 1),
                   LALRAction(List, LALRAction::Type::Goto, 2),
                   LALRAction(other, LALRAction::Type::Goto, 3)}),
        LALRState({LALRAction(0, LALRAction::Type::Reduce, 0)}),
        LALRState({LALRAction(0, LALRAction::Type::Reduce, 1)}),
        LALRState({LALRAction(0, LALRAction::Type::Reduce, 2)}),
    };
    for (const auto& [g, text] : {std::pair{growing, ""}, std::pair{level, "1"}}) {
        const auto language = load(g);
        const std::string failure = failureOf([&] { language->parseCodeX(text, ""); });
        EXPECT_EQ(
            failure.rfind("Internal Varnex Error: Reductions go round through LALR state #", 0), 0u)
            << failure;
    }
}

TEST(Parser, DeepAndLongTextsStayOffTheCallStack) {
    const auto language = calc();
    // 100,000 parentheses make a tree 400,000 tokens deep.
    const size_t depth = 100000;
    const std::string deep = std::string(depth, '(') + "1" + std::string(depth, ')');
    Parsed parsed = parse(language, deep);
    ASSERT_EQ(parsed.error, "");
    const std::shared_ptr<Token> root = parsed.parser->parseTreeX;
    // The innermost 1 takes four reductions (8, 7, 5, 2) and each pair of parentheses four more
    // (9, 7, 5, 2): 400,004 in all.
    EXPECT_EQ(parsed.parser->rulesUsed.size(), 4 * (depth + 1));
    EXPECT_EQ(root->toStringFull(), deep);
    EXPECT_EQ(root->toStringSmart(), deep);
    std::string spaced;
    for (size_t i = 0; i < depth; ++i)
        spaced += "( ";
    spaced += "1";
    for (size_t i = 0; i < depth; ++i)
        spaced += " )";
    EXPECT_EQ(root->toStringCompactWithSpaces(), spaced);
    EXPECT_EQ(root->srcLength(), static_cast<int32_t>(deep.size()));
    EXPECT_EQ(root->lastLeaf()->toStringFull(), ")");

    // A megabyte of additions: a left-leaning tree more than 100,000 sums deep.
    std::string sum;
    // Each round adds 9 characters, so the loop ends after 111,112 rounds, with as many plus
    // signs.
    while (sum.size() < 1000000)
        sum += "12345678+";
    sum += "1";
    parsed = parse(language, sum);
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.parser->parseTreeX->toStringCompact(), sum);
    EXPECT_EQ(parsed.parser->parseTreeX->firstLeaf()->toStringFull(), "12345678");
    EXPECT_EQ(parsed.parser->parseTreeX->line(), 0);
}

} // namespace
