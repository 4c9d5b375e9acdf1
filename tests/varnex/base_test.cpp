/*
 * Pins the names and source-like text forms of the table records, and checks that those forms
 * compile back into equal records. Names are tried first for members of the two enumerations and
 * then for numbers outside them, where failureOf turns the exception into its message. For the
 * round trip, tables compiled in from calc_literals.inc are compared row by row with those loaded
 * from lang/calc.cgt, so the two must be kept in step. The literals name the record types without
 * qualification, so their include has to follow the using directive.
 */
#include "varnex/base.h"

#include "varnex/varnex.h"

#include "kellorn/util/exception.h"

#include <gtest/gtest.h>

namespace {

using namespace varnex;

// The calculator tables as the text forms of the loaded records, compiled back here.
#include "calc_literals.inc"

TEST(SymbolTypeNames, BareAndQualifiedNamesOfEveryMember) {
    const struct {
        SymbolType type;
        const char* bare;
        const char* full;
    } cases[] = {
        {SymbolType::NonTerminal, "NonTerminal", "SymbolType::NonTerminal"},
        {SymbolType::Terminal, "Terminal", "SymbolType::Terminal"},
        {SymbolType::Whitespace, "Whitespace", "SymbolType::Whitespace"},
        {SymbolType::Eof, "EOF", "SymbolType::Eof"},
        {SymbolType::CommentStart, "CommentStart", "SymbolType::CommentStart"},
        {SymbolType::CommentEnd, "CommentEnd", "SymbolType::CommentEnd"},
        {SymbolType::CommentLine, "CommentLine", "SymbolType::CommentLine"},
        {SymbolType::Error, "Error", "SymbolType::Error"},
    };
    // The two names are separate columns because one cannot be derived from the other: Eof reads
    // "EOF" bare but "SymbolType::Eof" in full.
    for (const auto& c : cases) {
        EXPECT_EQ(symbolTypeToString(c.type), c.bare);
        EXPECT_EQ(fullSymbolTypeToString(c.type), c.full);
    }
}

TEST(SymbolTypeNames, ListsOfNames) {
    EXPECT_EQ(symbolTypesToString({SymbolType::Terminal, SymbolType::NonTerminal}),
              "Terminal, NonTerminal");
    // No types give an empty text, with no stray separator.
    EXPECT_EQ(symbolTypesToString({}), "");
    EXPECT_EQ(symbolTypesToStrings({SymbolType::Eof, SymbolType::Error}),
              (std::vector<std::string>{"EOF", "Error"}));
}

TEST(LALRActionTypeNames, BareAndQualifiedNamesOfEveryMember) {
    const struct {
        LALRAction::Type type;
        const char* bare;
    } cases[] = {{LALRAction::Type::Shift, "Shift"},
                 {LALRAction::Type::Reduce, "Reduce"},
                 {LALRAction::Type::Goto, "Goto"},
                 {LALRAction::Type::Accept, "Accept"}};
    for (const auto& c : cases) {
        EXPECT_EQ(LALRAction::typeToString(c.type), c.bare);
        EXPECT_EQ(LALRAction::fullTypeToString(c.type), std::string("LALRAction::Type::") + c.bare);
    }
}

// Runs the call and returns the message of the exception it throws. The class name must match
// exactly and there must be no cause. A call that returns normally yields "no failure", which none
// of the expected messages equals.
template <typename Call> std::string failureOf(Call call) {
    try {
        call();
    } catch (const kellorn::util::Exception& e) {
        EXPECT_EQ(e.className(), "kellorn::util::Exception");
        EXPECT_FALSE(e.cause());
        return e.message();
    }
    return "no failure";
}

TEST(RecordNames, ValuesOutsideTheEnumerationsFail) {
    const auto symbolType = [](int32_t value) {
        return static_cast<SymbolType>(value);
    };
    const auto actionType = [](int32_t value) {
        return static_cast<LALRAction::Type>(value);
    };
    EXPECT_EQ(failureOf([&] { symbolTypeToString(symbolType(8)); }), "Unexpected SymbolType #8");
    EXPECT_EQ(failureOf([&] { fullSymbolTypeToString(symbolType(-1)); }),
              "Unexpected SymbolType #-1");
    EXPECT_EQ(failureOf([&] {
                  // The valid type comes first, so this shows that one bad element fails the whole
                  // list instead of giving a partial text.
                  symbolTypesToString({SymbolType::Terminal, symbolType(99)});
              }),
              "Unexpected SymbolType #99");
    // Zero lies outside this enumeration, so a zeroed action type is refused rather than taken for
    // a shift.
    EXPECT_EQ(failureOf([&] { LALRAction::typeToString(actionType(0)); }),
              "Unexpected LALRAction.Type #0");
    EXPECT_EQ(failureOf([&] { LALRAction::fullTypeToString(actionType(5)); }),
              "Unexpected LALRAction.Type #5");
    // A record holding such a value cannot be written, nor can a list that holds it.
    EXPECT_EQ(failureOf([&] { Symbol("x", symbolType(8), 0).toString(); }),
              "Unexpected SymbolType #8");
    EXPECT_EQ(failureOf([&] { LALRState({LALRAction(1, actionType(-3), 0)}).toString(); }),
              "Unexpected LALRAction.Type #-3");
}

TEST(RecordTextForms, ExactSourceLiterals) {
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {Symbol("<Value>", SymbolType::NonTerminal, 12).toString(),
         R"(Symbol("<Value>",SymbolType::NonTerminal,12))"},
        {Symbol("\"", SymbolType::Terminal, 1).toString(),
         R"(Symbol("\"",SymbolType::Terminal,1))"},
        {Symbol("EOF", SymbolType::Eof, 0).toString(), R"(Symbol("EOF",SymbolType::Eof,0))"},
        {CharSet(U"+-").toString(), R"(CharSet(U"+-"))"},
        {CharSet(U"\t\n\r").toString(), R"(CharSet(U"\t\n\r"))"},
        {CharSet(U"\\\"\u00e9\v").toString(), "CharSet(U\"\\\\\\\"\u00e9\v\")"},
        {Rule(12, {11, 5, 13}).toString(), "Rule( 12, {11, 5, 13} )"},
        {Rule(3, {}).toString(), "Rule( 3, {} )"},
        {DFAState(false, 0, {DFAStateEdge(1, 2), DFAStateEdge(3, 4)}).toString(),
         "DFAState( false, 0, {DFAStateEdge(1,2), DFAStateEdge(3,4)} )"},
        {DFAState(true, 6, {}).toString(), "DFAState( true, 6, {} )"},
        {DFAStateEdge(-1, 32767).toString(), "DFAStateEdge(-1,32767)"},
        {LALRState({LALRAction(3, LALRAction::Type::Shift, 5)}).toString(),
         "LALRState( {LALRAction(3,LALRAction::Type::Shift,5)} )"},
        {LALRState({}).toString(), "LALRState( {} )"},
        {LALRAction(7, LALRAction::Type::Reduce, 2).toString(),
         "LALRAction(7,LALRAction::Type::Reduce,2)"},
    };
    // The match is exact to the space. Quotes, backslashes, tabs, line feeds and carriage returns
    // appear as escapes, while é and the vertical tab stand in the text as they are.
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

TEST(RecordTextForms, CharSetLiteralKeepsNulCharacters) {
    // The expected string is given its length, 3, because construction from a bare pointer would
    // stop at the NUL and hold only "a". The record must likewise not look for a terminator.
    EXPECT_EQ(CharSet(U"a\0b").chars, std::u32string(U"a\0b", 3));
}

template <typename Record>
void expectSameTable(const std::vector<Record>& compiled, const std::vector<Record>& loaded) {
    // Both tables are indexed below, so the lengths must agree first. ASSERT leaves just this
    // helper, and the caller goes on to its next table.
    ASSERT_EQ(compiled.size(), loaded.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_EQ(compiled[i], loaded[i]) << "row " << i << ": " << loaded[i].toString();
        // Also catches a difference in the printed form that equality might not see.
        EXPECT_EQ(compiled[i].toString(), loaded[i].toString());
    }
}

TEST(RecordTextForms, CalculatorTablesCompileBackIntoEqualRecords) {
    const auto language = Varnex::loadCGT("lang/calc.cgt");
    expectSameTable(literalSymbolTable, language->symbolTable());
    expectSameTable(literalCharSetTable, language->charSetTable());
    expectSameTable(literalRuleTable, language->ruleTable());
    expectSameTable(literalDFATable, language->dfaTable());
    expectSameTable(literalLALRTable, language->lalrTable());
}

} // namespace
