// The compile-time selection chains of the generated token module: links in the order the
// grammar gives them, each "else if constexpr" on a line of its own, ending in a failure with a
// fixed message. The parameters cannot be spliced into a static_assert message, so the
// messages name them where their values would stand.
#include "tools/gramforge/config.h"

#include "tools/gramforge/sourcetext.h"

#include "kellorn/util/format.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tools::gramforge {

using kellorn::util::sformat;
using varnex::Rule;
using varnex::Symbol;
using varnex::SymbolType;

namespace {

// One branch of a chain: the condition to test and the complete statement it selects.
struct Link {
    std::string condition;
    std::string declaration;
};

// Links A and B with statements X and Y become "if constexpr (A) X else if constexpr (B) Y else
// static_assert(...)", spread over indented lines. `failure` is the whole argument list of that
// assertion, condition and message. Without links the assertion stands alone, since an else needs
// an if before it.
std::string chain(const std::vector<Link>& links, const std::string& failure) {
    std::string text;
    for (size_t i = 0; i < links.size(); ++i)
        text += sformat("\t{}if constexpr ({})\n\t\t{}\n", i == 0 ? "" : "else ",
                        links[i].condition, links[i].declaration);
    const std::string assertion = "static_assert(" + failure + ");";
    return links.empty() ? "\t" + assertion : text + "\telse\n\t\t" + assertion;
}

} // namespace

// Builds seven chains as text and stores each in `cvars`. The four names read first must already
// be there, and `symbols`, `rules` and `sortedNames` must be filled. One `links` vector serves all
// the chains, so it has to be cleared before each new one.
void Config::genTokenChains() {
    const std::string tc = cvars.at("TOKEN_CLASSNAME");
    const std::string subTokenType = cvars.at("SUBTOKENTYPE_NAME");
    const std::string isCorrectToken = cvars.at("IS_CORRECT_TOKEN_FUNCNAME");
    const std::string ruleIdOf = cvars.at("RULE_ID_OF_FUNCNAME");
    // The condition depends on template parameters, so the assertion is judged when its branch is
    // instantiated; a plain false could be rejected even where a link matches.
    const std::string invalidTypeAndName =
        sformat("invalidSelection<staticSymbolType, staticName>, \"Invalid token: "
                "{}!(SymbolType.staticSymbolType, 'staticName')\"",
                tc);
    auto nameOf = [&](int32_t index) -> const Symbol& {
        return symbols[static_cast<size_t>(index)];
    };
    // A name is compared by its place among the sorted names, which the generated module finds
    // once for each name a program writes: every link compares small integers.
    std::map<std::string, size_t> nameIndex;
    for (size_t i = 0; i < sortedNames.size(); ++i)
        nameIndex[sortedNames[i]] = i;
    // With sorted names "*" and "+", the name "+" gives "staticName.index == 1". A name absent
    // from `sortedNames` makes at() throw, so each symbol name used here has to be in that list.
    auto nameIs = [&](const std::string& name) {
        return sformat("staticName.index == {}", nameIndex.at(name));
    };
    auto typeAndNameCondition = [&](const Symbol& symbol) {
        return sformat("staticSymbolType == {} && {}", fullSymbolTypeToString(symbol.type),
                       nameIs(symbol.name));
    };

    std::vector<Link> links;
    for (const std::string& name : sortedNames) {
        const std::vector<Symbol> named = lang->symbolsByName(name);
        // A name without a symbol gets no link and so ends in the failure branch; the check also
        // keeps front() below off an empty vector.
        if (named.empty())
            continue;
        // Starts with the first symbol of this name and adds the later ones that share it.
        // Comparing a position with an id relies on a symbol's id being its place in `symbols`.
        std::vector<SymbolType> types{named.front().type};
        for (size_t i = 0; i < symbols.size(); ++i)
            if (static_cast<int64_t>(i) > named.front().id && symbols[i].name == name)
                types.push_back(symbols[i].type);
        std::string declaration;
        if (types.size() == 1) {
            declaration = sformat("return std::type_identity<_{}<{}, staticName>>{{};", tc,
                                  fullSymbolTypeToString(types.front()));
        } else {
            std::string typeList;
            for (SymbolType type : types)
                typeList += (typeList.empty() ? "" : ", ") + fullSymbolTypeToString(type);
            // A name shared by several symbols still gets a link, but one that fails with the list
            // of possible types instead of picking one. The doubled escapes remain escapes in the
            // generated literal, so its inner quotes do not end it.
            declaration = sformat(
                "static_assert(invalidSelection<staticName>, \"{}!('{}') is ambiguous, please "
                "specify SymbolType (ex: {}!(SymbolType.Terminal, \\\"+\\\"))\\nPossible types: "
                "[{}]\");",
                tc, quotedInner(name), tc, typeList);
        }
        links.push_back({nameIs(name), declaration});
    }
    cvars["TOKEN_TEMPLATE_1P"] = chain(
        links, sformat("invalidSelection<staticName>, \"Invalid token: {}!('staticName')\"", tc));

    // With the type given as well, symbols that share a name are told apart, so each symbol has
    // its own link and no ambiguity case is needed.
    links.clear();
    for (const Symbol& symbol : symbols)
        links.push_back(
            {typeAndNameCondition(symbol),
             sformat("return std::type_identity<_{}<staticSymbolType, staticName>>{{};", tc)});
    cvars["TOKEN_TEMPLATE_2P"] = chain(links, invalidTypeAndName);

    // The rule number alone would identify the rule, but the name is tested too, so that a number
    // paired with another symbol's name ends in the failure. The number is the rule's position in
    // `rules`.
    links.clear();
    for (size_t r = 0; r < rules.size(); ++r)
        links.push_back(
            {sformat("staticRuleId == {} && {}", r, nameIs(nameOf(rules[r].symbolIndex).name)),
             sformat("return std::type_identity<_{}<SymbolType::NonTerminal, staticName, "
                     "staticRuleId>>{{};",
                     tc)});
    cvars["TOKEN_TEMPLATE_RULE"] =
        chain(links, sformat("invalidSelection<staticName, staticRuleId>, \"Invalid token: "
                             "{}!('staticName', staticRuleId)\"",
                             tc));

    // One link per position in each rule body. If rule 0 is <Add Exp> "+" <Mult Exp>, it gives
    // links for (0, 0), (0, 1) and (0, 2), each returning the class of the symbol at that place. A
    // rule with an empty body adds none.
    links.clear();
    for (size_t r = 0; r < rules.size(); ++r)
        for (size_t k = 0; k < rules[r].subSymbolIndicies.size(); ++k)
            links.push_back({sformat("ruleId == {} && index == {}", r, k),
                             sformat("return std::type_identity<{}>{{};",
                                     tokenClassOf(nameOf(rules[r].subSymbolIndicies[k])))});
    cvars["SUBTOKENTYPE_TEMPLATE"] = chain(
        links, sformat("invalidSelection<ruleId, index>, \"Invalid subtoken: {}!(ruleId, index)\"",
                       subTokenType));

    links.clear();
    for (const Symbol& symbol : symbols)
        if (symbol.type != SymbolType::NonTerminal)
            links.push_back({typeAndNameCondition(symbol), sformat("return {};", symbol.id)});
    cvars["SET_STATICID_TERM"] = chain(links, invalidTypeAndName);

    // The name suffices here because the loop takes nonterminals alone. The failure text still
    // uses staticSymbolType, so the template that receives this chain needs that parameter as
    // well.
    links.clear();
    for (const Symbol& symbol : symbols)
        if (symbol.type == SymbolType::NonTerminal)
            links.push_back({nameIs(symbol.name), sformat("return {};", symbol.id)});
    cvars["SET_STATICID_NONTERM"] = chain(links, invalidTypeAndName);

    // Finds a rule from its symbol's name and the classes of its body. A body of three symbols
    // asks for a count of 3 and then checks positions 0, 1 and 2. An empty body asks for a count
    // of 1, like a body of one symbol, and the -1 check keeps the two apart. Should two rules have
    // equal conditions, the lower number wins.
    links.clear();
    for (size_t r = 0; r < rules.size(); ++r) {
        const Rule& rule = rules[r];
        const size_t n = rule.subSymbolIndicies.size();
        std::string condition = sformat("{} && sizeof...(subTokenTypes) == {}",
                                        nameIs(nameOf(rule.symbolIndex).name), n == 0 ? 1 : n);
        // An empty body is matched by one class that no symbol has: the null name's (-1).
        if (n == 0)
            condition += sformat("\n\t\t&& {}<SubTokenAt<0, subTokenTypes...>, "
                                 "SymbolType::Terminal, -1>",
                                 isCorrectToken);
        // Type and name index are both compared, since symbols of different types can have the
        // same name.
        for (size_t k = 0; k < n; ++k) {
            const Symbol& sub = nameOf(rule.subSymbolIndicies[k]);
            condition +=
                sformat("\n\t\t&& {}<SubTokenAt<{}, subTokenTypes...>, {}, {}>", isCorrectToken, k,
                        fullSymbolTypeToString(sub.type), nameIndex.at(sub.name));
        }
        links.push_back({condition, sformat("return {};", r)});
    }
    cvars["RULE_ID_OF"] = chain(
        links, sformat("invalidSelection<staticName>, \"Invalid rule: {}!('staticName', ...)\"",
                       ruleIdOf));
}

} // namespace tools::gramforge
