/*
 * Tests the exact decimal expansion of a long double, given as digits and an exponent with value =
 * 0.digits × 10^exponent. So 1234.5 is "12345" with exponent 4, and zero has no digits. Trailing
 * zeros are dropped.
 */
#include "kellorn/util/decimal.h"

#include "kellorn/util/exception.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

using kellorn::util::exactDecimal;

TEST(Decimal, ExactExpansions) {
    struct Case {
        long double value;
        std::string digits;
        int32_t exponent;
    };
    const std::vector<Case> cases = {
        {0, "", 0},
        {1, "1", 1},
        {0.5, "5", 0},
        {1234.5, "12345", 4},
        {1e22, "1", 23}, // exact in binary, so no stray digits
        {0.1, "1000000000000000055511151231257827021181583404541015625", 0}, // the double 0.1
        {0.001953125, "1953125", -2},                                        // 2^-9
        {18446744073709551615.0L, "18446744073709551615", 20},               // 64 mantissa bits
    };
    for (const Case& c : cases) {
        const auto result = exactDecimal(c.value);
        EXPECT_EQ(result.digits, c.digits) << static_cast<double>(c.value);
        EXPECT_EQ(result.exponent, c.exponent) << static_cast<double>(c.value);
    }
}

TEST(Decimal, ExtremesOfTheRange) {
    const auto largest = exactDecimal(LDBL_MAX);
    // The expected numbers hold for the 80-bit extended format. The maximum is about 1.19 ×
    // 10^4932, and the leading "0." raises the exponent by one.
    EXPECT_EQ(largest.exponent, 4933);
    EXPECT_EQ(largest.digits.substr(0, 12), "118973149535");
    const auto smallest = exactDecimal(LDBL_TRUE_MIN); // 2^-16445
    EXPECT_EQ(smallest.exponent, -4950);
    EXPECT_EQ(smallest.digits.substr(0, 12), "364519953188");
    EXPECT_EQ(smallest.digits.back(), '5');
}

TEST(Decimal, RejectsWhatHasNoExpansion) {
    for (long double bad : {-1.0L, std::numeric_limits<long double>::infinity(),
                            std::numeric_limits<long double>::quiet_NaN()})
        EXPECT_THROW(exactDecimal(bad), kellorn::util::IllegalArgumentException);
}
