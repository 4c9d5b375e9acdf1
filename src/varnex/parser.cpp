// The engine's own Parser members, compiled once here rather than in every program that
// includes the header.
#include "varnex/parser.h"

#include "kellorn/util/format.h"
#include "kellorn/util/writer.h"

#include <memory>
#include <string>
#include <vector>

namespace varnex {

Parser::~Parser() = default;

// All three tables are assigned before the first check, so an exception leaves them set while
// lalrIndex keeps its earlier value.
void Parser::getTables(const Language& lang) {
    using kellorn::util::sformat;
    lalrTable = lang._lalrTable;
    ruleTable = lang._ruleTable;
    symbolTable = lang._symbolTable;
    // Checked once here, so that the parse loop follows them unchecked.
    for (size_t i = 0; i < lalrTable.size(); ++i)
        for (const LALRAction& action : lalrTable[i].actions) {
            // The action type decides which table bounds the target: with 10 states and 4 rules,
            // target 7 passes for a Shift or Goto but throws for a Reduce. Targets of other action
            // types are not checked.
            const bool toState =
                action.type == LALRAction::Type::Shift || action.type == LALRAction::Type::Goto;
            const bool toRule = action.type == LALRAction::Type::Reduce;
            if ((toState && indexOutside(action.target, lalrTable.size())) ||
                (toRule && indexOutside(action.target, ruleTable.size())))
                throw InternalException(sformat(
                    "LALR state #{} has the action {}, whose target lies outside the {} table "
                    "(length {})",
                    i, action, toState ? "LALR" : "rule",
                    toState ? lalrTable.size() : ruleTable.size()));
        }
    for (size_t i = 0; i < ruleTable.size(); ++i) {
        const Rule& rule = ruleTable[i];
        // One bad index makes this false for good; a rule with no sub-symbols is judged by its
        // head alone.
        bool inside = !indexOutside(rule.symbolIndex, symbolTable.size());
        for (int32_t sub : rule.subSymbolIndicies)
            inside = inside && !indexOutside(sub, symbolTable.size());
        // This has to throw before the head is looked up, since symbolTable is indexed with
        // rule.symbolIndex just below.
        if (!inside)
            throw InternalException(
                sformat("Rule #{} {} names a symbol outside the symbol table (length {})", i, rule,
                        symbolTable.size()));
        // A reduction makes a nonterminal of the head: the token class would refuse any other.
        const Symbol& head = symbolTable[rule.symbolIndex];
        if (head.type != SymbolType::NonTerminal)
            throw InternalException(
                sformat("Rule #{} {} has the head symbol #{} \"{}\", which is not a nonterminal", i,
                        rule, rule.symbolIndex, head.name));
    }
    // Only the address is kept, so the language must outlive every use of lalrIndex.
    lalrIndex = &lang.lalrIndex();
}

// Prints one row per token in the stack's own order; every entry must be non-null. Line numbers
// are stored from 0 and shown from 1, widened to 64 bits first so that adding 1 to the largest
// int32_t cannot overflow.
void Parser::displayStack() const {
    for (const std::shared_ptr<Token>& token : tokenStack)
        kellorn::util::out().formatln("    {}({}): {,-25} '{}'", token->file(),
                                      int64_t{token->line()} + 1, token->fullName() + ":",
                                      token->toString(TokenToStringMode::Full));
}

} // namespace varnex
