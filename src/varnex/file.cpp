/*
 * Reads a compiled grammar table file into symbol, character set, rule, DFA and LALR tables. After
 * a header string the file is a run of entries, each a list of typed fields: Data reads one field,
 * Entry reads one record, and CGTFile::handle moves the record's fields into the matching table.
 * The counts entry sizes the tables, so it must come before any entry that fills a row. Type
 * descriptors are single static objects compared by address. Format failures start without a
 * language name, and the loading functions wrap them in an exception that carries the file name
 * and the original as its cause.
 */
#include "varnex/file.h"

#include "varnex/exception.h"

#include "kellorn/util/datainput.h"
#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"
#include "kellorn/util/io.h"
#include "kellorn/util/unicode.h"

#include <optional>

namespace varnex {

using kellorn::util::DataInput;
using kellorn::util::sformat;

// Constant initialisation: the registries exist before any other module's start-up code.
constinit const DataType DataTypes::Empty{'E', "Empty"};
constinit const DataType DataTypes::Byte{'b', "Byte"};
constinit const DataType DataTypes::Boolean{'B', "Boolean"};
constinit const DataType DataTypes::Integer{'I', "Integer"};
constinit const DataType DataTypes::String{'S', "String"};
// The lookups by code and by name walk this array, so a type left out of it would be unknown to
// them even though its object exists.
constinit const std::array<const DataType*, 5> DataTypes::All = {
    &DataTypes::Empty, &DataTypes::Byte, &DataTypes::Boolean, &DataTypes::Integer,
    &DataTypes::String};

constinit const EntryParameters EntryTypes::Parameters{};
constinit const EntryTableCounts EntryTypes::TableCounts{};
constinit const EntryCharacterSetTable EntryTypes::CharacterSetTable{};
constinit const EntrySymbols EntryTypes::Symbols{};
constinit const EntryRules EntryTypes::Rules{};
constinit const EntryInitialStates EntryTypes::InitialStates{};
constinit const EntryDFAStates EntryTypes::DFAStates{};
constinit const EntryLALRStates EntryTypes::LALRStates{};
constinit const std::array<const EntryType*, 8> EntryTypes::All = {
    &EntryTypes::Parameters, &EntryTypes::TableCounts, &EntryTypes::CharacterSetTable,
    &EntryTypes::Symbols,    &EntryTypes::Rules,       &EntryTypes::InitialStates,
    &EntryTypes::DFAStates,  &EntryTypes::LALRStates};

namespace {

/// A code byte as a character for messages; bytes above 0x7F read as Latin-1 so that the
/// message stays valid UTF-8.
char32_t codeChar(char code) {
    // The step through uint8_t matters where char is signed: byte 0xE9 would otherwise be
    // sign-extended to 0xFFFFFFE9 instead of becoming 0xE9.
    return static_cast<char32_t>(static_cast<uint8_t>(code));
}

unsigned codeNumber(char code) {
    return static_cast<uint8_t>(code);
}

// The language name stays empty because the field and entry readers do not know which file they
// read; the loading functions add it when they wrap this exception.
LanguageLoadException formatFailure(const std::string& message) {
    return LanguageLoadException(message, "");
}

} // namespace

// Returns the registry's own static object, never a temporary, which is what lets callers keep its
// address and compare types by pointer.
template <typename Descriptor, typename Registry>
const Descriptor& DataOrEntryTypes<Descriptor, Registry>::fromCode(char code) {
    for (const Descriptor* descriptor : Registry::All)
        if (descriptor->code() == code)
            return *descriptor;
    throw kellorn::util::IllegalArgumentException(sformat(
        "{} for code #{} '{}' doesn't exist", Registry::nameOfT, codeNumber(code), codeChar(code)));
}

template <typename Descriptor, typename Registry>
const Descriptor& DataOrEntryTypes<Descriptor, Registry>::fromName(std::string_view name) {
    for (const Descriptor* descriptor : Registry::All)
        if (descriptor->name() == name)
            return *descriptor;
    throw kellorn::util::IllegalArgumentException(
        sformat("{} named '{}' doesn't exist", Registry::nameOfT, name));
}

// The member functions are defined in this source file, so both registries are instantiated here
// for the other sources to link against.
template class DataOrEntryTypes<DataType, DataTypes>;
template class DataOrEntryTypes<EntryType, EntryTypes>;

std::vector<const DataType*> EntryType::entryFormat() const {
    // The descriptors are constant-initialised and cannot hold a filled vector from the start, so
    // the format codes are turned into type pointers on first use. The once-flag keeps threads
    // that share a descriptor from filling the list twice.
    std::call_once(_entryFormatFilled, [this] {
        for (char code : entryFormatCode)
            _entryFormat.push_back(&DataTypes::fromCode(code));
    });
    return _entryFormat;
}

// A field is one code byte followed by a value whose size depends on that code; Empty has no value
// bytes at all. Only the member belonging to the type read is set, and the value accessors check
// the type before returning theirs.
void Data::read(DataInput& input) {
    const auto code = static_cast<char>(input.readByte());
    // The type by a switch, not by asking each registered type for its code: a table holds
    // hundreds of thousands of fields.
    switch (static_cast<DataTypeCode>(code)) {
    case DataTypeCode::Empty:
        _type = &DataTypes::Empty;
        break;
    case DataTypeCode::Byte:
        _type = &DataTypes::Byte;
        _byte = static_cast<uint8_t>(input.readByte());
        break;
    case DataTypeCode::Boolean: {
        _type = &DataTypes::Boolean;
        const int8_t value = input.readByte();
        // Any byte other than 0 and 1 is refused rather than taken as true, so a misaligned read
        // is more likely to show up here.
        if (value != 0 && value != 1)
            throw formatFailure(sformat("Expected a DataTypes.Boolean (0 or 1) but got {}", value));
        _boolean = value == 1;
        break;
    }
    case DataTypeCode::Integer:
        _type = &DataTypes::Integer;
        // The stored 16 bits are taken as signed, so 0xFFFF reads as -1.
        _integer = input.readShort();
        break;
    case DataTypeCode::String:
        _type = &DataTypes::String;
        _string = kellorn::util::unicode::toUtf8(kellorn::util::readStringz(input));
        break;
    default:
        _type = &DataTypes::fromCode(code); // raises for a code no type bears
    }
}

void Data::read(DataInput& input, const DataType& expected) {
    // The field is consumed before its type is compared, so after a mismatch the input stands
    // behind the field and cannot be read again as another type.
    read(input);
    if (_type != &expected)
        throw formatFailure(sformat("Expected data type #{} '{}' ({}) but found #{} '{}'",
                                    codeNumber(expected.code()), codeChar(expected.code()),
                                    expected.name(), codeNumber(_type->code()),
                                    codeChar(_type->code())));
}

// Each value type has its own member, so without this check a wrong accessor would return a member
// that the read never set.
void Data::expectType(const DataType& wanted) const {
    if (_type != &wanted)
        throw formatFailure(sformat("Type is {}, not {}", _type->name(), wanted.name()));
}

uint8_t Data::valueByte() const {
    expectType(DataTypes::Byte);
    return _byte;
}

bool Data::valueBoolean() const {
    expectType(DataTypes::Boolean);
    return _boolean;
}

int16_t Data::valueInteger() const {
    expectType(DataTypes::Integer);
    return _integer;
}

std::string Data::valueString() const {
    expectType(DataTypes::String);
    return _string;
}

Data readData(DataInput& input) {
    Data data;
    data.read(input);
    return data;
}

Data readData(DataInput& input, const DataType& expected) {
    Data data;
    data.read(input, expected);
    return data;
}

// An entry is the record mark, a 16-bit field count, the type as a Byte field, the fields its
// format prescribes, and then free fields up to the count. The count includes the type field: a
// count of 7 leaves 6 fields in content.
void Entry::read(DataInput& input) {
    const auto kind = static_cast<uint8_t>(input.readByte());
    if (kind != 'M')
        throw formatFailure(sformat("Expected record type 'M' (Multitype) but found #{} '{}'",
                                    unsigned{kind}, static_cast<char32_t>(kind)));
    const int32_t count = input.readShort();
    // Compared unsigned, as the format's counts are: a count of 0 or below keeps reading
    // until the data runs out or a field fails.
    const auto fieldsAfterType = static_cast<uint32_t>(count - 1);
    _type = &EntryTypes::fromCode(static_cast<char>(readData(input, DataTypes::Byte).valueByte()));
    // Without this condition a count of 0 would wrap to 4294967295 and ask for that many fields at
    // once.
    if (count > 1)
        content.reserve(fieldsAfterType); // a 16-bit count: at most 32766 fields
    // The prescribed fields are read and type-checked whatever the count says.
    for (const DataType* fieldType : _type->entryFormat())
        content.push_back(readData(input, *fieldType));
    // The remaining fields may have any type; they carry the variable part, such as a rule's body
    // or a state's edges. Their types are checked when the values are taken out.
    while (content.size() < fieldsAfterType)
        content.push_back(readData(input));
}

Entry readEntry(DataInput& input) {
    Entry entry;
    entry.read(input);
    return entry;
}

CGTFile::CGTFile(const std::string& filename) {
    load(filename);
}

// Reads from an input the caller has already opened, so a failure here is always a loading problem
// and never "Not found".
CGTFile::CGTFile(DataInput& input, const std::string& filename) {
    try {
        loadFrom(input);
    } catch (...) {
        throw LanguageLoadException("Problem loading GOLD .cgt file", filename,
                                    std::current_exception());
    }
}

void CGTFile::load(const std::string& filename) {
    // Opening and reading have separate try blocks because format failures are IOExceptions too;
    // in one block a damaged file would be reported as not found. The optional lets the input
    // outlive the first block.
    std::optional<DataInput> input;
    try {
        input.emplace(DataInput::open(filename));
    } catch (const kellorn::util::IOException&) {
        throw LanguageNotFoundException(filename, std::current_exception());
    } catch (...) {
        throw LanguageLoadException("Problem loading GOLD .cgt file", filename,
                                    std::current_exception());
    }
    // The input closes its file when it goes out of scope, whichever way the load ends.
    try {
        loadFrom(*input);
    } catch (...) {
        throw LanguageLoadException("Problem loading GOLD .cgt file", filename,
                                    std::current_exception());
    }
}

namespace {

/// The header as found, for the message: units that are not valid UTF-16 show as U+FFFD.
std::string headerText(const std::u16string& units) {
    std::string text;
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t unit = units[i];
        // A high surrogate followed by a low one forms a single character: 0xD83D and 0xDE00 give
        // 0x1F600. The extra increment skips the low half, which would otherwise be shown again as
        // U+FFFD.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            unit = 0xFFFD;
        }
        kellorn::util::unicode::appendUtf8(text, unit);
    }
    return text;
}

} // namespace

void CGTFile::loadFrom(DataInput& input) {
    const std::u16string header = kellorn::util::readStringz(input);
    if (header != expectedFileType)
        throw formatFailure(sformat("Unexpected filetype field\nExpected: \"{}\"\nFound:    \"{}\"",
                                    expectedFileType, headerText(header)));
    // The end is tested only between entries, so data that stops inside an entry does not count as
    // a regular end.
    while (!input.atEnd()) {
        Entry entry = readEntry(input);
        // The entry is handled before it is moved into the list, since its fields are gone from
        // the local object afterwards.
        handle(entry);
        entries.push_back(std::move(entry));
    }
    // These three entries may stand anywhere among the others, so their absence is known only once
    // all the data is read.
    if (!parametersSeen)
        throw formatFailure("Paramaters entry missing");
    if (!tableCountsSeen)
        throw formatFailure("TableCounts entry missing");
    if (!initialStatesSeen)
        throw formatFailure("InitialStates entry missing");
}

void CGTFile::ensureTableCountsLoaded(bool tableCountsLoaded, std::string_view entryName) const {
    if (!tableCountsLoaded)
        throw formatFailure(
            sformat("TableCounts entry not yet found when trying to read {} entry", entryName));
}

namespace {

int32_t integerAt(const Entry& entry, size_t i) {
    return entry[i].valueInteger();
}

/// A table size from its count; a negative count (32768 or more as stored) cannot size one.
size_t tableSize(int32_t count, std::string_view tableName) {
    if (count < 0)
        throw formatFailure(sformat("Invalid {} count. Found {}, expected >= 0", tableName, count));
    return static_cast<size_t>(count);
}

/// The table slot an entry fills, after the index check.
template <typename Record>
Record& slot(std::vector<Record>& table, int32_t index, std::string_view entryName) {
    // The unsigned comparison covers both ends of the range: -1 becomes 4294967295 and fails like
    // any index that is too large. The message still prints the signed value.
    if (static_cast<uint32_t>(index) >= table.size())
        throw formatFailure(sformat("Invalid {} index. Found {}, expected < {}", entryName, index,
                                    static_cast<uint32_t>(table.size())));
    return table[static_cast<uint32_t>(index)];
}

} // namespace

// Picks the branch by the descriptor's address. The three single entries are guarded by flags
// against a second occurrence, while table entries first need the counts and then fill the row
// named by their field 0.
void CGTFile::handle(const Entry& entry) {
    const EntryType& type = entry.type();
    if (&type == &EntryTypes::Parameters) {
        if (parametersSeen)
            throw formatFailure("Multiple Parameters entries");
        name = entry[0].valueString();
        ver = entry[1].valueString();
        author = entry[2].valueString();
        about = entry[3].valueString();
        caseSensitive = entry[4].valueBoolean();
        startSymbolIndex = integerAt(entry, 5);
        parametersSeen = true;
    } else if (&type == &EntryTypes::TableCounts) {
        if (tableCountsSeen)
            throw formatFailure("Multiple TableCounts entries");
        // Every row starts as a default record, so table entries can arrive in any order and each
        // only overwrites its own row. A second counts entry would wipe filled rows, which the
        // check above prevents.
        symbolTable.assign(tableSize(integerAt(entry, 0), "Symbols"), Symbol());
        charSetTable.assign(tableSize(integerAt(entry, 1), "CharacterSetTable"), CharSet());
        ruleTable.assign(tableSize(integerAt(entry, 2), "Rules"), Rule());
        dfaTable.assign(tableSize(integerAt(entry, 3), "DFAStates"), DFAState());
        lalrTable.assign(tableSize(integerAt(entry, 4), "LALRStates"), LALRState());
        tableCountsSeen = true;
    } else if (&type == &EntryTypes::InitialStates) {
        if (initialStatesSeen)
            throw formatFailure("Multiple InitialStates entries");
        // Only stores two indexes, so unlike the table entries it may come before the counts.
        initialDFAState = integerAt(entry, 0);
        initialLALRState = integerAt(entry, 1);
        initialStatesSeen = true;
    } else if (&type == &EntryTypes::CharacterSetTable) {
        ensureTableCountsLoaded(tableCountsSeen, "CharacterSetTable");
        CharSet& set = slot(charSetTable, integerAt(entry, 0), "CharacterSetTable");
        // Strings are held as UTF-8 in a field; decoding to UTF-32 makes each element of the set
        // one whole character, which lookups by character rely on.
        set.chars = kellorn::util::unicode::toUtf32(entry[1].valueString());
    } else if (&type == &EntryTypes::Symbols) {
        ensureTableCountsLoaded(tableCountsSeen, "Symbols");
        const int32_t index = integerAt(entry, 0);
        Symbol& symbol = slot(symbolTable, index, "Symbols");
        symbol.name = entry[1].valueString();
        symbol.type = static_cast<SymbolType>(integerAt(entry, 2));
        symbol.id = index;
        // The brackets must be added before the lookup below, where the name is the key: a
        // nonterminal Value is found as "<Value>" and stays apart from a terminal named Value.
        // Symbols that share a name collect under one key.
        if (symbol.type == SymbolType::NonTerminal)
            symbol.name = "<" + symbol.name + ">";
        symbolLookup[symbol.name].push_back(symbol);
        if (symbol.type == SymbolType::Eof)
            eofSymbolIndex = index;
        if (symbol.type == SymbolType::Error)
            errorSymbolIndex = index;
    } else if (&type == &EntryTypes::Rules) {
        ensureTableCountsLoaded(tableCountsSeen, "Rules");
        Rule& rule = slot(ruleTable, integerAt(entry, 0), "Rules");
        rule.symbolIndex = integerAt(entry, 1);
        // The body starts at field 3, after the rule's index, its head and a field that is not
        // used. An entry of length 6 has a body of three symbols, and one of length 3 has an empty
        // body.
        rule.subSymbolIndicies.assign(static_cast<size_t>(entry.length() - 3), 0);
        for (size_t i = 0; i < rule.subSymbolIndicies.size(); ++i)
            rule.subSymbolIndicies[i] = integerAt(entry, 3 + i);
    } else if (&type == &EntryTypes::DFAStates) {
        ensureTableCountsLoaded(tableCountsSeen, "DFAStates");
        DFAState& state = slot(dfaTable, integerAt(entry, 0), "DFAStates");
        state.accept = entry[1].valueBoolean();
        state.acceptSymbolIndex = integerAt(entry, 2);
        // Four leading fields, the last of them unused, are followed by groups of three: character
        // set, target state and an unused field. Length 10 gives (10 - 4) / 3 = 2 edges, read from
        // fields 4 and 5 and from 7 and 8.
        state.edges.assign(static_cast<size_t>((entry.length() - 4) / 3), DFAStateEdge());
        for (size_t i = 0; i < state.edges.size(); ++i)
            state.edges[i] = DFAStateEdge(integerAt(entry, 4 + 3 * i), integerAt(entry, 5 + 3 * i));
    } else if (&type == &EntryTypes::LALRStates) {
        ensureTableCountsLoaded(tableCountsSeen, "LALRStates");
        LALRState& state = slot(lalrTable, integerAt(entry, 0), "LALRStates");
        // Two leading fields are followed by groups of four: symbol, action type, target and an
        // unused field. Length 10 gives (10 - 2) / 4 = 2 actions, starting at fields 2 and 6.
        state.actions.assign(static_cast<size_t>((entry.length() - 2) / 4), LALRAction());
        for (size_t i = 0; i < state.actions.size(); ++i)
            state.actions[i] =
                LALRAction(integerAt(entry, 2 + 4 * i),
                           static_cast<LALRAction::Type>(integerAt(entry, 3 + 4 * i)),
                           integerAt(entry, 4 + 4 * i));
    }
}

} // namespace varnex
