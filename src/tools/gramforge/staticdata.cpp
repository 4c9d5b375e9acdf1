// The grammar as constant data of the generated language class: header constants, the five
// tables one row per line in the records' own source-literal forms, the symbol map and the
// cases of the symbol look-up.
#include "tools/gramforge/config.h"

#include "tools/gramforge/sourcetext.h"

#include "kellorn/util/format.h"
#include "kellorn/util/functional.h"

namespace tools::gramforge {

using kellorn::util::sformat;
using varnex::Symbol;

namespace {

/// "{Symbol(...), Symbol(...)}": the symbols bearing one name, as one braced list.
std::string symbolList(const std::vector<Symbol>& named) {
    std::string text = "{";
    for (size_t i = 0; i < named.size(); ++i)
        text += (i == 0 ? "" : ", ") + guardMarkers(named[i].toString());
    return text + "}";
}

} // namespace

template <typename Record>
std::string Config::langStaticDataReduction(std::string textSoFar, const Record& row) {
    textSoFar += "\n\t\t";
    textSoFar += guardMarkers(row.toString());
    textSoFar += ",";
    return textSoFar;
}

template <typename Record>
std::string Config::langStaticDataGenerate(const std::vector<Record>& table) const {
    return "{" + kellorn::util::reduceTo(table, std::string(), langStaticDataReduction<Record>) +
           "\n\t}";
}

template std::string Config::langStaticDataGenerate(const std::vector<varnex::Symbol>&) const;
template std::string Config::langStaticDataGenerate(const std::vector<varnex::CharSet>&) const;
template std::string Config::langStaticDataGenerate(const std::vector<varnex::Rule>&) const;
template std::string Config::langStaticDataGenerate(const std::vector<varnex::DFAState>&) const;
template std::string Config::langStaticDataGenerate(const std::vector<varnex::LALRState>&) const;

void Config::genStaticData() {
    std::string names = "{";
    for (const std::string& name : sortedNames)
        names += "\n\t\t" + quoted(name) + ",";
    names += "\n\t}";

    cvars["LANG_STATICDATA"] = sformat(
        "static inline const std::string staticName = {};\n"
        "\tstatic inline const std::string staticVer = {};\n"
        "\tstatic inline const std::string staticAuthor = {};\n"
        "\tstatic inline const std::string staticAbout = {};\n"
        "\tstatic constexpr bool staticCaseSensitive = {};\n"
        "\n"
        "\tstatic constexpr int32_t staticStartSymbolIndex = {};\n"
        "\tstatic constexpr int32_t staticInitialDFAState = {};\n"
        "\tstatic constexpr int32_t staticInitialLALRState = {};\n"
        "\tstatic constexpr int32_t staticEofSymbolIndex = {};\n"
        "\tstatic constexpr int32_t staticErrorSymbolIndex = {};\n"
        "\n"
        "\tstatic inline const std::vector<std::string> staticUniqueSymbolNameArray = {};\n"
        "\n"
        "\tstatic inline const std::vector<Symbol> staticSymbolTable = {};\n"
        "\n"
        "\tstatic inline const std::vector<CharSet> staticCharSetTable = {};\n"
        "\n"
        "\tstatic inline const std::vector<Rule> staticRuleTable = {};\n"
        "\n"
        "\tstatic inline const std::vector<DFAState> staticDFATable = {};\n"
        "\n"
        "\tstatic inline const std::vector<LALRState> staticLALRTable = {};",
        quoted(lang->name()), quoted(lang->ver()), quoted(lang->author()), quoted(lang->about()),
        lang->caseSensitive(), lang->startSymbolIndex(), lang->initialDFAState(),
        lang->initialLALRState(), lang->eofSymbolIndex(), lang->errorSymbolIndex(), names,
        langStaticDataGenerate(symbols), langStaticDataGenerate(lang->charSetTable()),
        langStaticDataGenerate(rules), langStaticDataGenerate(lang->dfaTable()),
        langStaticDataGenerate(lang->lalrTable()));

    std::string lookup = "{";
    for (size_t i = 0; i < sortedNames.size(); ++i)
        lookup += sformat("{}\n\t\t\t\t{{{,-20} , {}}", i == 0 ? "" : ",", quoted(sortedNames[i]),
                          symbolList(lang->symbolsByName(sortedNames[i])));
    lookup += "\n\t\t\t}";

    cvars["LANG_INIT"] = "name(staticName);\n"
                         "\t\tver(staticVer);\n"
                         "\t\tauthor(staticAuthor);\n"
                         "\t\tabout(staticAbout);\n"
                         "\t\tcaseSensitive(staticCaseSensitive);\n"
                         "\n"
                         "\t\tstartSymbolIndex(staticStartSymbolIndex);\n"
                         "\t\tinitialDFAState(staticInitialDFAState);\n"
                         "\t\tinitialLALRState(staticInitialLALRState);\n"
                         "\t\teofSymbolIndex(staticEofSymbolIndex);\n"
                         "\t\terrorSymbolIndex(staticErrorSymbolIndex);\n"
                         "\n"
                         "\t\tsymbolTable(staticSymbolTable);\n"
                         "\t\tcharSetTable(staticCharSetTable);\n"
                         "\t\truleTable(staticRuleTable);\n"
                         "\t\tdfaTable(staticDFATable);\n"
                         "\t\tlalrTable(staticLALRTable);\n"
                         "\n"
                         "\t\tsymbolLookup = " +
                         lookup + ";";

    std::string cases;
    for (const std::string& name : sortedNames)
        cases += sformat("if (name == {,-20} return {};\n\t\t\t", quoted(name) + ")",
                         symbolList(lang->symbolsByName(name)));
    cvars["LOOKUP_SYMBOL"] = cases + "return {};";
}

} // namespace tools::gramforge
