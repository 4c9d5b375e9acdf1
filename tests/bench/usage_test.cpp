// The benchmark's command line, as a user at the repository root sees it.
#include "support/programrun.h"

#include <gtest/gtest.h>

namespace {

TEST(UsageTest, NamesTheDefaultTableAsTheUserWouldTypeIt) {
    const auto run = testsupport::runProgramFile(VARNEX_BENCH_PROGRAM, {"--help"});
    EXPECT_EQ(run.output,
              "usage: varnex_bench [--compile | --all] [table-file]\r\n"
              "  table-file  the calculator grammar's table (default lang/calc.cgt)\r\n"
              "  --compile   only the rows of generating and compiling static modules\r\n"
              "  --all       the engine's rows, then those\r\n");
    EXPECT_EQ(run.exitCode, 1);
}

} // namespace
