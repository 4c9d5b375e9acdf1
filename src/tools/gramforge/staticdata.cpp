// The grammar as constant data of the generated language class: header constants, the five
// tables one row per line, the symbol map and the cases of the symbol look-up. Everything is
// plain constexpr data (varnex/statictables.h), which compilers read in linear time; a row's
// list stands, one row per line, in a flat array of its table, in the records' own literal
// forms where the records are plain data.
#include "tools/gramforge/config.h"

#include "tools/gramforge/sourcetext.h"

#include "kellorn/util/format.h"
#include "kellorn/util/unicode.h"

#include <algorithm>

namespace tools::gramforge {

using kellorn::util::sformat;
using varnex::Symbol;

namespace {

/// The text followed by spaces up to `width` characters (not bytes).
std::string padded(const std::string& text, size_t width) {
    const size_t count = kellorn::util::unicode::toUtf32(text).size();
    return text + std::string(count < width ? width - count : 0, ' ');
}

std::string staticSymbol(const Symbol& symbol) {
    return sformat("StaticSymbol({},{},{})", quoted(symbol.name),
                   fullSymbolTypeToString(symbol.type), symbol.id);
}

/// "{StaticSymbol(...), StaticSymbol(...)}": the symbols bearing one name, as one braced list.
std::string symbolList(const std::vector<Symbol>& named) {
    std::string text = "{";
    for (size_t i = 0; i < named.size(); ++i)
        text += (i == 0 ? "" : ", ") + staticSymbol(named[i]);
    return text + "}";
}

/// One constexpr array: "std::array<Type, N> name = {", the rows one per line, each followed by
/// a comma, and "}".
std::string array(const std::string& type, const std::string& name,
                  const std::vector<std::string>& rows, size_t count) {
    std::string text = sformat("static constexpr std::array<{}, {}> {} = {{", type, count, name);
    for (const std::string& row : rows)
        text += "\n\t\t" + row;
    return text + "\n\t};";
}

/// A table whose rows hold a list: the rows with their lists' places, and the lists in one
/// flat array, each row's list on a line of its own.
template <typename Row, typename Element, typename RowText, typename ElementText>
std::string flatTable(const std::vector<Row>& table, const std::string& rowType,
                      const std::string& name, const std::string& elementType,
                      const std::string& elementsName,
                      const std::vector<Element>& (*listOf)(const Row&), RowText rowText,
                      ElementText elementText) {
    std::vector<std::string> rows;
    std::vector<std::string> lists;
    size_t first = 0;
    for (const Row& row : table) {
        const std::vector<Element>& list = listOf(row);
        rows.push_back(rowText(row, first, list.size()));
        if (!list.empty()) {
            std::string line;
            for (const Element& element : list)
                line += (line.empty() ? "" : " ") + elementText(element) + ",";
            lists.push_back(line);
        }
        first += list.size();
    }
    return array(elementType, elementsName, lists, first) + "\n\t" +
           array(rowType, name, rows, table.size());
}

template <typename Record> std::string recordText(const Record& record) {
    return guardMarkers(record.toString());
}

} // namespace

void Config::genStaticData() {
    std::vector<std::string> names;
    for (const std::string& name : sortedNames)
        names.push_back(quoted(name) + ",");

    std::vector<std::string> symbolRows;
    for (const Symbol& symbol : symbols)
        symbolRows.push_back(staticSymbol(symbol) + ",");
    std::vector<std::string> charSetRows;
    for (const varnex::CharSet& charSet : lang->charSetTable())
        charSetRows.push_back("StaticCharSet(U\"" + quotedInner(charSet.chars) + "\"),");

    const std::string ruleTable = flatTable(
        rules, "StaticRule", "staticRuleTable", "int32_t", "staticRuleBodies",
        +[](const varnex::Rule& rule) -> const std::vector<int32_t>& {
            return rule.subSymbolIndicies;
        },
        [](const varnex::Rule& rule, size_t first, size_t count) {
            return sformat("StaticRule{{ {}, {}, {} },", rule.symbolIndex, first, count);
        },
        [](int32_t index) { return std::to_string(index); });
    const std::string dfaTable = flatTable(
        lang->dfaTable(), "StaticDFAState", "staticDFATable", "DFAStateEdge", "staticDFAEdges",
        +[](const varnex::DFAState& state) -> const std::vector<varnex::DFAStateEdge>& {
            return state.edges;
        },
        [](const varnex::DFAState& state, size_t first, size_t count) {
            return sformat("StaticDFAState{{ {}, {}, {}, {} },", state.accept,
                           state.acceptSymbolIndex, first, count);
        },
        [](const varnex::DFAStateEdge& edge) { return recordText(edge); });
    const std::string lalrTable = flatTable(
        lang->lalrTable(), "StaticLALRState", "staticLALRTable", "LALRAction", "staticLALRActions",
        +[](const varnex::LALRState& state) -> const std::vector<varnex::LALRAction>& {
            return state.actions;
        },
        [](const varnex::LALRState&, size_t first, size_t count) {
            return sformat("StaticLALRState{{ {}, {} },", first, count);
        },
        [](const varnex::LALRAction& action) { return recordText(action); });

    cvars["LANG_STATICDATA"] = sformat(
        "static constexpr std::string_view staticName = {};\n"
        "\tstatic constexpr std::string_view staticVer = {};\n"
        "\tstatic constexpr std::string_view staticAuthor = {};\n"
        "\tstatic constexpr std::string_view staticAbout = {};\n"
        "\tstatic constexpr bool staticCaseSensitive = {};\n"
        "\n"
        "\tstatic constexpr int32_t staticStartSymbolIndex = {};\n"
        "\tstatic constexpr int32_t staticInitialDFAState = {};\n"
        "\tstatic constexpr int32_t staticInitialLALRState = {};\n"
        "\tstatic constexpr int32_t staticEofSymbolIndex = {};\n"
        "\tstatic constexpr int32_t staticErrorSymbolIndex = {};\n"
        "\n"
        "\t{}\n"
        "\n"
        "\t{}\n"
        "\n"
        "\t{}\n"
        "\n"
        "\t{}\n"
        "\n"
        "\t{}\n"
        "\n"
        "\t{}",
        quoted(lang->name()), quoted(lang->ver()), quoted(lang->author()), quoted(lang->about()),
        lang->caseSensitive(), lang->startSymbolIndex(), lang->initialDFAState(),
        lang->initialLALRState(), lang->eofSymbolIndex(), lang->errorSymbolIndex(),
        array("std::string_view", "staticUniqueSymbolNameArray", names, names.size()),
        array("StaticSymbol", "staticSymbolTable", symbolRows, symbolRows.size()),
        array("StaticCharSet", "staticCharSetTable", charSetRows, charSetRows.size()), ruleTable,
        dfaTable, lalrTable);

    // The map as constant data of the constructor, made into the language's map once. Its
    // entries open with braces, so the array's own pair is written out.
    std::string lookup = sformat("static constexpr std::array<StaticSymbolEntry, {}> "
                                 "staticSymbolMap = {{{{",
                                 sortedNames.size());
    for (size_t i = 0; i < sortedNames.size(); ++i)
        lookup +=
            sformat("{}\n\t\t\t\t{{{} , {}}", i == 0 ? "" : ",", padded(quoted(sortedNames[i]), 20),
                    symbolList(lang->symbolsByName(sortedNames[i])));
    lookup += "\n\t\t\t}};";

    cvars["LANG_INIT"] = "name(std::string(staticName));\n"
                         "\t\tver(std::string(staticVer));\n"
                         "\t\tauthor(std::string(staticAuthor));\n"
                         "\t\tabout(std::string(staticAbout));\n"
                         "\t\tcaseSensitive(staticCaseSensitive);\n"
                         "\n"
                         "\t\tstartSymbolIndex(staticStartSymbolIndex);\n"
                         "\t\tinitialDFAState(staticInitialDFAState);\n"
                         "\t\tinitialLALRState(staticInitialLALRState);\n"
                         "\t\teofSymbolIndex(staticEofSymbolIndex);\n"
                         "\t\terrorSymbolIndex(staticErrorSymbolIndex);\n"
                         "\n"
                         "\t\tsymbolTable(makeSymbols(staticSymbolTable));\n"
                         "\t\tcharSetTable(makeCharSets(staticCharSetTable));\n"
                         "\t\truleTable(makeRules(staticRuleTable, staticRuleBodies));\n"
                         "\t\tdfaTable(makeDFAStates(staticDFATable, staticDFAEdges));\n"
                         "\t\tlalrTable(makeLALRStates(staticLALRTable, staticLALRActions));\n"
                         "\n"
                         "\t\t" +
                         lookup + "\n\t\tsymbolLookup = makeSymbolLookup(staticSymbolMap);";

    std::string cases;
    for (const std::string& name : sortedNames)
        cases += sformat("if (name == {} return makeSymbols({});\n\t\t\t",
                         padded(quoted(name) + ")", 20), symbolList(lang->symbolsByName(name)));
    cvars["LOOKUP_SYMBOL"] = cases + "return {};";
}

} // namespace tools::gramforge
