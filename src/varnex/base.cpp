/*
 * Writes the records of the grammar tables as C++ expressions that name their type and list their
 * fields, and holds the records' constructors. States and rules nest their lists through one
 * shared helper, so a state's text contains the texts of its edges or actions. Enum values have a
 * bare name for display and a qualified one, built from the bare one, for source text; a value
 * outside the enum throws, and so does the toString that meets it. The static data generator puts
 * some of these texts into generated classes, so their form must remain valid C++.
 */
#include "varnex/base.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"
#include "kellorn/util/functional.h"
#include "kellorn/util/text.h"

namespace varnex {

using kellorn::util::sformat;

namespace {

/// A list as a C++ braced initializer: "{", the elements' own texts joined by ", ", "}".
template <typename Record> std::string bracedList(const std::vector<Record>& records) {
    // The separator goes before every element but the first: 3 and 5 give "{3, 5}", and an empty
    // list gives "{}".
    std::string text = "{";
    for (size_t i = 0; i < records.size(); ++i) {
        if (i > 0)
            text += ", ";
        // Must be decided at compile time: integers have no toString, so with a plain if the other
        // branch would not compile for them.
        if constexpr (std::is_integral_v<Record>)
            text += std::to_string(records[i]);
        else
            text += records[i].toString();
    }
    return text + "}";
}

} // namespace

std::string symbolTypeToString(SymbolType type) {
    switch (type) {
    case SymbolType::NonTerminal:
        return "NonTerminal";
    case SymbolType::Terminal:
        return "Terminal";
    case SymbolType::Whitespace:
        return "Whitespace";
    case SymbolType::Eof:
        // Differs from the enumerator's spelling, which is why fullSymbolTypeToString treats this
        // type apart.
        return "EOF";
    case SymbolType::CommentStart:
        return "CommentStart";
    case SymbolType::CommentEnd:
        return "CommentEnd";
    case SymbolType::CommentLine:
        return "CommentLine";
    case SymbolType::Error:
        return "Error";
    }
    throw kellorn::util::Exception(
        sformat("Unexpected SymbolType #{}", static_cast<int32_t>(type)));
}

std::string fullSymbolTypeToString(SymbolType type) {
    std::string bare = symbolTypeToString(type);
    // Eof is spelled out because its display name would give "SymbolType::EOF", which is no
    // enumerator. The bare name is fetched first in any case, so an unknown type throws before
    // this.
    return "SymbolType::" + (type == SymbolType::Eof ? std::string("Eof") : bare);
}

std::vector<std::string> symbolTypesToStrings(const std::vector<SymbolType>& types) {
    return kellorn::util::map(types, [](SymbolType type) { return symbolTypeToString(type); });
}

std::string symbolTypesToString(const std::vector<SymbolType>& types) {
    std::string text;
    // An empty text marks the first name, which works because no type has an empty name. Terminal
    // and Eof give "Terminal, EOF"; no types give an empty text.
    for (const std::string& name : symbolTypesToStrings(types))
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

Symbol::Symbol(std::string name, SymbolType type, int32_t id)
    : name(std::move(name)), type(type), id(id) {}

std::string Symbol::toString() const {
    return sformat("{}({},{},{})", "Symbol", kellorn::util::escapeDDQS(name),
                   fullSymbolTypeToString(type), id);
}

CharSet::CharSet(std::u32string chars) : chars(std::move(chars)) {}

std::string CharSet::toString() const {
    // The U prefix makes the literal 32-bit, as the constructor's u32string needs.
    return sformat("{}(U{})", "CharSet", kellorn::util::escapeDDQS(std::u32string_view(chars)));
}

Rule::Rule(int32_t symbolIndex, std::vector<int32_t> subSymbolIndicies)
    : symbolIndex(symbolIndex), subSymbolIndicies(std::move(subSymbolIndicies)) {}

std::string Rule::toString() const {
    // Symbol 4 with the body 1, 7 gives "Rule( 4, {1, 7} )"; an empty body gives "Rule( 4, {} )".
    return sformat("{}( {}, {} )", "Rule", symbolIndex, bracedList(subSymbolIndicies));
}

std::string DFAStateEdge::toString() const {
    return sformat("{}({},{})", "DFAStateEdge", charSetIndex, targetDFAStateIndex);
}

DFAState::DFAState(bool accept, int32_t acceptSymbolIndex, std::vector<DFAStateEdge> edges)
    : accept(accept), acceptSymbolIndex(acceptSymbolIndex), edges(std::move(edges)) {}

std::string DFAState::toString() const {
    return sformat("{}( {}, {}, {} )", "DFAState", accept, acceptSymbolIndex, bracedList(edges));
}

std::string LALRAction::toString() const {
    return sformat("{}({},{},{})", "LALRAction", symbolId, fullTypeToString(type), target);
}

std::string LALRAction::typeToString(Type type) {
    switch (type) {
    case Type::Shift:
        return "Shift";
    case Type::Reduce:
        return "Reduce";
    case Type::Goto:
        return "Goto";
    case Type::Accept:
        return "Accept";
    }
    throw kellorn::util::Exception(
        sformat("Unexpected LALRAction.Type #{}", static_cast<int32_t>(type)));
}

std::string LALRAction::fullTypeToString(Type type) {
    // Works without a special case only while each name from typeToString equals its enumerator.
    return "LALRAction::Type::" + typeToString(type);
}

// Elements of an initializer list are const and have to be copied; the vector overload below takes
// over its argument's storage instead.
LALRState::LALRState(std::initializer_list<LALRAction> actions) : actions(actions) {}

LALRState::LALRState(std::vector<LALRAction> actions) : actions(std::move(actions)) {}

std::string LALRState::toString() const {
    return sformat("{}( {} )", "LALRState", bracedList(actions));
}

} // namespace varnex
