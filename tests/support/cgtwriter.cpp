/*
 * Turns grammar tables into the bytes of a table file. A field holds its type code and its value
 * already encoded, a record puts a kind byte and a field count before its fields, and the record
 * functions fix which fields come in which order. The whole-file writer narrows each number to 16
 * bits and appends one record after another to a single buffer. The lower layers do not check what
 * they are given, which lets tests build broken files from the same pieces.
 */
#include "support/cgtwriter.h"

#include "kellorn/util/unicode.h"

#include <stdexcept>

namespace testsupport {

namespace {

// Writes the low byte first, whatever the host's byte order. Going through uint16_t makes the
// shift bring in zeros for negative values too: -2 becomes FE FF.
void appendShort(std::string& bytes, int16_t value) {
    const auto bits = static_cast<uint16_t>(value);
    bytes += static_cast<char>(bits & 0xFF);
    bytes += static_cast<char>(bits >> 8);
}

// "A" becomes 41 00 00 00. A 0 unit inside the text is written like any other, so a reader that
// stops at the first 0 takes it for the end.
std::string unitsz(std::u16string_view units) {
    std::string bytes;
    for (char16_t unit : units)
        appendShort(bytes, static_cast<int16_t>(unit));
    appendShort(bytes, 0);
    return bytes;
}

// Throws rather than cutting a value short: 32767 passes, 32768 does not.
int16_t narrow(int32_t value) {
    if (value < INT16_MIN || value > INT16_MAX)
        throw std::out_of_range("table value " + std::to_string(value) +
                                " needs more than 16 bits");
    return static_cast<int16_t>(value);
}

// A well-formed record opens with this byte field, whose value is the letter that tells the kinds
// of record apart.
Field entryType(char code) {
    return Field::byte(static_cast<uint8_t>(code));
}

} // namespace

Field Field::empty() {
    return {'E', {}};
}
Field Field::byte(uint8_t value) {
    return {'b', std::string(1, static_cast<char>(value))};
}
Field Field::boolean(bool value) {
    return booleanByte(value ? 1 : 0);
}
Field Field::booleanByte(uint8_t value) {
    return {'B', std::string(1, static_cast<char>(value))};
}
Field Field::integer(int16_t value) {
    Field field{'I', {}};
    appendShort(field.value, value);
    return field;
}
Field Field::string(std::u16string_view units) {
    return {'S', unitsz(units)};
}
Field Field::string(std::string_view utf8) {
    // The converted text is UTF-16, so this call goes to the overload above.
    return string(kellorn::util::unicode::toUtf16(utf8));
}
Field Field::raw(uint8_t code, std::string value) {
    return {code, std::move(value)};
}

CgtBytes& CgtBytes::header(std::u16string_view text) {
    _bytes += unitsz(text);
    return *this;
}

// The count is taken from the list itself, so the two agree, and more than 32767 fields raise
// std::out_of_range.
CgtBytes& CgtBytes::record(const std::vector<Field>& fields) {
    return record('M', narrow(static_cast<int32_t>(fields.size())), fields);
}

// Nothing compares count with the list, so a record can announce more or fewer fields than it has.
// Kind 'M', count 1 and the integer 5 give the bytes 4D 01 00 49 05 00.
CgtBytes& CgtBytes::record(uint8_t kind, int16_t count, const std::vector<Field>& fields) {
    _bytes += static_cast<char>(kind);
    appendShort(_bytes, count);
    for (const Field& field : fields) {
        _bytes += static_cast<char>(field.code);
        _bytes += field.value;
    }
    return *this;
}

CgtBytes& CgtBytes::raw(std::string_view bytes) {
    _bytes += bytes;
    return *this;
}

CgtBytes& CgtBytes::rawByte(uint8_t value) {
    _bytes += static_cast<char>(value);
    return *this;
}

CgtBytes& CgtBytes::rawShort(int16_t value) {
    appendShort(_bytes, value);
    return *this;
}

std::vector<Field> parametersRecord(std::string_view name, std::string_view ver,
                                    std::string_view author, std::string_view about,
                                    bool caseSensitive, int16_t startSymbolIndex) {
    return {entryType('P'),
            Field::string(name),
            Field::string(ver),
            Field::string(author),
            Field::string(about),
            Field::boolean(caseSensitive),
            Field::integer(startSymbolIndex)};
}

std::vector<Field> tableCountsRecord(int16_t symbols, int16_t charSets, int16_t rules,
                                     int16_t dfaStates, int16_t lalrStates) {
    return {entryType('T'),        Field::integer(symbols),   Field::integer(charSets),
            Field::integer(rules), Field::integer(dfaStates), Field::integer(lalrStates)};
}

std::vector<Field> initialStatesRecord(int16_t dfaState, int16_t lalrState) {
    return {entryType('I'), Field::integer(dfaState), Field::integer(lalrState)};
}

std::vector<Field> charSetRecord(int16_t index, std::u32string_view chars) {
    // The characters go through UTF-8 on the way to UTF-16, so one above FFFF ends up as two
    // units.
    return {entryType('C'), Field::integer(index),
            Field::string(kellorn::util::unicode::toUtf8(chars))};
}

std::vector<Field> symbolRecord(int16_t index, std::string_view name, int16_t type) {
    return {entryType('S'), Field::integer(index), Field::string(name), Field::integer(type)};
}

std::vector<Field> ruleRecord(int16_t index, int16_t head, const std::vector<int16_t>& body) {
    // The empty field stands before the body, so a rule without symbols still has four fields.
    std::vector<Field> fields = {entryType('R'), Field::integer(index), Field::integer(head),
                                 Field::empty()};
    for (int16_t symbol : body)
        fields.push_back(Field::integer(symbol));
    return fields;
}

std::vector<Field> dfaStateRecord(int16_t index, bool accept, int16_t acceptSymbol,
                                  const std::vector<std::pair<int16_t, int16_t>>& edges) {
    // An edge takes three fields after these five, so a state with two edges has 11.
    std::vector<Field> fields = {entryType('D'), Field::integer(index), Field::boolean(accept),
                                 Field::integer(acceptSymbol), Field::empty()};
    for (const auto& [charSet, target] : edges) {
        fields.push_back(Field::integer(charSet));
        fields.push_back(Field::integer(target));
        fields.push_back(Field::empty());
    }
    return fields;
}

std::vector<Field> lalrStateRecord(int16_t index, const std::vector<ActionFields>& actions) {
    // An action takes four fields after these three; with the limit of 32767 fields to a record, a
    // state can hold 8191 actions.
    std::vector<Field> fields = {entryType('L'), Field::integer(index), Field::empty()};
    for (const ActionFields& action : actions) {
        fields.push_back(Field::integer(action.symbol));
        fields.push_back(Field::integer(action.type));
        fields.push_back(Field::integer(action.target));
        fields.push_back(Field::empty());
    }
    return fields;
}

std::string writeCgt(const Grammar& grammar) {
    CgtBytes file;
    file.header();
    file.record(parametersRecord(grammar.name, grammar.ver, grammar.author, grammar.about,
                                 grammar.caseSensitive, narrow(grammar.startSymbolIndex)));
    file.record(tableCountsRecord(narrow(static_cast<int32_t>(grammar.symbols.size())),
                                  narrow(static_cast<int32_t>(grammar.charSets.size())),
                                  narrow(static_cast<int32_t>(grammar.rules.size())),
                                  narrow(static_cast<int32_t>(grammar.dfaStates.size())),
                                  narrow(static_cast<int32_t>(grammar.lalrStates.size()))));
    for (size_t i = 0; i < grammar.charSets.size(); ++i)
        file.record(charSetRecord(narrow(static_cast<int32_t>(i)), grammar.charSets[i].chars));
    // The row number is written, not the symbol's own id, so the two have to agree for the
    // references in rules and actions to hold.
    for (size_t i = 0; i < grammar.symbols.size(); ++i) {
        const varnex::Symbol& symbol = grammar.symbols[i];
        std::string_view name = symbol.name;
        // The type is checked so that a terminal such as "<>" keeps its text, while the
        // nonterminal "<Add Exp>" is stored as "Add Exp". The length test comes before front and
        // back, which need a name that is not empty.
        if (symbol.type == varnex::SymbolType::NonTerminal && name.size() >= 2 &&
            name.front() == '<' && name.back() == '>')
            name = name.substr(1, name.size() - 2);
        file.record(symbolRecord(narrow(static_cast<int32_t>(i)), name,
                                 narrow(static_cast<int32_t>(symbol.type))));
    }
    for (size_t i = 0; i < grammar.rules.size(); ++i) {
        std::vector<int16_t> body;
        for (int32_t symbol : grammar.rules[i].subSymbolIndicies)
            body.push_back(narrow(symbol));
        file.record(ruleRecord(narrow(static_cast<int32_t>(i)),
                               narrow(grammar.rules[i].symbolIndex), body));
    }
    file.record(
        initialStatesRecord(narrow(grammar.initialDFAState), narrow(grammar.initialLALRState)));
    // Edges, and the actions further down, are written in the order in which the grammar holds
    // them.
    for (size_t i = 0; i < grammar.dfaStates.size(); ++i) {
        const varnex::DFAState& state = grammar.dfaStates[i];
        std::vector<std::pair<int16_t, int16_t>> edges;
        for (const varnex::DFAStateEdge& edge : state.edges)
            edges.emplace_back(narrow(edge.charSetIndex), narrow(edge.targetDFAStateIndex));
        file.record(dfaStateRecord(narrow(static_cast<int32_t>(i)), state.accept,
                                   narrow(state.acceptSymbolIndex), edges));
    }
    for (size_t i = 0; i < grammar.lalrStates.size(); ++i) {
        std::vector<ActionFields> actions;
        for (const varnex::LALRAction& action : grammar.lalrStates[i].actions)
            actions.push_back({narrow(action.symbolId), narrow(static_cast<int32_t>(action.type)),
                               narrow(action.target)});
        file.record(lalrStateRecord(narrow(static_cast<int32_t>(i)), actions));
    }
    return file.bytes();
}

} // namespace testsupport
