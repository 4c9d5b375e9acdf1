// sumbaked, run as a user runs it, and beside its twin sumloaded: the same script of lines on
// their input gives the same output, apart from sumloaded's loading line.
#include "dialogue.h"
#include "support/programrun.h"
#include "support/tempfile.h"

#include "kellorn/util/format.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using samplestest::deepAndLongExpressions;
using samplestest::prompt;
using testsupport::runProgram;

// AnswersAsSumloaded also takes a position from this text: "Enter" starts at 12, after the ten
// letters of "Calculator" and its \r\n, which is where sumloaded prints its loading line.
const std::string opening = "Calculator\r\n"
                            "Enter an arithmetic expression ('exit' to exit)\r\n";
const std::string loading = "Loading language...done!\r\n";

// Gives the input to type first and the whole expected output second, with this program's opening
// in front.
std::pair<std::string, std::string> dialogue(const std::vector<samplestest::Exchange>& exchanges) {
    return samplestest::dialogue(opening, exchanges);
}

// A line that fails to lex or parse is answered with its error and the dialogue goes on, which is
// why good expressions follow the bad ones. "exit now" is no exit: it is lexed as an expression
// and gives two errors.
TEST(Sumbaked, AnswersEachLine) {
    const auto [input, output] = dialogue({
        {"1+2*3", "7.00000"},
        {"(1+2)*3", "9.00000"},
        {"8/4/2", "1.00000"},
        {"2--3", "5.00000"},
        {"-(2)", "-2.00000"},
        {"007", "7.00000"},
        {"--2", "(1:2): Unexpected -: '-'"},
        {"exit now", "(1:1): Syntax Error: 'exit'\n(1:6): Syntax Error: 'now'\n2 Error(s)"},
        {"", "(1:1): Unexpected EOF: ''"},
        {"1/0", "inf"},
        {"1+1", "2.00000"},
    });
    const auto run = runProgram("sumbaked", {}, input + "exit\n");
    EXPECT_EQ(run.output, output);
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Sumbaked, ExitInAnyCaseOrAtTheEndOfInput) {
    // One prompt is all that may follow the opening: the 1 after "exit" gets no answer, and
    // neither an exit without a newline nor an empty input brings a second prompt.
    for (const std::string input : {"exit\n1\n", "EXIT\n", " Exit \n", "exit", ""}) {
        const auto run = runProgram("sumbaked", {}, input);
        EXPECT_EQ(run.output, opening + prompt) << input;
        EXPECT_EQ(run.exitCode, 0) << input;
    }
}

TEST(Sumbaked, DeepAndLongExpressions) {
    const auto [input, output] = dialogue(deepAndLongExpressions());
    const auto run = runProgram("sumbaked", {}, input);
    EXPECT_EQ(run.output, output);
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Sumbaked, NeedsNoTableFile) {
    // A copy of the program with no language folder beside its own.
    const testsupport::TempFolder folder("sumbaked");
    std::filesystem::create_directories(folder.path() + "/bin");
    const std::string program = folder.path() + "/bin/sumbaked";
    // The copy sits in a bin folder with no ../lang/calc.cgt next to it, the path from which
    // sumloaded reads its table, so an answer here shows that the tables are in the program
    // itself.
    std::filesystem::copy_file(std::string(KELLORN_BIN_DIR) + "/sumbaked", program);
    const auto [input, output] = dialogue({{"2*(3+4)", "14.00000"}});
    const auto run = testsupport::runProgramFile(program, {}, input);
    EXPECT_EQ(run.output, output);
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Sumbaked, AnswersAsSumloaded) {
    // No expected answers are written down, since the twin supplies them. That leaves room for
    // lines such as 0/0, blanks of many kinds, very large products and bytes that are no UTF-8.
    const std::string script = "1+2\n8-2-1\n2*(3+4)\n-2*3\n7/2\n  8/4/2  \n2--3\n007\n"
                               "1\t+\v2\f*\r3\xC2\xA0\n"
                               "123456789012345678901234567890*98765432109876543210\n"
                               "1/3\n0-1/3\n1/0\n-1/0\n0/0\n\n1+\n(1\n1)\n--1\n1+*2\n((2)\n"
                               "2*x\n1.5\n$$\nexit now\n\xC3(\n1\xFF\n-\n1+1\n";
    for (const std::string ending : {"exit\n", "EXIT\n", " Exit \n", "2*3", ""}) {
        const auto baked = runProgram("sumbaked", {}, script + ending);
        auto loaded = runProgram("sumloaded", {}, script + ending);
        // This has to stop the test on a mismatch: the erase below cuts by position and would
        // remove other text if the loading line were missing or elsewhere.
        ASSERT_EQ(loaded.output.find(loading), opening.find("Enter")) << ending;
        loaded.output.erase(opening.find("Enter"), loading.size());
        EXPECT_EQ(baked.output, loaded.output) << ending;
        EXPECT_EQ(baked.exitCode, 0) << ending;
        EXPECT_EQ(loaded.exitCode, 0) << ending;
    }
}

} // namespace
