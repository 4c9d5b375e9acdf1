// sumloaded, run as a user runs it: a script of lines on its input, its whole output compared.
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

using testsupport::runProgram;

const std::string opening = "Calculator\r\n"
                            "Loading language...done!\r\n"
                            "Enter an arithmetic expression ('exit' to exit)\r\n";
const std::string prompt = "\r\ncalculator>";

/// The script of the lines, and the output: each line's prompt and answer, then the prompt at
/// which the input ends.
std::pair<std::string, std::string>
dialogue(const std::vector<std::pair<std::string, std::string>>& exchanges) {
    std::string input;
    std::string output = opening;
    for (const auto& [line, answer] : exchanges) {
        input += line + "\n";
        output += prompt + answer + "\r\n";
    }
    return {input, output + prompt};
}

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
    for (const std::string input : {"exit\n1\n", "EXIT\n", " Exit \n", "exit", ""}) {
        const auto run = runProgram("sumloaded", {}, input);
        EXPECT_EQ(run.output, opening + prompt) << input;
        EXPECT_EQ(run.exitCode, 0) << input;
    }
}

TEST(Sumloaded, DeepAndLongExpressions) {
    std::string sum;
    long double total = 1;
    while (sum.size() < 1000000) {
        sum += "12345678+";
        total += 12345678;
    }
    sum += "1";
    const size_t depth = 100000;
    std::string negations;
    for (size_t i = 0; i < depth / 2; ++i)
        negations += "-(";
    negations += "2" + std::string(depth / 2, ')');
    const auto [input, output] = dialogue({
        {std::string(depth, '(') + "1" + std::string(depth, ')'), "1.00000"},
        {sum, kellorn::util::sformat("{:d5}", total)},
        {negations, "2.00000"},
    });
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
    const std::string table = (folder / "bin" / "../lang/calc.cgt").string();
    FILE* pipe = ::popen(((folder / "bin" / "sumloaded").string() + " </dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    const int status = ::pclose(pipe);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(output, "Calculator\r\nLoading language...varnex::LanguageNotFoundException: "
                      "Language '" +
                          table +
                          "': Not found\n\n++++++++++++++++\n"
                          "kellorn::util::IOException: DataInput :: cannot open '" +
                          table + "': No such file or directory\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

} // namespace
