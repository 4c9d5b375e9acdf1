#include "kellorn/util/exception.h"

#include <gtest/gtest.h>

using namespace kellorn::util;

namespace {

// The location is the caller's, taken by the default arguments at the call site.
TEST(Enforce, ThrowsWithTheCallersLocation) {
    EXPECT_NO_THROW(enforce(true, "never"));
    const int line = __LINE__ + 2;
    try {
        enforce(false, "the check failed");
        FAIL() << "no exception";
    } catch (const AssertError& e) {
        EXPECT_EQ(e.message(), "the check failed");
        ASSERT_TRUE(e.location().has_value());
        EXPECT_EQ(e.location()->file, "tests/kellorn/util/exception_test.cpp");
        EXPECT_EQ(e.location()->line, line);
    }
}

} // namespace
