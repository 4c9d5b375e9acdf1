/*
 * Compares the whole compile benchmark report, character by character, with figures chosen so that
 * the ratios can be checked by hand. One run is left out, to show how a failed compilation
 * appears.
 */
#include "compile_table.h"

#include <gtest/gtest.h>

namespace bench {
namespace {

// Ends every line with a newline, the last one included, so an empty line in the table shows as a
// bare "\n" in the expected text.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

ChildRun compiled(double seconds, uint64_t megabytes) {
    // The shift turns megabytes into bytes: 300 becomes 314572800, which the table prints as 300
    // again.
    return ChildRun{"", seconds, megabytes << 20};
}

TEST(CompileTableTest, RowsAndTargetRatios) {
    CompileFigures figures;
    figures.compiler = "GNU 12.2.0";
    figures.flags = "-std=c++20 -O1";
    figures.calc = {"calc", "14 symbols, 10 rules, 10 DFA states, 19 LALR states, 80 actions", 0.01,
                    compiled(4, 300), compiled(5, 310)};
    // The large grammar's selector program could not be compiled.
    figures.big = {"big", "569 symbols", 0.5, compiled(10, 2048), std::nullopt};
    // Time ratios divide seconds: 10 / 4 gives 2.50 and 5 / 4 gives 1.25. The peak is 2048 MB /
    // 1024 = 2.00 GB, printed beside its target without a verdict. The absent run gives n/a both
    // in its own row and in the ratio that needs it.
    EXPECT_EQ(
        joined(formatCompileTable(figures)),
        "varnex benchmark, generated modules: GNU 12.2.0, -std=c++20 -O1, "
        "one run each\n"
        "\n"
        "                                                       s        MB\n"
        "calc: 14 symbols, 10 rules, 10 DFA states, 19 LALR states, 80 actions\n"
        "  generate calc modules (s)                         0.01\n"
        "  compile calc program, -O1 (s / MB)                4.00       300\n"
        "  compile calc + all selectors, -O1 (s / MB)        5.00       310\n"
        "big: 569 symbols\n"
        "  generate big modules (s)                          0.50\n"
        "  compile big program, -O1 (s / MB)                10.00      2048\n"
        "  compile big + all selectors, -O1 (s / MB)          n/a       n/a\n"
        "compile ratios\n"
        "  big / calc program, time                          2.50             target <= 3\n"
        "  big program, peak (GB)                            2.00             target <= 1.0\n"
        "  all selectors / plain, calc, time                 1.25             target <= 10\n"
        "  all selectors / plain, big, time                   n/a             target <= 10\n");
}

} // namespace
} // namespace bench
