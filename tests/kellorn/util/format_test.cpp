#include "kellorn/util/format.h"

#include <gtest/gtest.h>

using kellorn::util::sformat;

TEST(Format, PatternScanning) {
    EXPECT_EQ(sformat("{}"), "{invalid index}");
    EXPECT_EQ(sformat("a{{b}c"), "a{b}c");
    EXPECT_EQ(sformat("{2}{{{1}{3}{0}}", "I", "N", "H", "B"), "H{NBI}");
    EXPECT_EQ(sformat("{1}{}", 0, 1, 2), "12");
}

TEST(Format, Alignment) {
    EXPECT_EQ(sformat("{,-4}|", 7), "7   |");
    EXPECT_EQ(sformat("{,4}", 7), "   7");
    EXPECT_EQ(sformat("{,-4}", 12345), "12345");
}
