// Exact decimal expansion of a binary real, for the formatter's digit-by-digit rendering.
#pragma once

#include <cstdint>
#include <string>

namespace kellorn::util {

/// value = 0.digits × 10^exponent, with no trailing zero digits. Zero has no digits.
struct DecimalDigits {
    std::string digits;
    int32_t exponent = 0;
};

/// The exact digits of a finite, non-negative value (every binary real has a finite decimal
/// expansion), so that rounding decisions never depend on errors of scaling in floating point.
DecimalDigits exactDecimal(long double value);

} // namespace kellorn::util
