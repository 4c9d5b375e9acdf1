// sumloaded, run as a user runs it: a script of lines on its input, its whole output compared.
#include "dialogue.h"
#include "support/programrun.h"
#include "support/tempfile.h"

#include "kellorn/util/format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include <sys/wait.h>

namespace {

using samplestest::deepAndLongExpressions;
using samplestest::prompt;
using testsupport::runProgram;

// The loading line comes before the hint, so the table has been read by the time the first prompt
// appears.
const std::string opening = "Calculator\r\n"
                            "Loading language...done!\r\n"
                            "Enter an arithmetic expression ('exit' to exit)\r\n";

std::pair<std::string, std::string> dialogue(const std::vector<samplestest::Exchange>& exchanges) {
    return samplestest::dialogue(opening, exchanges);
}

// Positions are line and column, both counted from 1. Input that stops too early is reported one
// past its end: "1+" fails at 1:3. Characters no token starts with are gathered instead, one line
// each and then their count, while the invalid UTF-8 gives a message without a position. The last
// 1+1 shows that the dialogue survives them all.
TEST(Sumloaded, AnswersEachLine) {
    const auto [input, output] = dialogue({
        {"1+2", "3.00000"},
        {"8-2-1", "5.00000"},
        {"2*(3+4)", "14.00000"},
        {"-2*3", "-6.00000"},
        {"7/2", "3.50000"},
        {"  8/4/2  ", "1.00000"},
        {"2--3", "5.00000"},
        {"007", "7.00000"},
        {"", "(1:1): Unexpected EOF: ''"},
        {"1+", "(1:3): Unexpected EOF: ''"},
        {"(1", "(1:3): Unexpected EOF: ''"},
        {"1)", "(1:2): Unexpected ): ')'"},
        {"--1", "(1:2): Unexpected -: '-'"},
        {"1+*2", "(1:3): Unexpected *: '*'"},
        {"2*x", "(1:3): Syntax Error: 'x'\n1 Error(s)"},
        {"1.5", "(1:2): Syntax Error: '.'\n1 Error(s)"},
        {"exit now", "(1:1): Syntax Error: 'exit'\n(1:6): Syntax Error: 'now'\n2 Error(s)"},
        {"\xc3(", "Unicode.toString32 : invalid utf8 input"},
        {"1+1", "2.00000"},
    });
    const auto run = runProgram("sumloaded", {}, input + "exit\n");
    EXPECT_EQ(run.output, output);
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Sumloaded, ExitInAnyCaseOrAtTheEndOfInput) {
    // Case and surrounding blanks do not matter to the exit word, and the end of input counts as
    // an exit too, with exit code 0 in each case.
    for (const std::string input : {"exit\n1\n", "EXIT\n", " Exit \n", "exit", ""}) {
        const auto run = runProgram("sumloaded", {}, input);
        EXPECT_EQ(run.output, opening + prompt) << input;
        EXPECT_EQ(run.exitCode, 0) << input;
    }
}

TEST(Sumloaded, DeepAndLongExpressions) {
    const auto [input, output] = dialogue(deepAndLongExpressions());
    const auto run = runProgram("sumloaded", {}, input);
    EXPECT_EQ(run.output, output);
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Sumloaded, MissingLanguageEndsTheProgram) {
    // A copy of the program with no language folder beside its own.
    const std::filesystem::path folder = testsupport::tempPath("sumloaded");
    std::filesystem::create_directories(folder / "bin");
    std::filesystem::copy_file(std::string(KELLORN_BIN_DIR) + "/sumloaded",
                               folder / "bin" / "sumloaded");
    // The ".." stays in the path because joining does not normalize it. The program prints the
    // path in this same form, so a tidied one would not match its message.
    const std::string table = (folder / "bin" / "../lang/calc.cgt").string();
    // The shell gives the program an empty input, and the pipe carries only its standard output,
    // so the exception text compared below must be written there.
    FILE* pipe = ::popen(((folder / "bin" / "sumloaded").string() + " </dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    // fread gives 0 at the end of the output. The buffer is not null-terminated, so each piece is
    // appended by its length.
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    // pclose waits for the program to end, so the folder is removed only after that. It returns a
    // wait status, not the plain exit code.
    const int status = ::pclose(pipe);
    std::filesystem::remove_all(folder);
    // The loading line breaks off before its "done!", and the exception follows on the same line,
    // with its cause below the row of plus signs.
    EXPECT_EQ(output, "Calculator\r\nLoading language...varnex::LanguageNotFoundException: "
                      "Language '" +
                          table +
                          "': Not found\n\n++++++++++++++++\n"
                          "kellorn::util::IOException: DataInput :: cannot open '" +
                          table + "': No such file or directory\n");
    // An end by a signal fails here as well, since only a normal exit with code 1 passes.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

} // namespace
