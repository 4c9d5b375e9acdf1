/*
 * Converts a long double to exact decimal digits with integer arithmetic on a growing number. The
 * binary mantissa is moved into a BigDecimal, the power of two left over is multiplied in as
 * powers of 2 or 5, and the limbs are printed last, when the decimal exponent follows from the
 * digit count.
 */
#include "kellorn/util/decimal.h"

#include "kellorn/util/exception.h"

#include <cmath>
#include <vector>

namespace kellorn::util {

namespace {

/// Unsigned integer as little-endian limbs of nine decimal digits.
class BigDecimal {
public:
    static constexpr uint32_t base = 1000000000;

    // A limb below 10^9 times a 32-bit factor plus the carry stays under 2^64. An empty number
    // means zero and stays empty.
    void multiply(uint32_t factor) {
        uint64_t carry = 0;
        for (uint32_t& limb : _limbs) {
            carry += static_cast<uint64_t>(limb) * factor;
            limb = static_cast<uint32_t>(carry % base);
            carry /= base;
        }
        while (carry != 0) {
            _limbs.push_back(static_cast<uint32_t>(carry % base));
            carry /= base;
        }
    }

    void add(uint32_t value) {
        uint64_t carry = value;
        // Stops once the carry is gone, so adding 0 to an empty number creates no limb.
        for (size_t i = 0; carry != 0; ++i) {
            if (i == _limbs.size())
                _limbs.push_back(0);
            carry += _limbs[i];
            _limbs[i] = static_cast<uint32_t>(carry % base);
            carry /= base;
        }
    }

    /// Multiplies by factor^count, in steps that keep every product inside 64 bits.
    void multiplyByPower(uint32_t factor, uint32_t stepFactor, uint32_t stepExponent,
                         uint32_t count) {
        for (; count >= stepExponent; count -= stepExponent)
            multiply(stepFactor);
        for (; count > 0; --count)
            multiply(factor);
    }

    std::string digits() const {
        if (_limbs.empty())
            return {};
        std::string text = std::to_string(_limbs.back());
        for (size_t i = _limbs.size() - 1; i-- > 0;) {
            const std::string limb = std::to_string(_limbs[i]);
            // Limbs below the top one need their leading zeros: limbs {5, 1} read 1000000005, not
            // 15.
            text.append(9 - limb.size(), '0');
            text += limb;
        }
        return text;
    }

private:
    std::vector<uint32_t> _limbs;
};

} // namespace

DecimalDigits exactDecimal(long double value) {
    // The negated comparison also rejects NaN.
    if (!(value >= 0) || std::isinf(value))
        throw IllegalArgumentException("exactDecimal : value must be finite and not negative");
    if (value == 0)
        return {};
    // value = mantissa × 2^binaryExponent with an integer mantissa, taken 32 bits at a time
    // so that any width of long double converts exactly.
    int binaryExponent = 0;
    long double fraction = std::frexp(value, &binaryExponent);
    BigDecimal number;
    while (fraction != 0) {
        fraction = std::ldexp(fraction, 32);
        const auto chunk = static_cast<uint32_t>(fraction);
        fraction -= chunk;
        // 2^32 does not fit the 32-bit factor, so the shift takes two steps.
        number.multiply(1u << 16);
        number.multiply(1u << 16);
        number.add(chunk);
        binaryExponent -= 32;
    }
    DecimalDigits result;
    if (binaryExponent >= 0) {
        number.multiplyByPower(2, 1u << 29, 29, static_cast<uint32_t>(binaryExponent));
        result.digits = number.digits();
        result.exponent = static_cast<int32_t>(result.digits.size());
    } else {
        // m × 2^-k = m × 5^k × 10^-k.
        const auto k = static_cast<uint32_t>(-binaryExponent);
        number.multiplyByPower(5, 1220703125u, 13, k); // 5^13
        result.digits = number.digits();
        // For 0.5 the chunk is 2^31 and k is 32; 2^31 × 5^32 has 32 digits, giving exponent 0 and,
        // once stripped, "5".
        result.exponent = static_cast<int32_t>(result.digits.size()) - static_cast<int32_t>(k);
    }
    // Must follow the exponent's computation, which counts the trailing zeros.
    const size_t last = result.digits.find_last_not_of('0');
    result.digits.erase(last + 1);
    return result;
}

} // namespace kellorn::util
