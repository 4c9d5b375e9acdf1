#include "memory.h"

#include <gtest/gtest.h>

namespace bench {
namespace {

TEST(MemoryTest, ResidentSetFiguresAreRead) {
    const uint64_t resident = statusBytes("VmRSS");
    EXPECT_GT(resident, 0u);
    EXPECT_EQ(resident % 1024, 0u);
    EXPECT_GE(statusBytes("VmHWM"), resident);
    EXPECT_ANY_THROW(statusBytes("VmNoSuchField"));
}

TEST(MemoryTest, ChildOutputIsCapturedAndFailuresAreNothing) {
    EXPECT_EQ(runChild("/bin/sh", {"sh", "-c", "printf '123 45'"}), "123 45");
    EXPECT_EQ(runChild("/bin/sh", {"sh", "-c", "printf partial; exit 3"}), std::nullopt);
    EXPECT_EQ(runChild("/no/such/program", {"program"}), std::nullopt);
}

} // namespace
} // namespace bench
