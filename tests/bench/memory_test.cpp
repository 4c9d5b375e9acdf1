/*
 * Runs the memory and child process helpers against the live system instead of fakes. Shell
 * commands with a known output, exit code or memory need stand in for benchmark children, and the
 * results are held to loose bounds because exact peaks vary between machines. The last test
 * contrasts a child started directly with one started through the benchmark program.
 */
#include "memory.h"

#include <gtest/gtest.h>

namespace bench {
namespace {

TEST(MemoryTest, ResidentSetFiguresAreRead) {
    const uint64_t resident = statusBytes("VmRSS");
    EXPECT_GT(resident, 0u);
    // Linux gives these fields in kB, so a figure in bytes is a multiple of 1024.
    EXPECT_EQ(resident % 1024, 0u);
    EXPECT_GE(statusBytes("VmHWM"), resident);
    EXPECT_ANY_THROW(statusBytes("VmNoSuchField"));
}

TEST(MemoryTest, ChildOutputIsCapturedAndFailuresAreNothing) {
    EXPECT_EQ(runChild("/bin/sh", {"sh", "-c", "printf '123 45'"}), "123 45");
    // Output written before a failing exit is dropped, so a caller can't mistake it for a full
    // result.
    EXPECT_EQ(runChild("/bin/sh", {"sh", "-c", "printf partial; exit 3"}), std::nullopt);
    EXPECT_EQ(runChild("/no/such/program", {"program"}), std::nullopt);
}

TEST(MemoryTest, MeasuredChildReportsItsPeakAndTime) {
    // The shell's child sort holds its 64 MB of input; the shell waits for it.
    const std::optional<ChildRun> run = runMeasuredChild(
        "/bin/sh",
        {"sh", "-c", "head -c 67108864 /dev/zero | tr '\\0' a | sort >/dev/null; printf done"});
    ASSERT_TRUE(run);
    EXPECT_EQ(run->output, "done");
    EXPECT_GT(run->seconds, 0);
    // The bound sits below the 64 MB that sort reads, which leaves room for differences in how it
    // stores them.
    EXPECT_GE(run->peakBytes, 48u << 20);
    EXPECT_EQ(runMeasuredChild("/bin/sh", {"sh", "-c", "exit 1"}), std::nullopt);
}

TEST(MemoryTest, ChildMeasuredApartLeavesOutThisProcesssPeak) {
    // 256 MB held here: a child started from this process inherits that peak.
    std::vector<char> held(256u << 20, 1);
    const auto direct = runMeasuredChild("/bin/sh", {"sh", "-c", "true"});
    ASSERT_TRUE(direct);
    EXPECT_GE(direct->peakBytes, 256u << 20);
    const auto apart = runMeasuredChildApart(VARNEX_BENCH_PROGRAM, "/bin/sh", {"sh", "-c", "true"});
    ASSERT_TRUE(apart);
    // Far below the 256 MB still held here, so an inherited peak would fail this check.
    EXPECT_LT(apart->peakBytes, 64u << 20);
    EXPECT_GT(apart->seconds, 0);
    const auto sorted = runMeasuredChildApart(
        VARNEX_BENCH_PROGRAM, "/bin/sh",
        {"sh", "-c", "head -c 67108864 /dev/zero | tr '\\0' a | sort >/dev/null"});
    ASSERT_TRUE(sorted);
    EXPECT_GE(sorted->peakBytes, 48u << 20);
    EXPECT_EQ(runMeasuredChildApart(VARNEX_BENCH_PROGRAM, "/bin/sh", {"sh", "-c", "exit 1"}),
              std::nullopt);
    // Using the block after the last run keeps it needed until then.
    EXPECT_EQ(held[12345], 1);
}

} // namespace
} // namespace bench
