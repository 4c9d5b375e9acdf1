// The typed token classes of the generated calculator language.
#include "samples/sumbaked/calc/all.h"
#include "support/calcgrammar.h"
#include "support/programrun.h"

#include "varnex/varnex.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace {

namespace calc = samples::sumbaked::calc;
using calc::language_calc;
using calc::Token_calc;
using varnex::Symbol;
using varnex::SymbolType;

using Plus = Token_calc<"+">;
using AddExp = Token_calc<"<Add Exp>">;
using Parenthesised = Token_calc<"<Value>", 9>;

// Each symbol class fetches the row of its own id, whichever of the three names it goes by.
static_assert(Plus::staticId == 8);
static_assert(std::is_same_v<Plus, Token_calc<SymbolType::Terminal, "+">>);
static_assert(Token_calc<"EOF">::staticId == 0 && Token_calc<"Error">::staticId == 1);
static_assert(Token_calc<"Whitespace">::staticId == 2 && Token_calc<"Number">::staticId == 9);
static_assert(AddExp::staticId == 10 && Token_calc<"<Value>">::staticId == 13);
static_assert(Parenthesised::staticId == 13);
// A rule class is a class of its symbol, and every class is a calculator token.
static_assert(std::is_base_of_v<AddExp, Token_calc<"<Add Exp>", 2>>);
static_assert(std::is_base_of_v<calc::Base_Token_calc, Plus>);
static_assert(std::is_base_of_v<calc::Base_Token_calc, Parenthesised>);
// The accessors are typed by the rule's body.
static_assert(std::is_same_v<calc::SubTokenType_calc<9, 1>, AddExp>);
static_assert(
    std::is_same_v<decltype(std::declval<Parenthesised>().sub<1>()), std::shared_ptr<AddExp>>);
static_assert(std::is_same_v<decltype(std::declval<Token_calc<"<Value>", 8>>().sub<0>()),
                             std::shared_ptr<Token_calc<"Number">>>);
static_assert(calc::ruleIdOf_calc<"<Value>", Token_calc<"(">, AddExp, Token_calc<")">> == 9);
static_assert(calc::ruleIdOf_calc<"<Negate Exp>", Token_calc<"-">, Token_calc<"<Value>">> == 6);

TEST(TokenCalc, SymbolClassesReportTheirOwnSymbol) {
    const auto plus =
        std::make_shared<Plus>(language_calc, "+", nullptr, 0, 0, 1, varnex::CommentType::None, "");
    EXPECT_EQ(plus->symbol(), Symbol("+", SymbolType::Terminal, 8));
    EXPECT_EQ(plus->name(), "+");
    EXPECT_EQ(std::string(calc::Base_Token_calc::StringOf), "Token_calc");
}

TEST(TokenCalc, RuleClassReachesItsBodyThroughTypedAccessors) {
    const auto parser = language_calc->parseCode("(7)", "");
    const auto value = parser->parseTree->subX.at(0)->subX.at(0)->subX.at(0);
    const auto parenthesised = std::dynamic_pointer_cast<Parenthesised>(value);
    ASSERT_NE(parenthesised, nullptr);
    EXPECT_EQ(parenthesised->subX.size(), 3u);
    const std::shared_ptr<AddExp> inner = parenthesised->sub<1>();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner, parenthesised->subX[1]);
    EXPECT_EQ(inner->toString(), "7");
    EXPECT_NE(std::dynamic_pointer_cast<Token_calc<"(">>(parenthesised->subX[0]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<Token_calc<")">>(parenthesised->subX[2]), nullptr);

    // A rule-2 token converts to its symbol class.
    const auto single = std::dynamic_pointer_cast<Token_calc<"<Add Exp>", 2>>(inner);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<AddExp>(single), inner);
}

// A tree some other code built: a child of another class reads as null, a missing one throws.
TEST(TokenCalc, AccessorsOfTreesBuiltByHand) {
    const auto number = std::make_shared<Token_calc<"Number">>(language_calc, "7", nullptr, 0, 0, 1,
                                                               varnex::CommentType::None, "");
    const auto wrong = std::make_shared<Parenthesised>(
        std::vector<std::shared_ptr<varnex::Token>>{number, number}, language_calc);
    EXPECT_EQ(wrong->ruleId(), 9);
    EXPECT_EQ(wrong->sub<1>(), nullptr);
    EXPECT_THROW(wrong->sub<2>(), std::out_of_range);
}

// The generated language answers what the loaded one answers, results and failures alike.
TEST(TokenCalc, MatchesAsTheLoadedLanguage) {
    const struct {
        const char* token; ///< the first of this name in the tree, parents before children
        const char* name;
        std::vector<std::string> body;
        const char* answer;
    } cases[] = {
        {"Number", "Number", {}, "true"},
        {"Number", "Number", {"Number"}, "false"},
        {"Number", "<Value>", {"Number"}, "false"},
        {"Number", "<Value>", {"Nope"}, "false"},
        {"<Value>", "<Value>", {"(", "<Add Exp>", ")"}, "true"},
        {"<Value>", "<Value>", {"Number"}, "false"},
        {"<Value>", "Number", {}, "false"},
        {"<Negate Exp>", "<Negate Exp>", {"<Value>"}, "true"},
        {"<Negate Exp>", "<Negate Exp>", {"-", "<Value>"}, "false"},
        {"<Add Exp>", "<Add Exp>", {"<Mult Exp>"}, "true"},
        {"Number", "Nope", {}, "'Nope' is not a valid symbol name"},
        {"<Value>", "<Nope>", {"Number"}, "'<Nope>' is not a valid symbol name"},
        {"<Value>",
         "<Value>",
         {"Number", "Number"},
         "Rule does not exist: <Value> ::= [Number, Number]"},
        {"<Value>", "<Value>", {"x"}, "Rule does not exist: <Value> ::= [x]"},
        {"<Mult Exp>", "<Mult Exp>", {}, "Rule does not exist: <Mult Exp> ::= []"},
    };
    auto answersOf = [&](const std::shared_ptr<varnex::Language>& language) {
        const auto tree = language->parseCodeX("(1+2)*-3", "")->parseTreeX;
        std::vector<std::string> answers;
        for (const auto& c : cases) {
            std::vector<varnex::Token*> pending{tree.get()};
            while (pending.back()->name() != c.token) {
                const varnex::Token* token = pending.back();
                pending.pop_back();
                for (auto child = token->subX.rbegin(); child != token->subX.rend(); ++child)
                    pending.push_back(child->get());
            }
            try {
                answers.push_back(pending.back()->matches(c.name, c.body) ? "true" : "false");
            } catch (const kellorn::util::Exception& e) {
                answers.push_back(e.message());
            }
        }
        return answers;
    };
    std::vector<std::string> expected;
    for (const auto& c : cases)
        expected.push_back(c.answer);
    EXPECT_EQ(answersOf(varnex::Varnex::loadCGT(testsupport::calcCgtPath())), expected);
    EXPECT_EQ(answersOf(language_calc), expected);
}

// The typed tokens of a run live in the run's arena: each keeps working, and hands out itself,
// after its tree, lexer and parser are gone.
TEST(TokenCalc, ArenaTokensOutliveTheirRunAndShareThemselves) {
    std::shared_ptr<varnex::Token> number;
    std::weak_ptr<varnex::Token> tree;
    {
        const auto parser = language_calc->parseCode("(1 + 23)", "calc.txt");
        tree = parser->parseTree;
        number = parser->lexer->tokens()[5];
    }
    language_calc->parseCode("0", ""); // the language lets go of its last run
    EXPECT_TRUE(tree.expired());
    ASSERT_NE(std::dynamic_pointer_cast<Token_calc<"Number">>(number), nullptr);
    EXPECT_EQ(number->toString(), "23");
    EXPECT_EQ(number->file(), "calc.txt");
    EXPECT_EQ(number->shared_from_this(), number);
    EXPECT_EQ(number.use_count(), 1);
}

// A class whose constructor throws gives its piece back: the arena is freed, which the leak
// checker sees.
TEST(TokenCalc, ATokenThatFailsToConstructLeavesNothingInTheArena) {
    struct Failing : Plus {
        Failing() : Plus(language_calc, "+", nullptr, 0, 0, 1, varnex::CommentType::None, "") {
            throw std::runtime_error("no");
        }
    };
    const varnex::TokenArenaHandle arena;
    EXPECT_THROW(calc::makeToken_calc<Failing>(arena), std::runtime_error);
}

// A static object made before everything else may keep tokens and read them in its destructor:
// what they borrow (symbols, file names, the generated language) lasts to the very end, and
// releasing them then is clean too.
TEST(TokenCalc, TokensKeptByAStaticObjectAreReadAtExit) {
    const auto run = testsupport::runProgramFile(EXIT_REPORT_PROBE, {"lang/calc.cgt"});
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "NonTerminal.<Add Exp> '1+(2*3)' generated.txt:1 Calc\n"
                          "Terminal.( '(' generated.txt:2 Calc\n"
                          "NonTerminal.<Mult Exp> '(2*3)' generated.txt:2 Calc\n"
                          "Terminal.Number '7' :1 Calc\n"
                          "NonTerminal.<Add Exp> '1+(2*3)' loaded.txt:1 (no language)\n"
                          "Terminal.( '(' loaded.txt:2 (no language)\n"
                          "NonTerminal.<Mult Exp> '(2*3)' loaded.txt:2 (no language)\n");
}

#if defined(VARNEX_ARENA_ASAN)
// A typed token used after its last reference went is reported, though its run's arena lives.
TEST(TokenCalc, ATypedTokenGivenBackIsReportedWhenUsed) {
    const varnex::TokenArenaHandle arena;
    auto plus = calc::makeToken_calc<Plus>(arena, language_calc, "+", nullptr, 0, 0, 1,
                                           varnex::CommentType::None, "");
    const volatile char* raw = reinterpret_cast<const volatile char*>(plus.get());
    plus.reset();
    EXPECT_DEATH(static_cast<void>(raw[sizeof(Plus) - 1]), "use-after-poison");
}
#endif

} // namespace
