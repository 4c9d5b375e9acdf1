/*
 * Checks how the loader turns the bytes of a .cgt file into tables, and which failure a broken
 * file gives. Most tests assemble bytes in memory record by record, change one thing, and read
 * them with load or, where a failure is due, with failureOf, which unwraps the outer load
 * exception to the detail beneath. Others go through real paths, to cover missing files, pipes and
 * descriptors left open. The calculator grammar's file serves as a full sample to compare and to
 * mutate. The last tests address single fields, one record and the type registries.
 */
#include "varnex/file.h"

#include "varnex/exception.h"

#include "support/calcgrammar.h"
#include "support/cgtwriter.h"
#include "support/tempfile.h"

#include "kellorn/util/datainput.h"
#include "kellorn/util/exception.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <unistd.h>

namespace {

using namespace varnex;
using kellorn::util::DataInput;
using testsupport::CgtBytes;
using testsupport::Field;

// Later tests patch copies of this record by position, where 0 is the entry type, 1 the name and 5
// the case flag. A change in the order of its fields must be carried over to them.
const std::vector<Field> parameters =
    testsupport::parametersRecord("Tiny", "1.2", "Ann", "About it", true, 3);
// The record is there but gives no table a row, which is a different case from a file without the
// record.
const std::vector<Field> noTables = testsupport::tableCountsRecord(0, 0, 0, 0, 0);
// Five rows make 0 to 4 the valid indexes, so the tests use 5 as the first one outside.
const std::vector<Field> fiveOfEach = testsupport::tableCountsRecord(5, 5, 5, 5, 5);
// Two different numbers, so that a mix-up of the DFA and the LALR state shows. minimalFile pairs
// them with empty tables, so they need not name existing rows.
const std::vector<Field> initialStates = testsupport::initialStatesRecord(4, 7);

// A header and the three records that a file must have exactly once. The builder is returned
// rather than its bytes, so a test can append a further record or a stray byte to a file that is
// complete without it.
CgtBytes minimalFile() {
    CgtBytes file;
    file.header().record(parameters).record(noTables).record(initialStates);
    return file;
}

/// Header, Parameters, InitialStates and five entries in every table, then `records`.
std::string fileWithTables(const std::vector<std::vector<Field>>& records) {
    // The counts go before the given records, because a table row is refused until the table sizes
    // are known.
    CgtBytes file;
    file.header().record(parameters).record(fiveOfEach).record(initialStates);
    for (const auto& record : records)
        file.record(record);
    return file.bytes();
}

// The name given here is the one failureOf expects in the wrapper's message, so the two must
// change together.
CGTFile load(const std::string& bytes) {
    DataInput input = DataInput::fromBytes(bytes);
    return CGTFile(input, "mem.cgt");
}

// Holds plain strings, so a table of cases can compare them. The class name is "other" for an
// exception from outside the library and "none" when no load failure was caught, which makes such
// outcomes show as a mismatch in the calling test.
struct Failure {
    std::string className; ///< of the detailed failure, the cause
    std::string message;
};

/// The detailed failure behind a failed load of the language named `name`, after checking the
/// wrapper around it.
Failure failureOfLoad(const std::function<void()>& loadIt, const std::string& name) {
    try {
        loadIt();
    } catch (const LanguageNotFoundException&) {
        // A file that is not found counts as a test failure here. Control then leaves the try
        // block and the result is "none", as after a load that succeeds.
        ADD_FAILURE() << "not found";
    } catch (const LanguageLoadException& wrapper) {
        EXPECT_EQ(wrapper.message(), "Language '" + name + "': Problem loading GOLD .cgt file");
        try {
            // An exception_ptr can't be inspected directly; throwing it again and catching it by
            // type is the way to its class name and message. The pointer must not be null for
            // that, so the wrapper has to carry a cause.
            std::rethrow_exception(wrapper.cause());
        } catch (const kellorn::util::Exception& detail) {
            return {detail.className(), detail.message()};
        } catch (const std::exception& detail) {
            return {"other", detail.what()};
        }
    }
    return {"none", "loaded"};
}

// The loaded file is thrown away, as just the failure matters. A load that succeeds gives "none"
// and "loaded".
Failure failureOf(const std::string& bytes) {
    return failureOfLoad([&] { load(bytes); }, "mem.cgt");
}

TEST(CGTFile, MinimalFileLoadsWithEmptyTables) {
    const CGTFile file = load(minimalFile().bytes());
    EXPECT_EQ(file.name, "Tiny");
    EXPECT_EQ(file.ver, "1.2");
    EXPECT_EQ(file.author, "Ann");
    EXPECT_EQ(file.about, "About it");
    EXPECT_TRUE(file.caseSensitive);
    EXPECT_EQ(file.startSymbolIndex, 3);
    EXPECT_EQ(file.initialDFAState, 4);
    EXPECT_EQ(file.initialLALRState, 7);
    // No symbol record was read, so the EOF and error indexes keep their starting value of 0.
    EXPECT_EQ(file.eofSymbolIndex, 0);
    EXPECT_EQ(file.errorSymbolIndex, 0);
    EXPECT_TRUE(file.symbolTable.empty() && file.charSetTable.empty() && file.ruleTable.empty() &&
                file.dfaTable.empty() && file.lalrTable.empty() && file.symbolLookup.empty());
}

// Shows how much freedom a file has: Parameters and InitialStates may come last, rows may come in
// any order, be given twice or be left out, and fields beyond the expected ones are ignored.
TEST(CGTFile, RecordsInAnyOrderWithSpareFields) {
    using testsupport::symbolRecord;
    // Kind 6 makes this a CommentLine. The string and the Boolean after it belong to no known
    // field; the loader has to step over them to find the next record.
    std::vector<Field> symbolWithSpares = symbolRecord(1, "+", 6);
    symbolWithSpares.push_back(Field::string("spare"));
    symbolWithSpares.push_back(Field::boolean(true));
    // Two whole edges, then a lone integer that would begin a third. The check further down
    // expects just the two.
    std::vector<Field> dfaWithHalfAnEdge =
        testsupport::dfaStateRecord(0, true, 2, {{1, 2}, {3, 4}});
    dfaWithHalfAnEdge.push_back(Field::integer(9));
    // Action type 42 names no known action, and the three integers added below are not enough for
    // a third action. The state must come out with two actions, the 42 included.
    std::vector<Field> lalrWithPartOfAnAction =
        testsupport::lalrStateRecord(2, {{1, 1, 3}, {2, 42, 0}});
    lalrWithPartOfAnAction.push_back(Field::integer(5));
    lalrWithPartOfAnAction.push_back(Field::integer(2));
    lalrWithPartOfAnAction.push_back(Field::integer(1));

    // The counts are 5 symbols, 2 character sets, 3 rules, 1 DFA state and 3 LALR states. They
    // stand first because the rows below need them.
    CgtBytes bytes;
    bytes.header()
        .record(testsupport::tableCountsRecord(5, 2, 3, 1, 3))
        .record(symbolRecord(0, "Value", 0))
        .record(symbolWithSpares)
        .record(symbolRecord(2, "+", 1))
        .record(symbolRecord(3, "EOF", 3))
        .record(symbolRecord(4, "EOF", 3))
        .record(symbolRecord(2, "Error", 7)) // overwrites row 2
        .record(symbolRecord(0, "Value", 0))
        .record(testsupport::charSetRecord(1, U"a\u00e9\U0001F600"))
        .record('M', 2,
                testsupport::ruleRecord(2, 0, {})) // count too small: typed fields still read
        .record(testsupport::ruleRecord(0, 0, {1, 2}))
        .record(dfaWithHalfAnEdge)
        .record(lalrWithPartOfAnAction)
        .record(initialStates)
        .record(parameters);
    const CGTFile file = load(bytes.bytes());

    ASSERT_EQ(file.symbolTable.size(), 5u);
    // The record says "Value" with kind 0. Nonterminals get their angle brackets on loading, so
    // that a terminal of the same name stays distinct.
    EXPECT_EQ(file.symbolTable[0], Symbol("<Value>", SymbolType::NonTerminal, 0));
    EXPECT_EQ(file.symbolTable[1], Symbol("+", SymbolType::CommentLine, 1));
    EXPECT_EQ(file.symbolTable[2], Symbol("Error", SymbolType::Error, 2));
    // Rows 3 and 4 are both of kind 3; the one read last sets the index.
    EXPECT_EQ(file.eofSymbolIndex, 4);
    EXPECT_EQ(file.errorSymbolIndex, 2);
    // Every record is looked up under its name, overwritten ones included, in file order.
    EXPECT_EQ(file.symbolLookup.at("+"),
              (std::vector<Symbol>{Symbol("+", SymbolType::CommentLine, 1),
                                   Symbol("+", SymbolType::Terminal, 2)}));
    // Row 0 was read twice with the same content, and the lookup keeps both copies. The name
    // without brackets is no key, as the next line checks.
    EXPECT_EQ(file.symbolLookup.at("<Value>").size(), 2u);
    EXPECT_EQ(file.symbolLookup.count("Value"), 0u);

    // No record filled this row, so it holds the default value; the same goes for rule 1 and LALR
    // state 0 below.
    EXPECT_EQ(file.charSetTable[0], CharSet());
    EXPECT_EQ(file.charSetTable[1].chars, U"a\u00e9\U0001F600");
    EXPECT_EQ(file.ruleTable[0], Rule(0, {1, 2}));
    EXPECT_EQ(file.ruleTable[1], Rule());
    // This comes from the record whose count was 2. The fields that a rule must have are read
    // whatever the count says, which leaves an empty body and the following record in step.
    EXPECT_EQ(file.ruleTable[2], Rule(0, {}));
    EXPECT_EQ(file.dfaTable[0], DFAState(true, 2, {DFAStateEdge(1, 2), DFAStateEdge(3, 4)}));
    // Action types are stored as read, in range or not.
    EXPECT_EQ(file.lalrTable[2], LALRState({LALRAction(1, LALRAction::Type::Shift, 3),
                                            LALRAction(2, static_cast<LALRAction::Type>(42), 0)}));
    EXPECT_EQ(file.lalrTable[0], LALRState());
}

TEST(CGTFile, EveryMalformedFileFailsWithItsOwnMessage) {
    using testsupport::ruleRecord;
    using testsupport::symbolRecord;
    // Within this test the name hides the load function; the cases reach that through failureOf.
    const std::string load = "varnex::LanguageLoadException";
    const std::string io = "kellorn::util::IOException";
    const std::string illegal = "kellorn::util::IllegalArgumentException";
    const std::string eof = "DataInput :: unexpected eof while reading";
    // The header text has 23 characters, so it takes 46 bytes in UTF-16 and 2 more for the closing
    // 0 unit. A cut at 46 therefore loses just the 0 unit, and a cut at 11 falls in the middle of
    // the sixth character.
    const std::string header = CgtBytes().header().bytes();
    const auto withRecords = [](std::vector<std::vector<Field>> records) {
        CgtBytes file;
        file.header();
        for (const auto& record : records)
            file.record(record);
        return file.bytes();
    };
    // Replaces the case flag in a copy of the record. A header and this one record are enough,
    // since the bad byte fails while it is read, before the check for missing records. The byte is
    // reported as a signed value, so 0xFF shows as -1.
    const auto withBoolean = [](uint8_t value) {
        std::vector<Field> record = parameters;
        record[5] = Field::booleanByte(value);
        return CgtBytes().header().record(record).bytes();
    };
    // A low surrogate without a high one before it is no valid UTF-16. In a string field that
    // raises an exception, while in the header the bad unit shows up as U+FFFD in the message.
    std::vector<Field> loneSurrogateName = parameters;
    loneSurrogateName[1] = Field::string(std::u16string_view(u"\xDC00"));
    // The tables here have no rows, so a whole symbol record would fail on its index. Cut by one
    // byte it must give the end-of-file message instead, as the fields are read before the index
    // is checked.
    const std::string cutRecord = minimalFile().record(symbolRecord(0, "x", 1)).bytes();
    // The 0 character is appended on its own, because a string built from a literal would end at
    // it.
    const std::string nulKind =
        std::string("Expected record type 'M' (Multitype) but found #0 '") + '\0' + "'";

    // Each case differs from a good file in one respect, except those that show which failure
    // comes first: with several records missing, Parameters is reported before TableCounts. A
    // count of 0 makes the reader run on past the record's own fields, so it meets the next
    // record's 'M' as a field type or, in the last record, the end of the file. Messages are
    // compared letter by letter, spelling included.
    const struct {
        const char* what;
        std::string bytes;
        std::string className;
        std::string message;
    } cases[] = {
        {"empty file", "", io, eof},
        {"file ends inside the header", header.substr(0, 11), io, eof},
        {"header without its 0 unit", header.substr(0, 46), io, eof},
        {"another header", CgtBytes().header(u"GOLD Parser Tables/v5.0").record(parameters).bytes(),
         load,
         "Language '': Unexpected filetype field\nExpected: \"GOLD Parser Tables/v1.0\"\n"
         "Found:    \"GOLD Parser Tables/v5.0\""},
        {"header behind a byte-order mark",
         CgtBytes().header(u"\uFEFFGOLD Parser Tables/v1.0").bytes(), load,
         "Language '': Unexpected filetype field\nExpected: \"GOLD Parser Tables/v1.0\"\n"
         "Found:    \"\uFEFFGOLD Parser Tables/v1.0\""},
        {"header that is no UTF-16", CgtBytes().header(u"\xD800G").bytes(), load,
         "Language '': Unexpected filetype field\nExpected: \"GOLD Parser Tables/v1.0\"\n"
         "Found:    \"\uFFFDG\""},
        {"record kind other than M", minimalFile().record('X', 1, {Field::byte('P')}).bytes(), load,
         "Language '': Expected record type 'M' (Multitype) but found #88 'X'"},
        {"a stray byte after the last record", minimalFile().rawByte(0).bytes(), load,
         "Language '': " + nulKind},
        {"a high byte as record kind", minimalFile().rawByte(0xC4).bytes(), load,
         "Language '': Expected record type 'M' (Multitype) but found #196 '\u00C4'"},
        {"entry type in an Integer field", withRecords({{Field::integer('P')}}), load,
         "Language '': Expected data type #98 'b' (Byte) but found #73 'I'"},
        {"unknown entry type", withRecords({{Field::byte('X')}}), illegal,
         "EntryType for code #88 'X' doesn't exist"},
        {"unknown field type", withRecords({{Field::byte('T'), Field::raw('X')}}), illegal,
         "DataType for code #88 'X' doesn't exist"},
        {"Boolean byte 2", withBoolean(2), load,
         "Language '': Expected a DataTypes.Boolean (0 or 1) but got 2"},
        {"Boolean byte 0xFF", withBoolean(0xFF), load,
         "Language '': Expected a DataTypes.Boolean (0 or 1) but got -1"},
        {"typed field of another type",
         fileWithTables(
             {{Field::byte('S'), Field::integer(0), Field::integer(5), Field::integer(1)}}),
         load, "Language '': Expected data type #83 'S' (String) but found #73 'I'"},
        {"body field that is no Integer",
         fileWithTables({{Field::byte('R'), Field::integer(0), Field::integer(0), Field::empty(),
                          Field::string("x")}}),
         load, "Language '': Type is String, not Integer"},
        {"record cut short", cutRecord.substr(0, cutRecord.size() - 1), io, eof},
        {"count 0 before another record",
         CgtBytes().header().record('M', 0, initialStates).record(parameters).bytes(), illegal,
         "DataType for code #77 'M' doesn't exist"},
        {"count 0 in the last record", minimalFile().record('M', 0, initialStates).bytes(), io,
         eof},
        {"string that is no UTF-16", withRecords({loneSurrogateName}),
         "kellorn::util::UnicodeException", "Unicode.toString32 : invalid utf16 input"},
        {"two Parameters", minimalFile().record(parameters).bytes(), load,
         "Language '': Multiple Parameters entries"},
        {"two TableCounts", minimalFile().record(noTables).bytes(), load,
         "Language '': Multiple TableCounts entries"},
        {"two InitialStates", minimalFile().record(initialStates).bytes(), load,
         "Language '': Multiple InitialStates entries"},
        {"negative table count",
         withRecords({parameters, testsupport::tableCountsRecord(1, 1, 1, 1, -32768)}), load,
         "Language '': Invalid LALRStates count. Found -32768, expected >= 0"},
        {"no Parameters", withRecords({noTables, initialStates}), load,
         "Language '': Paramaters entry missing"},
        {"no TableCounts", withRecords({parameters, initialStates}), load,
         "Language '': TableCounts entry missing"},
        {"no InitialStates", withRecords({parameters, noTables}), load,
         "Language '': InitialStates entry missing"},
        {"neither Parameters nor TableCounts", withRecords({initialStates}), load,
         "Language '': Paramaters entry missing"},
        {"header only", header, load, "Language '': Paramaters entry missing"},
    };
    // EXPECT rather than ASSERT, so one wrong case doesn't hide the ones after it; the label tells
    // which it was.
    for (const auto& c : cases) {
        const Failure failure = failureOf(c.bytes);
        EXPECT_EQ(failure.className, c.className) << c.what;
        EXPECT_EQ(failure.message, c.message) << c.what;
    }
}

// Each of the five kinds of table row is tried, as the message names the kind. The file has its
// Parameters record, so the missing counts are the sole thing wrong when the row is read.
TEST(CGTFile, TableRecordsNeedTableCountsFirst) {
    const struct {
        std::vector<Field> record;
        const char* entryName;
    } cases[] = {
        {testsupport::charSetRecord(0, U"a"), "CharacterSetTable"},
        {testsupport::symbolRecord(0, "a", 1), "Symbols"},
        {testsupport::ruleRecord(0, 0, {}), "Rules"},
        {testsupport::dfaStateRecord(0, false, 0, {}), "DFAStates"},
        {testsupport::lalrStateRecord(0, {}), "LALRStates"},
    };
    for (const auto& c : cases) {
        const std::string bytes = CgtBytes().header().record(parameters).record(c.record).bytes();
        EXPECT_EQ(failureOf(bytes).message,
                  std::string("Language '': TableCounts entry not yet found when trying to read ") +
                      c.entryName + " entry");
    }
}

// Index 5 in a table of five is the nearest one outside. Index -1 is refused with the same
// wording, which speaks of the upper bound alone.
TEST(CGTFile, IndexesOutsideTheirTableFail) {
    const struct {
        std::vector<Field> record;
        const char* message;
    } cases[] = {
        {testsupport::charSetRecord(5, U"a"),
         "Invalid CharacterSetTable index. Found 5, expected < 5"},
        {testsupport::symbolRecord(5, "a", 1), "Invalid Symbols index. Found 5, expected < 5"},
        {testsupport::ruleRecord(5, 0, {}), "Invalid Rules index. Found 5, expected < 5"},
        {testsupport::dfaStateRecord(5, false, 0, {}),
         "Invalid DFAStates index. Found 5, expected < 5"},
        {testsupport::lalrStateRecord(5, {}), "Invalid LALRStates index. Found 5, expected < 5"},
        {testsupport::symbolRecord(-1, "a", 1), "Invalid Symbols index. Found -1, expected < 5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(fileWithTables({c.record})).message,
                  std::string("Language '': ") + c.message);
}

TEST(CGTFile, FileThatCannotBeOpenedIsNotFound) {
    const std::string folder = std::filesystem::temp_directory_path().string();
    // A folder exists, but it must be reported like a path that does not, and not as a grammar
    // with broken content.
    for (const std::string& path : {std::string("no/such/file.cgt"), folder}) {
        try {
            CGTFile file(path);
            ADD_FAILURE() << path << " loaded";
        } catch (const LanguageNotFoundException& e) {
            EXPECT_EQ(e.message(), "Language '" + path + "': Not found");
            EXPECT_THROW(std::rethrow_exception(e.cause()), kellorn::util::IOException);
        }
    }
}

TEST(CGTFile, StreamsThatOpenAreRead) {
    // A pipe, as a shell's process substitution hands one over: /dev/fd/N.
    const std::string bytes = minimalFile().bytes();
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The whole file is written before anything reads it. That works because it is small enough
    // for the pipe's buffer; a large one would block here for good. The write end is closed next,
    // or a reader could never see the end of the data.
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
    const std::string pipePath = "/dev/fd/" + std::to_string(ends[0]);
    // Exceptions are caught here so that the read end below is closed on failure too.
    try {
        const CGTFile file(pipePath);
        EXPECT_EQ(file.name, "Tiny");
        EXPECT_EQ(file.initialLALRState, 7);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    ::close(ends[0]);

    // Opens, and ends before the header.
    const Failure empty = failureOfLoad([] { CGTFile file("/dev/null"); }, "/dev/null");
    EXPECT_EQ(empty.className, "kellorn::util::IOException");
    EXPECT_EQ(empty.message, "DataInput :: unexpected eof while reading");
}

// Linux lists one entry here for each open descriptor. The listing itself needs one, but it does
// so in both calls, so the comparison of two counts still holds.
size_t openFileCount() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                             std::filesystem::directory_iterator()));
}

TEST(CGTFile, FileIsClosedOnEveryPath) {
    // Three ways for a load to end: success, a failure after the last record is read, and an end
    // of data within a record. The header takes 48 bytes, so the cut at 60 leaves 12 bytes of the
    // first record.
    const testsupport::TempFile good("good.cgt", minimalFile().bytes());
    const testsupport::TempFile bad("bad.cgt", minimalFile().record(parameters).bytes());
    const testsupport::TempFile cut("cut.cgt", minimalFile().bytes().substr(0, 60));
    const size_t before = openFileCount();
    // Sixty loads in all, so a descriptor left open on any of the three paths adds twenty to the
    // count.
    for (int i = 0; i < 20; ++i)
        for (const auto* file : {&good, &bad, &cut}) {
            try {
                CGTFile loaded(file->path());
            } catch (const LanguageLoadException&) {
            }
        }
    EXPECT_EQ(openFileCount(), before);
}

TEST(CGTFile, CalculatorFileIsWhatTheWriterMakesAndLoadsIntoItsTables) {
    // Two checks in one: the stored file must equal, byte for byte, what the writer makes of the
    // grammar in code, and loading it must give back the tables that the writer started from.
    // After a change to the grammar the first one fails until the file is rebuilt.
    const testsupport::Grammar& calc = testsupport::calcGrammar();
    EXPECT_EQ(testsupport::readFile(testsupport::calcCgtPath()), testsupport::writeCgt(calc))
        << "lang/calc.cgt is stale: rebuild it with the calc-cgt target";

    const CGTFile file(testsupport::calcCgtPath());
    EXPECT_EQ(file.name, "Calc");
    EXPECT_EQ(file.ver, "0.01");
    EXPECT_EQ(file.author, calc.author);
    EXPECT_EQ(file.author.size(), 15u);
    EXPECT_EQ(file.about, "Basic Calculator Grammar");
    EXPECT_FALSE(file.caseSensitive);
    EXPECT_EQ(file.startSymbolIndex, 10);
    EXPECT_EQ(file.initialDFAState, 0);
    EXPECT_EQ(file.initialLALRState, 0);
    EXPECT_EQ(file.eofSymbolIndex, 0);
    EXPECT_EQ(file.errorSymbolIndex, 1);
    EXPECT_EQ(file.symbolTable, calc.symbols);
    EXPECT_EQ(file.charSetTable, calc.charSets);
    EXPECT_EQ(file.ruleTable, calc.rules);
    EXPECT_EQ(file.dfaTable, calc.dfaStates);
    EXPECT_EQ(file.lalrTable, calc.lalrStates);
    EXPECT_EQ(file.symbolLookup.size(), 14u);
    EXPECT_EQ(file.symbolLookup.at("<Value>"),
              std::vector<Symbol>{Symbol("<Value>", SymbolType::NonTerminal, 13)});
}

TEST(CGTFile, MutatedCalculatorFilesLoadOrFailCleanly) {
    const std::string original = testsupport::readFile(testsupport::calcCgtPath());
    // A fixed seed gives the same mutants on every run, so the round number in a failure message
    // is enough to find its file again.
    std::mt19937 random(20240521);
    // Gives a number from 0 to bound - 1. The bound must not be 0, which is why the loop below
    // stops once the bytes are used up. Taking the remainder of the generator's output keeps the
    // numbers the same with any standard library.
    const auto below = [&](size_t bound) {
        return static_cast<size_t>(random() % static_cast<uint32_t>(bound));
    };
    size_t loaded = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string bytes = original;
        const int changes = 1 + static_cast<int>(below(4));
        for (int c = 0; c < changes && !bytes.empty(); ++c) {
            const size_t at = below(bytes.size());
            switch (below(5)) {
            case 0: // flip bits of a byte
                // The mask runs from 1 to 255 and is never 0, so the byte does change.
                bytes[at] = static_cast<char>(bytes[at] ^ static_cast<char>(1 + below(255)));
                break;
            case 1: // a byte that reads as a large or negative 16-bit value
                bytes[at] = static_cast<char>(below(2) ? 0xFF : 0x80);
                break;
            case 2: // cut the file
                // A cut at 0 leaves nothing, and the loop condition then ends the round's changes.
                bytes.resize(at);
                break;
            case 3: // drop a span
                bytes.erase(at, 1 + below(8));
                break;
            default: // repeat a span
                // substr makes a copy first, so the insertion doesn't read from the string it is
                // changing. Near the end the span is simply shorter, as it is for the erase above.
                bytes.insert(at, bytes.substr(at, 1 + below(16)));
                break;
            }
        }
        // Just the load exception counts as an orderly refusal. Another type that escapes the
        // loader ends the test as a failure.
        try {
            DataInput input = DataInput::fromBytes(bytes);
            CGTFile file(input, "mutant");
            ++loaded;
        } catch (const LanguageLoadException& e) {
            EXPECT_TRUE(e.cause()) << "round " << round;
        }
    }
    // Both outcomes occur, or the mutations are too weak or too strong to tell anything.
    EXPECT_GT(loaded, 50u);
    // The bounds lie 50 rounds from either end of the 4000.
    EXPECT_LT(loaded, 3950u);
}

TEST(Data, FieldValues) {
    // Reads one field and checks that it used up exactly its own bytes, since a field that takes
    // one too few or too many would put the rest of a file out of step.
    const auto read = [](const std::string& bytes) {
        DataInput input = DataInput::fromBytes(bytes);
        Data data = readData(input);
        EXPECT_EQ(input.position(), bytes.size());
        return data;
    };
    // The length is passed because the bytes contain a 0, at which a plain literal would end. The
    // low byte comes first: 00 80 is 0x8000, or -32768 as a signed 16-bit value, and FF 7F below
    // is 32767.
    EXPECT_EQ(read(std::string("I\x00\x80", 3)).valueInteger(), -32768);
    EXPECT_EQ(read("I\xFF\x7F").valueInteger(), 32767);
    EXPECT_EQ(read(std::string("S\x00\x00", 3)).valueString(), "");
    // One UTF-16 unit, E9 00, and the closing 0 unit; the value comes back as UTF-8.
    EXPECT_EQ(read(std::string("S\xE9\x00\x00\x00", 5)).valueString(), "\u00e9");
    EXPECT_EQ(read("b\xFE").valueByte(), 254);
    EXPECT_EQ(read(std::string("B\x00", 2)).valueBoolean(), false);
    // Types are compared by address: a type is one shared object, and a copy would not count as
    // the same.
    EXPECT_EQ(&read("E").type(), &DataTypes::Empty);
}

TEST(Data, GetterOfAnotherTypeFails) {
    try {
        (void)Data(int16_t{4}).valueString();
        ADD_FAILURE();
    } catch (const LanguageLoadException& e) {
        EXPECT_EQ(e.message(), "Language '': Type is Integer, not String");
    }
    EXPECT_THROW((void)Data().valueByte(), LanguageLoadException);
    // The std::string is spelt out because a bare literal converts to bool more readily than to a
    // string.
    EXPECT_THROW((void)Data(std::string("x")).valueBoolean(), LanguageLoadException);
    EXPECT_THROW((void)Data(true).valueInteger(), LanguageLoadException);
}

TEST(Entry, FieldsAfterTheTypeField) {
    // The count of 6 covers the entry type, the three fields of a symbol, an empty field and an
    // integer. The type is kept apart, so the length is 5 and the last valid index is 4, where the
    // integer 5 sits.
    const std::string bytes = CgtBytes()
                                  .record('M', 6, testsupport::symbolRecord(2, "x", 1))
                                  .raw("E")
                                  .raw(std::string("I\x05\x00", 3))
                                  .bytes();
    DataInput input = DataInput::fromBytes(bytes);
    const Entry entry = readEntry(input);
    EXPECT_EQ(&entry.type(), &EntryTypes::Symbols);
    EXPECT_EQ(entry.length(), 5);
    EXPECT_EQ(entry[4].valueInteger(), 5);
    EXPECT_THROW((void)entry[5], std::out_of_range);
}

TEST(Registries, LookUpByCodeAndName) {
    EXPECT_EQ(&DataTypes::fromCode('b'), &DataTypes::Byte);
    EXPECT_EQ(&DataTypes::fromName("String"), &DataTypes::String);
    EXPECT_EQ(&EntryTypes::fromCode('L'), &EntryTypes::LALRStates);
    // These are the fields a rule must have, in order. The symbols of its body come after them and
    // are not part of the format.
    EXPECT_EQ(EntryTypes::Rules.entryFormat(),
              (std::vector<const DataType*>{&DataTypes::Integer, &DataTypes::Integer,
                                            &DataTypes::Empty}));
    // The calls are wrapped in functions so that they run inside the try block below, and not
    // while the table is being built.
    const struct {
        std::function<void()> call;
        const char* message;
    } failures[] = {
        {[] { EntryTypes::fromCode('X'); }, "EntryType for code #88 'X' doesn't exist"},
        {[] { DataTypes::fromCode('X'); }, "DataType for code #88 'X' doesn't exist"},
        {[] { DataTypes::fromName("Word"); }, "DataType named 'Word' doesn't exist"},
        {[] { EntryTypes::fromName("Symbol"); }, "EntryType named 'Symbol' doesn't exist"},
    };
    for (const auto& failure : failures) {
        try {
            failure.call();
            ADD_FAILURE() << failure.message;
        } catch (const kellorn::util::IllegalArgumentException& e) {
            EXPECT_EQ(e.message(), failure.message);
        }
    }
}

} // namespace
