// tablepeek, run as a user runs it: whole outputs and exit codes.
#include "support/calcgrammar.h"
#include "support/cgtwriter.h"
#include "support/programrun.h"
#include "support/tempfile.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using testsupport::runProgram;
using namespace varnex;

// Ends each line, the last one too, with CR LF: {"a", "b"} becomes "a\r\nb\r\n". A line feed
// inside an entry stays bare, and the about text in smallHead counts on that.
std::string crlfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

TEST(Tablepeek, UsageUnlessExactlyOneArgument) {
    const std::string usage = crlfLines(
        {"Table Peek v0.3", "", "Dumps GOLD Parser Builder .cgt files to human-readable text.", "",
         "Usage: tablepeek languagefile.cgt",
         "       tablepeek languagefile.cgt > languagefile.cgt.txt"});
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"lang/calc.cgt", "lang/calc.cgt"}}) {
        const auto run = runProgram("tablepeek", args);
        EXPECT_EQ(run.output, usage);
        EXPECT_EQ(run.exitCode, 1);
    }
}

TEST(Tablepeek, CalculatorListing) {
    const auto run = runProgram("tablepeek", {"lang/calc.cgt"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, testsupport::readFile("tests/tools/data/tablepeek-calc.txt"));
}

/// A small grammar with the layout's corner cases: an about text that ends in a line feed,
/// an empty rule, states with no and with one edge or action.
testsupport::Grammar smallGrammar() {
    testsupport::Grammar g;
    g.name = "Small";
    g.ver = "2";
    g.author = "Ann";
    g.about = "Two\nlines\n";
    g.caseSensitive = true;
    g.startSymbolIndex = 2;
    g.initialDFAState = 0;
    g.initialLALRState = 0;
    g.symbols = {Symbol("EOF", SymbolType::Eof, 0), Symbol("x", SymbolType::Terminal, 1),
                 Symbol("<Opt>", SymbolType::NonTerminal, 2)};
    g.charSets = {CharSet(U"x\u00e9")};
    g.rules = {Rule(2, {}), Rule(2, {1})};
    // State 0 accepts nothing, yet its symbol index 0 is still printed. Over character set 0 it
    // leads to state 1, which accepts symbol 1, "x".
    g.dfaStates = {DFAState(false, 0, {DFAStateEdge(0, 1)}), DFAState(true, 1, {})};
    // For the input "x": shift to state 1, reduce by rule 1 at the end of input, go to state 2
    // over <Opt>, accept. With empty input, state 0 reduces by the empty rule 0. No action leads
    // to state 3, which supplies the row without actions.
    g.lalrStates = {
        LALRState({LALRAction(1, LALRAction::Type::Shift, 1),
                   LALRAction(2, LALRAction::Type::Goto, 2),
                   LALRAction(0, LALRAction::Type::Reduce, 0)}),
        LALRState({LALRAction(0, LALRAction::Type::Reduce, 1)}),
        LALRState({LALRAction(0, LALRAction::Type::Accept, 0)}),
        LALRState({}),
    };
    return g;
}

// The listing from the name down to the heading of the rule table. Each test adds the "File" line
// itself because the path varies, and the rules because two of the failures below strike while
// they are printed. The spaces that end the edge line are padding and count in the comparison.
const std::vector<std::string> smallHead = {
    "Name    : Small",
    "Version : 2",
    "Author  : Ann",
    "About   : Two\nlines\n",
    "Case Sensitive : true",
    "",
    "Start Symbol Index  : 2",
    "EOF Symbol Index    : 0",
    "Error Symbol Index  : 0",
    "Symbol Table (Length 3) ->",
    "  [0   ] : EOF         : EOF",
    "  [1   ] : Terminal    : x",
    "  [2   ] : NonTerminal : <Opt>",
    "",
    "Character Set Table (Length 1) ->",
    "  [0   ] : x\u00e9",
    "",
    "Initial DFA State : 0",
    "DFA Table (Length 2) ->",
    "  [0   ] : Accept Symbol #0: false, 1 Edge ->",
    "           [0   ] : Char Set #0    : Target DFA State #1   ",
    "  [1   ] : Accept Symbol #1: true, 0 Edges",
    "",
    "Rule Table (Length 2) ->",
};

TEST(Tablepeek, SmallGrammarListing) {
    const testsupport::TempFile file("small.cgt", testsupport::writeCgt(smallGrammar()));
    std::vector<std::string> lines = {"File    : " + file.path()};
    lines.insert(lines.end(), smallHead.begin(), smallHead.end());
    // The empty string at the end stands for a blank last line. Accept makes no use of its target,
    // but the listing prints it all the same.
    lines.insert(lines.end(), {
                                  "  [0   ] : <Opt> ::=",
                                  "  [1   ] : <Opt> ::= x",
                                  "",
                                  "Initial LALR State : 0",
                                  "LALR State Table (Length 4) ->",
                                  "  [0   ] : 3 Actions ->",
                                  "           [0   ] : If 'x' (#1), Shift to LALR State #1",
                                  "           [1   ] : If '<Opt>' (#2), Goto LALR State #2",
                                  "           [2   ] : If 'EOF' (#0), Reduce to <Opt> (Rule #0)",
                                  "  [1   ] : 1 Action ->",
                                  "           [0   ] : If 'EOF' (#0), Reduce to <Opt> (Rule #1)",
                                  "  [2   ] : 1 Action ->",
                                  "           [0   ] : If 'EOF' (#0), Accept (Unused Index #0)",
                                  "  [3   ] : 0 Actions",
                                  "",
                              });
    const auto run = runProgram("tablepeek", {file.path()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, crlfLines(lines));
}

TEST(Tablepeek, IndexOutsideItsTableStopsAtThatLine) {
    // The output up to the first action of an LALR table with a single state, which is what
    // oneAction puts in place of the four.
    std::vector<std::string> throughRules = smallHead;
    throughRules.insert(throughRules.end(),
                        {"  [0   ] : <Opt> ::=", "  [1   ] : <Opt> ::= x", "",
                         "Initial LALR State : 0", "LALR State Table (Length 1) ->",
                         "  [0   ] : 1 Action ->"});
    std::vector<std::string> throughFirstRule = smallHead;
    throughFirstRule.push_back("  [0   ] : <Opt> ::=");
    // Takes the type as a bare number so that a case can pass 9, which no action type has. In the
    // "reduce target" case 2 is a reduce, whose target is a rule.
    const auto oneAction = [](int32_t symbol, int32_t type, int32_t target) {
        return std::vector<LALRState>{
            LALRState({LALRAction(symbol, static_cast<LALRAction::Type>(type), target)})};
    };
    const std::string failure = "kellorn::util::Exception: ";
    const struct {
        const char* what;
        std::function<void(testsupport::Grammar&)> change;
        std::vector<std::string> linesBefore;
        std::string failure;
    } cases[] = {
        {"rule head", [](auto& g) { g.rules[1].symbolIndex = 3; }, throughFirstRule,
         "Index 3 lies outside the symbol table (length 3)"},
        {"rule body",
         [](auto& g) {
             // Index 1 is valid and comes first, yet nothing of this rule is expected after
             // smallHead: a line that fails is dropped whole, not cut short after "x".
             g.rules[0].subSymbolIndicies = {1, -1};
         },
         smallHead, "Index -1 lies outside the symbol table (length 3)"},
        {"action symbol", [&](auto& g) { g.lalrStates = oneAction(30000, 1, 0); }, throughRules,
         "Index 30000 lies outside the symbol table (length 3)"},
        {"reduce target", [&](auto& g) { g.lalrStates = oneAction(0, 2, 2); }, throughRules,
         "Index 2 lies outside the rule table (length 2)"},
        {"action type", [&](auto& g) { g.lalrStates = oneAction(0, 9, 0); }, throughRules,
         "Internal Error: Unexpected action type #9"},
    };
    for (const auto& c : cases) {
        testsupport::Grammar g = smallGrammar();
        c.change(g);
        const testsupport::TempFile file("bad.cgt", testsupport::writeCgt(g));
        std::vector<std::string> lines = {"File    : " + file.path()};
        lines.insert(lines.end(), c.linesBefore.begin(), c.linesBefore.end());
        const auto run = runProgram("tablepeek", {file.path()});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        // The message follows the listing in the same output and ends in a bare line feed, so it
        // is added outside crlfLines.
        EXPECT_EQ(run.output, crlfLines(lines) + failure + c.failure + "\n") << c.what;
        EXPECT_EQ(run.errors, "") << c.what;
    }
}

// What a shell's process substitution hands over, /dev/fd/N, is a pipe: it is read like the file.
TEST(Tablepeek, TableFromAPipe) {
    // bash takes the argument after the command text as $0, so the quoted "$0" runs tablepeek
    // without its path being pasted into the command. The <(...) is replaced by the path of the
    // pipe.
    const auto run =
        testsupport::runProgramFile("/bin/bash", {"-c", "\"$0\" <(cat lang/calc.cgt)",
                                                  std::string(KELLORN_BIN_DIR) + "/tablepeek"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string expected = testsupport::readFile("tests/tools/data/tablepeek-calc.txt");
    const std::string fileLine = "File    : lang/calc.cgt\r\n";
    // rfind with position 0 tests for a beginning. The stored listing must start with exactly this
    // line, or the cut by its length below would fall in the wrong place.
    ASSERT_EQ(expected.rfind(fileLine, 0), 0u);
    ASSERT_EQ(run.output.rfind("File    : /dev/fd/", 0), 0u) << run.output;
    // The number in /dev/fd/N is not known in advance, so the first line is cut from both sides
    // and the rest must agree byte for byte.
    EXPECT_EQ(run.output.substr(run.output.find('\n') + 1), expected.substr(fileLine.size()));
}

TEST(Tablepeek, FileThatCannotBeLoadedPrintsNoListing) {
    const testsupport::TempFile broken("broken.cgt", "GOLD");
    const std::string loadProblem = "': Problem loading GOLD .cgt file\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"no/such.cgt", "varnex::LanguageNotFoundException: Language 'no/such.cgt': Not found\n"},
        // Opens, and ends before the header.
        {"/dev/null", "varnex::LanguageLoadException: Language '/dev/null" + loadProblem},
        {broken.path(), "varnex::LanguageLoadException: Language '" + broken.path() + loadProblem},
    };
    for (const auto& [path, firstLine] : cases) {
        const auto run = runProgram("tablepeek", {path});
        EXPECT_EQ(run.exitCode, 1) << path;
        // Only the beginning is compared, so more text may follow, but a listing printed ahead of
        // the message would fail.
        EXPECT_EQ(run.output.rfind(firstLine, 0), 0u) << run.output;
    }
}

// Loadable files whose tables point anywhere: the listing ends normally or with a message,
// never with a crash (run under the sanitizer build too).
TEST(Tablepeek, MutatedCalculatorFilesNeverCrashIt) {
    const std::string original = testsupport::readFile(testsupport::calcCgtPath());
    // The fixed seed gives the same mutants on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    int listed = 0;
    for (int round = 0; round < 60; ++round) {
        std::string bytes = original;
        // Values inside records only, past the header, so that most copies still load.
        for (int c = 0; c < 3; ++c) {
            // Gives offsets from 48 to the last byte: with 1000 bytes the remainder is 0 to 951
            // and the offset 48 to 999. The file must be longer than 48 bytes, since at exactly 48
            // the divisor is zero.
            const size_t at = 48 + random() % (bytes.size() - 48);
            bytes[at] = static_cast<char>(random());
        }
        const testsupport::TempFile file("mutant.cgt", bytes);
        const auto run = runProgram("tablepeek", {file.path()});
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << "round " << round;
        // AddressSanitizer by default also ends a program with exit code 1, so the code alone
        // cannot show its findings; its report goes to standard error and fails here.
        EXPECT_EQ(run.errors, "") << "round " << round;
        listed += run.exitCode == 0;
    }
    // If each copy were refused at loading, the listing code would not have been tried at all.
    EXPECT_GT(listed, 0);
}

} // namespace
