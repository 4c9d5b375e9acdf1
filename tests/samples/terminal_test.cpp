// Both calculators on a terminal, as a user types at them: the end-of-input key ends the
// dialogue.
#include "dialogue.h"
#include "support/programrun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

TEST(Calculators, EndAtTheEndOfTerminalInput) {
    struct Case {
        std::string program;
        std::string opening;
    };
    const std::string hint = "Enter an arithmetic expression ('exit' to exit)\r\n";
    const Case cases[] = {
        {"sumloaded", "Calculator\r\nLoading language...done!\r\n" + hint},
        {"sumbaked", "Calculator\r\n" + hint},
    };
    // The first ^D hands over the unfinished line, the second ends the input; no third.
    const std::string typed = "1+2\x04\x04";
    for (const Case& c : cases) {
        const auto run =
            testsupport::runProgramOnTerminal(c.program, typed, std::chrono::seconds(20));
        EXPECT_EQ(run.errors, "") << c.program;
        EXPECT_EQ(run.output, samplestest::dialogue(c.opening, {{"1+2", "3.00000"}}).second)
            << c.program;
        EXPECT_EQ(run.exitCode, 0) << c.program;
    }
}

} // namespace
