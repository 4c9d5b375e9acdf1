// Writes grammar table files (".cgt") for tests: whole files from in-memory tables, and
// arbitrary record streams, well-formed or not, for the reader's failure cases.
#pragma once

#include "varnex/base.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

/// One field as it is written: a type code byte and the bytes of its value. The value need not
/// fit the code, so that tests can write broken fields.
struct Field {
    uint8_t code = 'E';
    std::string value;

    static Field empty();
    static Field byte(uint8_t value);
    static Field boolean(bool value);
    /// A Boolean field holding any byte, 0 and 1 being the valid ones.
    static Field booleanByte(uint8_t value);
    static Field integer(int16_t value);
    /// UTF-16 code units and the 0 unit after them.
    static Field string(std::u16string_view units);
    /// UTF-8 text, written as UTF-16.
    static Field string(std::string_view utf8);
    /// Any code followed by any bytes.
    static Field raw(uint8_t code, std::string value = {});
};

/// Little-endian bytes in the table-file layout, appended piece by piece.
class CgtBytes {
public:
    /// The header text and its 0 unit.
    CgtBytes& header(std::u16string_view text = u"GOLD Parser Tables/v1.0");
    /// A record: kind 'M', the field count (the entry-type field included), the fields.
    CgtBytes& record(const std::vector<Field>& fields);
    /// A record with any kind byte and any count, whatever fields follow.
    CgtBytes& record(uint8_t kind, int16_t count, const std::vector<Field>& fields);
    CgtBytes& raw(std::string_view bytes);
    CgtBytes& rawByte(uint8_t value);
    CgtBytes& rawShort(int16_t value);

    const std::string& bytes() const { return _bytes; }

private:
    std::string _bytes;
};

// The fields of each well-formed record, entry-type field first.
std::vector<Field> parametersRecord(std::string_view name, std::string_view ver,
                                    std::string_view author, std::string_view about,
                                    bool caseSensitive, int16_t startSymbolIndex);
std::vector<Field> tableCountsRecord(int16_t symbols, int16_t charSets, int16_t rules,
                                     int16_t dfaStates, int16_t lalrStates);
std::vector<Field> initialStatesRecord(int16_t dfaState, int16_t lalrState);
std::vector<Field> charSetRecord(int16_t index, std::u32string_view chars);
/// `name` as stored: nonterminals without their angle brackets.
std::vector<Field> symbolRecord(int16_t index, std::string_view name, int16_t type);
std::vector<Field> ruleRecord(int16_t index, int16_t head, const std::vector<int16_t>& body);
/// Edges as (character set, target) pairs.
std::vector<Field> dfaStateRecord(int16_t index, bool accept, int16_t acceptSymbol,
                                  const std::vector<std::pair<int16_t, int16_t>>& edges);
struct ActionFields {
    int16_t symbol;
    int16_t type;
    int16_t target;
};
std::vector<Field> lalrStateRecord(int16_t index, const std::vector<ActionFields>& actions);

/// A whole grammar as the reader hands it back.
struct Grammar {
    std::string name, ver, author, about;
    bool caseSensitive = false;
    int32_t startSymbolIndex = 0;
    int32_t initialDFAState = 0;
    int32_t initialLALRState = 0;
    std::vector<varnex::Symbol> symbols; ///< row i is written as symbol i
    std::vector<varnex::CharSet> charSets;
    std::vector<varnex::Rule> rules;
    std::vector<varnex::DFAState> dfaStates;
    std::vector<varnex::LALRState> lalrStates;
};

/// The file of a grammar: header, Parameters, TableCounts, the character sets, symbols and
/// rules, InitialStates, the DFA and LALR states; each table in index order. Nonterminal names lose
/// their angle brackets on the way. Values outside 16 bits raise std::out_of_range.
std::string writeCgt(const Grammar& grammar);

} // namespace testsupport
