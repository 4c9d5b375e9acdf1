// The calculator's evaluator on trees of the generated parser and on trees built by hand, which
// the parser never makes.
#include "samples/sumbaked/calculator.h"

#include "kellorn/util/exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace calc = samples::sumbaked::calc;
using calc::language_calc;
using calc::Token_calc;
using samples::sumbaked::Calculator;
using Tokens = std::vector<std::shared_ptr<varnex::Token>>;

std::string failureOf(Calculator& calculator, const auto& root) {
    try {
        calculator.valueOf(root);
    } catch (const kellorn::util::Exception& e) {
        return e.message();
    }
    return "no failure";
}

template <typename Terminal> std::shared_ptr<Terminal> terminal(const std::string& text) {
    return std::make_shared<Terminal>(language_calc, text, nullptr, 0, 0, 1,
                                      varnex::CommentType::None, "");
}

TEST(Calculator, EvaluatesTheParsersTree) {
    Calculator calculator;
    const std::vector<std::pair<std::string, long double>> cases = {
        {"1+2*3", 7}, {"(1+2)*3", 9}, {"8/4/2", 1}, {"8-2-1", 5},
        {"2--3", 5},  {"-(2)", -2},   {"007", 7},   {"7/2", 3.5L},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(calculator.valueOf(language_calc->parseCode(text, "")->parseTree), value) << text;
}

TEST(Calculator, RefusesTokensNoRuleClassMatches) {
    Calculator calculator;
    // Symbol classes of nonterminals, made without a rule class, and a terminal that is no
    // number.
    const auto addExp = std::make_shared<Token_calc<"<Add Exp>">>(Tokens{}, language_calc, 0);
    const auto multExp = std::make_shared<Token_calc<"<Mult Exp>">>(Tokens{}, language_calc, 3);
    EXPECT_EQ(failureOf(calculator, addExp), "Unhandled token: <Add Exp>");
    EXPECT_EQ(failureOf(calculator, multExp), "Unhandled token: <Mult Exp>");
    const std::shared_ptr<calc::Base_Token_calc> plus = terminal<Token_calc<"+">>("+");
    EXPECT_EQ(failureOf(calculator, plus), "Unhandled token: +");

    // The left operand goes first: its failure is the one reported.
    const auto sum = std::make_shared<Token_calc<"<Add Exp>", 0>>(
        Tokens{addExp, terminal<Token_calc<"+">>("+"), multExp}, language_calc);
    EXPECT_EQ(failureOf(calculator, std::shared_ptr<Token_calc<"<Add Exp>">>(sum)),
              "Unhandled token: <Add Exp>");

    // A child of another class than the body names is the parent's fault.
    const auto number = terminal<Token_calc<"Number">>("7");
    const auto parenthesised =
        std::make_shared<Token_calc<"<Value>", 9>>(Tokens{number, number, number}, language_calc);
    EXPECT_EQ(failureOf(calculator, std::shared_ptr<Token_calc<"<Value>">>(parenthesised)),
              "Unhandled token: <Value>");
    // Too few children.
    const auto empty = std::make_shared<Token_calc<"<Value>", 8>>(Tokens{}, language_calc);
    EXPECT_THROW(calculator.valueOf(std::shared_ptr<Token_calc<"<Value>">>(empty)),
                 std::out_of_range);

    // Nothing of a failed evaluation stays behind.
    const auto value = std::make_shared<Token_calc<"<Value>", 8>>(Tokens{number}, language_calc);
    EXPECT_EQ(calculator.valueOf(std::shared_ptr<Token_calc<"<Value>">>(value)), 7);
    EXPECT_THROW(calculator.valueOf(std::shared_ptr<Token_calc<"<Add Exp>">>()),
                 kellorn::util::IllegalArgumentException);
}

} // namespace
