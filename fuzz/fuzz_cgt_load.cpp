// Arbitrary bytes as a grammar table file, loaded from memory as the front door loads a file,
// then every getter of the language and the text form of every record.
#include "fuzz_support.h"

#include "kellorn/util/datainput.h"
#include "kellorn/util/format.h"
#include "varnex/varnex.h"

#include <algorithm>
#include <memory>
#include <span>

namespace {

using fuzz::expectOnlyOurFailures;
using varnex::Language;

/// Names of the symbols a rule refers to, when every index lies inside the table.
bool ruleNames(const varnex::Rule& rule, const std::vector<varnex::Symbol>& symbols,
               std::string& head, std::vector<std::string>& body) {
    auto inside = [&](int32_t index) {
        return index >= 0 && static_cast<size_t>(index) < symbols.size();
    };
    if (!inside(rule.symbolIndex))
        return false;
    head = symbols[static_cast<size_t>(rule.symbolIndex)].name;
    for (int32_t index : rule.subSymbolIndicies) {
        if (!inside(index))
            return false;
        body.push_back(symbols[static_cast<size_t>(index)].name);
    }
    return true;
}

void askEverything(const Language& lang) {
    std::string sink;
    expectOnlyOurFailures([&] {
        sink += kellorn::util::sformat(
            "{}{}{}{}{}{}{}{}{}{}{}", lang.name(), lang.ver(), lang.author(), lang.about(),
            lang.caseSensitive(), lang.filename(), lang.startSymbolIndex(), lang.initialDFAState(),
            lang.initialLALRState(), lang.eofSymbolIndex(), lang.errorSymbolIndex());
    });
    // Each table on its own: a record that cannot be written stops only its own table.
    expectOnlyOurFailures([&] { sink += kellorn::util::sformat("{}", lang.symbolTable()); });
    expectOnlyOurFailures([&] { sink += kellorn::util::sformat("{}", lang.charSetTable()); });
    expectOnlyOurFailures([&] { sink += kellorn::util::sformat("{}", lang.ruleTable()); });
    expectOnlyOurFailures([&] { sink += kellorn::util::sformat("{}", lang.dfaTable()); });
    expectOnlyOurFailures([&] { sink += kellorn::util::sformat("{}", lang.lalrTable()); });
    expectOnlyOurFailures([&] { sink += lang.eofSymbol().toString(); });
    expectOnlyOurFailures([&] { sink += lang.errorSymbol().toString(); });
    for (const std::string& name : lang.uniqueSymbolNames()) {
        sink += lang.isSymbolNameValid(name) ? "v" : "-";
        sink += lang.isSymbolNameAmbiguous(name) ? "a" : "-";
        sink += std::to_string(lang.symbolsByName(name).size());
        sink += std::to_string(lang.symbolTypesByName(name).size());
        expectOnlyOurFailures([&] { sink += lang.symbolTypesStrByName(name); });
    }
    // A look-up scans the whole rule table, so a few rules tell as much as all of them.
    const std::vector<varnex::Symbol> symbols = lang.symbolTable();
    const std::vector<varnex::Rule> rules = lang.ruleTable();
    for (const varnex::Rule& rule : std::span(rules).first(std::min<size_t>(rules.size(), 8))) {
        std::string head;
        std::vector<std::string> body;
        if (ruleNames(rule, symbols, head, body))
            expectOnlyOurFailures([&] { sink += std::to_string(lang.ruleIdOf(head, body)); });
    }
    expectOnlyOurFailures([&] { lang.ruleIdOf("<no such symbol>", {"no such symbol"}); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    expectOnlyOurFailures([&] {
        auto input = kellorn::util::DataInput::fromBytes(std::string(fuzz::asText(data, size)));
        const std::shared_ptr<Language> lang = varnex::Varnex::loadCGT(input, "fuzz.cgt");
        askEverything(*lang);
    });
    return 0;
}
