// The calculator's evaluation of a typed tree of the generated calculator language, in extended
// precision.
#pragma once

#include "samples/sumbaked/calc/all.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"

#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace samples::sumbaked {

using Number = calc::Token_calc<"Number">;
using AddExp = calc::Token_calc<"<Add Exp>">;
using MultExp = calc::Token_calc<"<Mult Exp>">;
using NegateExp = calc::Token_calc<"<Negate Exp>">;
using Value = calc::Token_calc<"<Value>">;

/// Each token class has a `calculate` of its own, which tells the rule classes of its symbol
/// apart at run time. None of them calls another: they leave their operands, and the
/// arithmetic that joins their values, on a work list, so that an expression nested far deeper
/// than the call stack could follow gives its value all the same.
class Calculator {
    enum class Operation { Add, Subtract, Multiply, Divide, Negate };
    /// What is left to do, the next step last.
    using Step = std::variant<Operation, std::shared_ptr<Number>, std::shared_ptr<AddExp>,
                              std::shared_ptr<MultExp>, std::shared_ptr<NegateExp>,
                              std::shared_ptr<Value>, std::shared_ptr<calc::Base_Token_calc>>;

    template <typename TokenClass, typename Variant> struct IsStep;
    template <typename TokenClass, typename... Steps>
    struct IsStep<TokenClass, std::variant<Steps...>>
        : std::disjunction<std::is_same<std::shared_ptr<TokenClass>, Steps>...> {};

public:
    /// The value of the tree below `root` (the parser's typed `parseTree`, say). A left operand
    /// is evaluated completely before the right one.
    template <typename TokenClass>
    requires IsStep<TokenClass, Step>::value long double
    valueOf(const std::shared_ptr<TokenClass>& root) {
        if (!root)
            throw kellorn::util::IllegalArgumentException("Calculator: no tree to evaluate");
        _steps.clear();
        _values.clear();
        _steps.emplace_back(std::in_place_type<std::shared_ptr<TokenClass>>, root);
        while (!_steps.empty()) {
            Step step = std::move(_steps.back());
            _steps.pop_back();
            // "this->" spelled out: clang 14 takes the capture for unused otherwise.
            std::visit([this](const auto& next) { this->perform(next); }, step);
        }
        return _values.back();
    }

private:
    void calculate(const Number& token) {
        _values.push_back(std::strtold(token.toString().c_str(), nullptr));
    }

    void calculate(const AddExp& token) {
        if (const auto* single = as<calc::Token_calc<"<Add Exp>", 2>>(token))
            pend(single->sub<0>(), token);
        else if (const auto* sum = as<calc::Token_calc<"<Add Exp>", 0>>(token))
            pend(Operation::Add, sum->sub<0>(), sum->sub<2>(), token);
        else if (const auto* difference = as<calc::Token_calc<"<Add Exp>", 1>>(token))
            pend(Operation::Subtract, difference->sub<0>(), difference->sub<2>(), token);
        else
            throw unhandled(token);
    }

    void calculate(const MultExp& token) {
        if (const auto* single = as<calc::Token_calc<"<Mult Exp>", 5>>(token))
            pend(single->sub<0>(), token);
        else if (const auto* product = as<calc::Token_calc<"<Mult Exp>", 3>>(token))
            pend(Operation::Multiply, product->sub<0>(), product->sub<2>(), token);
        else if (const auto* quotient = as<calc::Token_calc<"<Mult Exp>", 4>>(token))
            pend(Operation::Divide, quotient->sub<0>(), quotient->sub<2>(), token);
        else
            throw unhandled(token);
    }

    void calculate(const NegateExp& token) {
        if (const auto* single = as<calc::Token_calc<"<Negate Exp>", 7>>(token))
            pend(single->sub<0>(), token);
        else if (const auto* negation = as<calc::Token_calc<"<Negate Exp>", 6>>(token)) {
            _steps.emplace_back(Operation::Negate);
            pend(negation->sub<1>(), token);
        } else
            throw unhandled(token);
    }

    void calculate(const Value& token) {
        if (const auto* number = as<calc::Token_calc<"<Value>", 8>>(token))
            pend(number->sub<0>(), token);
        else if (const auto* parenthesised = as<calc::Token_calc<"<Value>", 9>>(token))
            pend(parenthesised->sub<1>(), token);
        else
            throw unhandled(token);
    }

    void calculate(const calc::Base_Token_calc& token) { throw unhandled(token); }

    template <typename TokenClass> void perform(const std::shared_ptr<TokenClass>& token) {
        calculate(*token);
    }

    void perform(Operation operation) {
        const long double right = _values.back();
        if (operation != Operation::Negate)
            _values.pop_back();
        long double& result = _values.back();
        switch (operation) {
        case Operation::Add:
            result += right;
            break;
        case Operation::Subtract:
            result -= right;
            break;
        case Operation::Multiply:
            result *= right;
            break;
        case Operation::Divide:
            result /= right;
            break;
        case Operation::Negate:
            result = -result;
            break;
        }
    }

    /// The operand is calculated next. A missing one (a child of another class than the rule's
    /// body names, in a tree some other code built) is the parent's fault.
    template <typename TokenClass>
    void pend(std::shared_ptr<TokenClass> operand, const calc::Base_Token_calc& parent) {
        if (!operand)
            throw unhandled(parent);
        _steps.emplace_back(std::in_place_type<std::shared_ptr<TokenClass>>, std::move(operand));
    }

    /// The left operand is calculated next, then the right one, then the operation joins them.
    template <typename Left, typename Right>
    void pend(Operation operation, std::shared_ptr<Left> left, std::shared_ptr<Right> right,
              const calc::Base_Token_calc& parent) {
        if (!left || !right)
            throw unhandled(parent);
        _steps.emplace_back(operation);
        pend(std::move(right), parent);
        pend(std::move(left), parent);
    }

    template <typename RuleClass> static const RuleClass* as(const calc::Base_Token_calc& token) {
        return dynamic_cast<const RuleClass*>(&token);
    }

    static kellorn::util::Exception unhandled(const calc::Base_Token_calc& token) {
        return kellorn::util::Exception(
            kellorn::util::sformat("Unhandled token: {}", token.name()));
    }

    std::vector<Step> _steps;
    std::vector<long double> _values;
};

} // namespace samples::sumbaked
