// sumloaded: the calculator on the calculator grammar's table file, loaded when it starts.
// Reads one expression per line at a prompt, parses it with the loaded language and evaluates
// the tree by matching its tokens against the grammar's symbol and rule names.
#include "samples/dialogue.h"
#include "varnex/varnex.h"

#include "kellorn/util/entry.h"
#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"
#include "kellorn/util/io.h"
#include "kellorn/util/writer.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace samples::sumloaded {

using kellorn::util::out;
using varnex::Token;

/// One shape of token the calculator knows: a symbol name, with a rule's body for a
/// nonterminal, and how its value comes from the values of the children named in `operands`.
struct Pattern {
    enum class Value { Number, Operand, Sum, Difference, Product, Quotient, Negation };
    std::string head;
    std::vector<std::string> body;
    Value value;
    std::vector<size_t> operands;
};

/// Tried in this order; the first that matches decides.
const std::vector<Pattern>& patterns() {
    using V = Pattern::Value;
    static const std::vector<Pattern> all = {
        {"Number", {}, V::Number, {}},
        {"<Add Exp>", {"<Mult Exp>"}, V::Operand, {0}},
        {"<Add Exp>", {"<Add Exp>", "+", "<Mult Exp>"}, V::Sum, {0, 2}},
        {"<Add Exp>", {"<Add Exp>", "-", "<Mult Exp>"}, V::Difference, {0, 2}},
        {"<Mult Exp>", {"<Negate Exp>"}, V::Operand, {0}},
        {"<Mult Exp>", {"<Mult Exp>", "*", "<Negate Exp>"}, V::Product, {0, 2}},
        {"<Mult Exp>", {"<Mult Exp>", "/", "<Negate Exp>"}, V::Quotient, {0, 2}},
        {"<Negate Exp>", {"<Value>"}, V::Operand, {0}},
        {"<Negate Exp>", {"-", "<Value>"}, V::Negation, {1}},
        {"<Value>", {"Number"}, V::Operand, {0}},
        {"<Value>", {"(", "<Add Exp>", ")"}, V::Operand, {1}},
    };
    return all;
}

class Calculator {
public:
    /// The value of the tree. Works with stacks of its own, so that an expression nested deeper
    /// than the call stack could follow gives its value all the same; the left operand is done
    /// before the right one.
    long double calculate(const Token& root) {
        struct Frame {
            const Token* token;
            const Pattern* pattern;
            size_t next; ///< the operand to evaluate next
        };
        std::vector<Frame> pending;
        std::vector<long double> values;
        auto start = [&](const Token& token) {
            const Pattern& pattern = patternOf(token);
            if (pattern.value == Pattern::Value::Number)
                values.push_back(std::strtold(token.toString().c_str(), nullptr));
            else
                pending.push_back({&token, &pattern, 0});
        };
        start(root);
        while (!pending.empty()) {
            Frame& frame = pending.back();
            if (frame.next < frame.pattern->operands.size()) {
                start(childOf(*frame.token, frame.pattern->operands[frame.next++]));
                continue;
            }
            const long double right = values.back();
            if (frame.pattern->operands.size() == 2)
                values.pop_back();
            long double& result = values.back();
            switch (frame.pattern->value) {
            case Pattern::Value::Sum:
                result += right;
                break;
            case Pattern::Value::Difference:
                result -= right;
                break;
            case Pattern::Value::Product:
                result *= right;
                break;
            case Pattern::Value::Quotient:
                result /= right;
                break;
            case Pattern::Value::Negation:
                result = -result;
                break;
            default:
                break;
            }
            pending.pop_back();
        }
        return values.back();
    }

private:
    /// The first pattern the token matches. Token::matches asks the language about every name
    /// each time, and its answer depends only on the token's rule (a terminal's: its name), so
    /// it is asked once per rule; what it raises is raised every time.
    const Pattern& patternOf(const Token& token) {
        const bool nonTerminal = token.type() == varnex::SymbolType::NonTerminal;
        std::map<std::string, const Pattern*>& known = nonTerminal ? _byRule : _byTerminal;
        const std::string key = nonTerminal ? std::to_string(token.ruleId()) : token.name();
        auto found = known.find(key);
        if (found == known.end()) {
            const Pattern* match = nullptr;
            for (const Pattern& pattern : patterns())
                if (token.matches(pattern.head, pattern.body)) {
                    match = &pattern;
                    break;
                }
            found = known.emplace(key, match).first;
        }
        if (found->second == nullptr)
            throw kellorn::util::Exception(
                kellorn::util::sformat("Unhandled token: {}", token.name()));
        return *found->second;
    }

    static const Token& childOf(const Token& token, size_t index) {
        if (index >= token.subX.size() || !token.subX[index])
            throw kellorn::util::Exception(
                kellorn::util::sformat("Unhandled token: {}", token.name()));
        return *token.subX[index];
    }

    std::map<std::string, const Pattern*> _byRule;
    std::map<std::string, const Pattern*> _byTerminal;
};

int main(const std::vector<std::string>&) {
    varnex::Varnex::langDir() = kellorn::util::getExecPath() + "../lang/";
    printLine("Calculator");
    out().write("Loading language...");
    out().flush();
    const std::shared_ptr<varnex::Language> language = varnex::Varnex::loadLanguage("calc");
    printLine("done!");
    Calculator calculator;
    return runDialogue([&](const std::string& line) {
        const std::shared_ptr<varnex::Parser> parser = language->parseCodeX(line, "");
        return calculator.calculate(*parser->parseTreeX);
    });
}

} // namespace samples::sumloaded

int main(int argc, char** argv) {
    return kellorn::util::runProgram(argc, argv, samples::sumloaded::main);
}
