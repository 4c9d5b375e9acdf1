/*
 * Turns dotted version texts into lists of numbers and back, and orders them. `toVer` cuts the
 * text at its dots and hands each piece to `toPart`, which either yields a 32-bit number or
 * throws, so no partly read version is returned. Comparison then works on the numbers alone.
 */
#include "kellorn/util/ver.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"

#include <algorithm>
#include <limits>

namespace kellorn::util {

namespace {

// The decimal conversion the versions were always parsed with: blanks, tabs and signs may
// come first (the last sign counts), then digits up to the end; "-0" is still zero.
uint32_t toPart(std::string_view part, std::string_view text) {
    size_t pos = 0;
    bool negative = false;
    // "+-5" ends up negative and fails below, while "-+5" gives 5.
    while (pos < part.size() &&
           (part[pos] == ' ' || part[pos] == '\t' || part[pos] == '+' || part[pos] == '-')) {
        if (part[pos] == '-')
            negative = true;
        else if (part[pos] == '+')
            negative = false;
        ++pos;
    }
    const auto fail = [&]() {
        return ConvException(sformat(
            "Cannot convert '{}' of version '{}' to an unsigned 32-bit number", part, text));
    };
    // An empty piece ends here, so "", "1." and "1..2" are refused.
    if (pos == part.size())
        throw fail();
    uint64_t value = 0;
    for (; pos < part.size(); ++pos) {
        const char c = part[pos];
        if (c < '0' || c > '9')
            throw fail();
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checking after each digit keeps `value` within 32 bits before the next multiplication,
        // so the 64-bit arithmetic cannot wrap however long the piece is.
        if (value > std::numeric_limits<uint32_t>::max())
            throw fail();
    }
    if (negative && value != 0)
        throw fail();
    return static_cast<uint32_t>(value);
}

// A difference of unsigned values can exceed the signed range; clamping keeps its sign.
int32_t clampedDifference(int64_t difference) {
    // 4000000000 against 0 gives 2147483647 instead of wrapping to a negative number.
    return static_cast<int32_t>(std::clamp<int64_t>(difference, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

std::string Ver::toString() const {
    std::string text;
    for (size_t i = 0; i < ver.size(); ++i) {
        if (i > 0)
            text += '.';
        text += std::to_string(ver[i]);
    }
    return text;
}

// The first differing part decides, by number and not by text: 1.10 is above 1.9.
int32_t Ver::opCmp(const Ver& other) const {
    const size_t common = std::min(ver.size(), other.ver.size());
    for (size_t i = 0; i < common; ++i)
        if (ver[i] != other.ver[i])
            return clampedDifference(static_cast<int64_t>(ver[i]) -
                                     static_cast<int64_t>(other.ver[i]));
    // With equal common parts the longer version is greater, so 1.2 against 1.2.0 gives -1.
    return clampedDifference(static_cast<int64_t>(ver.size()) -
                             static_cast<int64_t>(other.ver.size()));
}

Ver toVer(std::string_view text) {
    Ver result;
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        const std::string_view part = text.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        result.ver.push_back(toPart(part, text));
        // The test follows the push so that the piece after the last dot is included.
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return result;
}

} // namespace kellorn::util
