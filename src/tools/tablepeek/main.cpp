// tablepeek: prints the header and every table of a grammar table file as text.
#include "varnex/varnex.h"

#include "kellorn/util/entry.h"
#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"
#include "kellorn/util/functional.h"
#include "kellorn/util/io.h"
#include "kellorn/util/writer.h"

#include <string>
#include <vector>

namespace tools::tablepeek {

using kellorn::util::out;
using kellorn::util::sformat;
using varnex::LALRAction;
using varnex::Language;
using varnex::Rule;
using varnex::Symbol;

void printUsage() {
    for (const char* line :
         {"Table Peek v0.3", "", "Dumps GOLD Parser Builder .cgt files to human-readable text.", "",
          "Usage: tablepeek languagefile.cgt",
          "       tablepeek languagefile.cgt > languagefile.cgt.txt"}) {
        out().write(line);
        out().newline();
    }
}

/// The tables point into each other without any check at load time, so every cross-table
/// index is checked here before it is followed.
template <typename Record>
const Record& at(const std::vector<Record>& table, int32_t index, const char* tableName) {
    // The check has to come before the cast below, where an index of -1 would turn into the
    // largest size_t. The message carries the index, the table and its length, enough to find the
    // bad reference in a dump.
    if (varnex::indexOutside(index, table.size()))
        throw kellorn::util::Exception(sformat("Index {} lies outside the {} table (length {})",
                                               index, tableName, table.size()));
    // The result refers into the caller's table and is valid only as long as that table is.
    return table[static_cast<size_t>(index)];
}

/// "s" for none, " ->" for one, "s ->" for more.
std::string countSuffix(size_t count) {
    // No edges end a line with "0 Edges", one with "1 Edge ->" and three with "3 Edges ->": the
    // arrow announces the rows below, so an empty list gets none.
    return count == 0 ? "s" : count == 1 ? " ->" : "s ->";
}

std::string ruleText(const Rule& rule, const std::vector<Symbol>& symbols) {
    // Folds the body onto the head's name, one space before each symbol: head E with body E, +, T
    // gives "E ::= E + T", and an empty body leaves "E ::=". A bad head or body index throws out
    // of at, so no partial text is returned.
    return kellorn::util::reduceTo(rule.subSymbolIndicies,
                                   at(symbols, rule.symbolIndex, "symbol").name + " ::=",
                                   [&](const std::string& text, int32_t index) {
                                       return text + " " + at(symbols, index, "symbol").name;
                                   });
}

std::string actionDetail(const LALRAction& action, const std::vector<Rule>& rules,
                         const std::vector<Symbol>& symbols) {
    // What target counts depends on the type: an LALR state for Shift and Goto, a rule for Reduce.
    // State numbers are only printed, so they are not checked against the state table.
    switch (action.type) {
    case LALRAction::Type::Shift:
        return sformat(" to LALR State #{}", action.target);
    case LALRAction::Type::Reduce:
        // Two checked steps, from the target to its rule and from the rule to its head symbol. If
        // rule 4 has the head Expr, target 4 gives " to Expr (Rule #4)".
        return sformat(" to {} (Rule #{})",
                       at(symbols, at(rules, action.target, "rule").symbolIndex, "symbol").name,
                       action.target);
    case LALRAction::Type::Goto:
        return sformat(" LALR State #{}", action.target);
    case LALRAction::Type::Accept:
        return sformat(" (Unused Index #{})", action.target);
    }
    // Reached by a type value that matches no case above. The switch has no default, so a new
    // enumerator without a case of its own ends up here as well.
    throw kellorn::util::Exception(
        sformat("Internal Error: Unexpected action type #{}", static_cast<int32_t>(action.type)));
}

// Each line is built whole before it is written, so a failure never leaves half a line.
template <typename... Args> void line(std::string_view pattern, const Args&... args) {
    out().write(sformat(pattern, args...));
    out().newline();
}

void printListing(const Language& language) {
    // Symbols and rules are kept for the whole listing, since the rule and LALR sections resolve
    // their indices through them. Output goes out line by line, so a bad index found late leaves
    // the earlier sections already written.
    const std::vector<Symbol> symbols = language.symbolTable();
    const auto charSets = language.charSetTable();
    const auto dfaStates = language.dfaTable();
    const std::vector<Rule> rules = language.ruleTable();
    const auto lalrStates = language.lalrTable();

    line("File    : {}", language.filename());
    line("Name    : {}", language.name());
    line("Version : {}", language.ver());
    line("Author  : {}", language.author());
    line("About   : {}", language.about());
    line("Case Sensitive : {}", language.caseSensitive());
    line("");
    line("Start Symbol Index  : {}", language.startSymbolIndex());
    line("EOF Symbol Index    : {}", language.eofSymbolIndex());
    line("Error Symbol Index  : {}", language.errorSymbolIndex());
    line("Symbol Table (Length {}) ->", symbols.size());
    // The number in brackets is the one by which rules and LALR actions refer to the symbol, so
    // rows must stay in table order.
    for (size_t i = 0; i < symbols.size(); ++i)
        line("  [{,-4}] : {,-12}: {}", i, varnex::symbolTypeToString(symbols[i].type),
             symbols[i].name);
    line("");
    line("Character Set Table (Length {}) ->", charSets.size());
    for (size_t i = 0; i < charSets.size(); ++i)
        line("  [{,-4}] : {}", i, charSets[i].chars);
    line("");
    line("Initial DFA State : {}", language.initialDFAState());
    line("DFA Table (Length {}) ->", dfaStates.size());
    for (size_t i = 0; i < dfaStates.size(); ++i) {
        const auto& state = dfaStates[i];
        // The accept symbol is printed as a bare number for accepting and other states alike. Like
        // the edges' indices below, it is not looked up, so a value outside its table does not
        // stop the listing.
        line("  [{,-4}] : Accept Symbol #{}: {}, {} Edge{}", i, state.acceptSymbolIndex,
             state.accept, state.edges.size(), countSuffix(state.edges.size()));
        for (size_t e = 0; e < state.edges.size(); ++e)
            line("           [{,-4}] : Char Set #{,-4} : Target DFA State #{,-4}", e,
                 state.edges[e].charSetIndex, state.edges[e].targetDFAStateIndex);
    }
    line("");
    line("Rule Table (Length {}) ->", rules.size());
    for (size_t i = 0; i < rules.size(); ++i)
        line("  [{,-4}] : {}", i, ruleText(rules[i], symbols));
    line("");
    line("Initial LALR State : {}", language.initialLALRState());
    line("LALR State Table (Length {}) ->", lalrStates.size());
    for (size_t i = 0; i < lalrStates.size(); ++i) {
        const auto& actions = lalrStates[i].actions;
        line("  [{,-4}] : {} Action{}", i, actions.size(), countSuffix(actions.size()));
        for (size_t a = 0; a < actions.size(); ++a) {
            // An unknown action type or a bad reduce target throws here, before the row is
            // written.
            const std::string detail = actionDetail(actions[a], rules, symbols);
            line("           [{,-4}] : If '{}' (#{}), {}{}", a,
                 at(symbols, actions[a].symbolId, "symbol").name, actions[a].symbolId,
                 LALRAction::typeToString(actions[a].type), detail);
        }
    }
    line("");
}

int run(const std::vector<std::string>& args) {
    // Set before the load below. The relative part is appended without a separator, so the path
    // from getExecPath has to end in one.
    varnex::Varnex::langDir() = kellorn::util::getExecPath() + "../lang/";
    // The file name is read from args[1], so exactly two entries are required; anything else
    // prints the usage and returns 1. Failures while loading or listing leave run as exceptions,
    // not as a return value.
    if (args.size() != 2) {
        printUsage();
        return 1;
    }
    const auto language = varnex::Varnex::loadCGT(args[1]);
    printListing(*language);
    return 0;
}

} // namespace tools::tablepeek

int main(int argc, char** argv) {
    return kellorn::util::runProgram(argc, argv, tools::tablepeek::run);
}
