// The compiled grammar table file (".cgt", "GOLD Parser Tables/v1.0"): its field and record
// types, the field and record readers, and CGTFile, which loads a whole file into tables.
#pragma once

#include "varnex/base.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kellorn::util {
class DataInput;
}

namespace varnex {

class Data;
class Entry;

/// Describes a field type (T = Data) or a record type (T = Entry) by its code and name.
/// Descriptors are single instances, compared by address.
template <typename T> class DataOrEntryType {
public:
    constexpr DataOrEntryType(char code, std::string_view name) : _code(code), _name(name) {}
    virtual ~DataOrEntryType() = default;
    DataOrEntryType(const DataOrEntryType&) = delete;
    DataOrEntryType& operator=(const DataOrEntryType&) = delete;

    virtual char code() const { return _code; }
    virtual std::string name() const { return std::string(_name); }

private:
    char _code;
    std::string_view _name;
};

using DataType = DataOrEntryType<Data>;

enum class DataTypeCode : char {
    Empty = 'E',
    Byte = 'b',
    Boolean = 'B',
    Integer = 'I',
    String = 'S',
};

/// A record type: after its type field every record has the fields of its format string.
class EntryType : public DataOrEntryType<Entry> {
public:
    constexpr EntryType(char code, std::string_view name, std::string_view entryFormatCode)
        : DataOrEntryType<Entry>(code, name), entryFormatCode(entryFormatCode) {}

    /// The field types of the format string, in order.
    virtual std::vector<const DataType*> entryFormat() const;

private:
    // Filled on first use, which may come in several threads loading tables at once.
    mutable std::once_flag _entryFormatFilled;
    mutable std::vector<const DataType*> _entryFormat;
    std::string_view entryFormatCode;
};

#define VARNEX_ENTRY_TYPE(Class, code, name, format)                                               \
    class Class : public EntryType {                                                               \
    public:                                                                                        \
        constexpr Class() : EntryType(code, name, format) {}                                       \
    }
VARNEX_ENTRY_TYPE(EntryParameters, 'P', "Parameters", "SSSSBI");
VARNEX_ENTRY_TYPE(EntryTableCounts, 'T', "TableCounts", "IIIII");
VARNEX_ENTRY_TYPE(EntryCharacterSetTable, 'C', "CharacterSetTable", "IS");
VARNEX_ENTRY_TYPE(EntrySymbols, 'S', "Symbols", "ISI");
VARNEX_ENTRY_TYPE(EntryRules, 'R', "Rules", "IIE");
VARNEX_ENTRY_TYPE(EntryInitialStates, 'I', "InitialStates", "II");
VARNEX_ENTRY_TYPE(EntryDFAStates, 'D', "DFAStates", "IBIE");
VARNEX_ENTRY_TYPE(EntryLALRStates, 'L', "LALRStates", "IE");
#undef VARNEX_ENTRY_TYPE

/// Look-ups shared by the two registries. Registry supplies `All` and `nameOfT`.
template <typename Descriptor, typename Registry> class DataOrEntryTypes {
public:
    /// The first descriptor with this code; kellorn::util::IllegalArgumentException
    /// "<nameOfT> for code #<n> '<c>' doesn't exist" when there is none.
    static const Descriptor& fromCode(char code);
    /// The first descriptor with this name; IllegalArgumentException
    /// "<nameOfT> named '<name>' doesn't exist" when there is none.
    static const Descriptor& fromName(std::string_view name);
};

/// The field types. They are constant-initialised, so they exist before any code runs.
class DataTypes : public DataOrEntryTypes<DataType, DataTypes> {
public:
    static const DataType Empty;
    static const DataType Byte;
    static const DataType Boolean;
    static const DataType Integer;
    static const DataType String;
    static const std::array<const DataType*, 5> All;
    static constexpr std::string_view nameOfT = "DataType";
};

/// The record types, constant-initialised like the field types.
class EntryTypes : public DataOrEntryTypes<EntryType, EntryTypes> {
public:
    static const EntryParameters Parameters;
    static const EntryTableCounts TableCounts;
    static const EntryCharacterSetTable CharacterSetTable;
    static const EntrySymbols Symbols;
    static const EntryRules Rules;
    static const EntryInitialStates InitialStates;
    static const EntryDFAStates DFAStates;
    static const EntryLALRStates LALRStates;
    static const std::array<const EntryType*, 8> All;
    static constexpr std::string_view nameOfT = "EntryType";
};

/// One field of a record: its type and its value.
class Data {
public:
    Data() = default; ///< an Empty field
    explicit Data(const DataType& type) : _type(&type) {}
    explicit Data(uint8_t value) : _type(&DataTypes::Byte), _byte(value) {}
    explicit Data(bool value) : _type(&DataTypes::Boolean), _boolean(value) {}
    explicit Data(int16_t value) : _type(&DataTypes::Integer), _integer(value) {}
    explicit Data(std::string value) : _type(&DataTypes::String), _string(std::move(value)) {}

    /// Reads one field of any type.
    void read(kellorn::util::DataInput& input);
    /// Reads one field and fails unless it has the expected type.
    void read(kellorn::util::DataInput& input, const DataType& expected);

    const DataType& type() const { return *_type; }
    uint8_t valueByte() const;
    bool valueBoolean() const;
    int16_t valueInteger() const;
    std::string valueString() const;

private:
    void expectType(const DataType& wanted) const;

    const DataType* _type = &DataTypes::Empty;
    uint8_t _byte = 0;
    bool _boolean = false;
    int16_t _integer = 0;
    std::string _string;
};

/// One record: its type and the fields after the type field.
class Entry {
public:
    Entry() = default;
    // Declared, as the virtual destructor would otherwise leave an entry only copyable.
    Entry(const Entry&) = default;
    Entry(Entry&&) noexcept = default;
    Entry& operator=(const Entry&) = default;
    Entry& operator=(Entry&&) noexcept = default;
    virtual ~Entry() = default;

    virtual void read(kellorn::util::DataInput& input);
    virtual const EntryType& type() const { return *_type; }
    virtual int32_t length() const { return static_cast<int32_t>(content.size()); }
    /// The field at position i; a position outside the record raises std::out_of_range.
    virtual const Data& operator[](size_t i) const { return content.at(i); }

private:
    std::vector<Data> content;
    const EntryType* _type = nullptr;
};

Data readData(kellorn::util::DataInput& input);
Data readData(kellorn::util::DataInput& input, const DataType& expected);
Entry readEntry(kellorn::util::DataInput& input);

/// A whole table file, loaded. Every failure is a LanguageLoadException ("Problem loading GOLD
/// .cgt file", the detail as its cause), or LanguageNotFoundException when the file cannot be
/// opened; the file is closed on every path.
class CGTFile {
public:
    // A constant, ready for tables loaded before main.
    static constexpr std::u16string_view expectedFileType = u"GOLD Parser Tables/v1.0";

    explicit CGTFile(const std::string& filename);
    /// Loads from an input already open; `filename` names it in the messages.
    CGTFile(kellorn::util::DataInput& input, const std::string& filename);

private:
    std::vector<Entry> entries;

public:
    std::string name;
    std::string ver;
    std::string author;
    std::string about;
    bool caseSensitive = false;
    int32_t startSymbolIndex = 0;
    std::map<std::string, std::vector<Symbol>> symbolLookup;
    std::vector<Symbol> symbolTable;
    std::vector<CharSet> charSetTable;
    std::vector<Rule> ruleTable;
    std::vector<DFAState> dfaTable;
    std::vector<LALRState> lalrTable;
    int32_t initialDFAState = 0;
    int32_t initialLALRState = 0;
    int32_t eofSymbolIndex = 0;
    int32_t errorSymbolIndex = 0;

private:
    void load(const std::string& filename);
    void loadFrom(kellorn::util::DataInput& input);
    void handle(const Entry& entry);
    void ensureTableCountsLoaded(bool tableCountsLoaded, std::string_view entryName) const;

    bool parametersSeen = false;
    bool tableCountsSeen = false;
    bool initialStatesSeen = false;
};

} // namespace varnex
