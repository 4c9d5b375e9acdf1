// One figure of a benchmark table: a value, or nothing where it could not be measured.
#pragma once

#include "kellorn/util/format.h"

#include <optional>
#include <string>

namespace bench {

using Figure = std::optional<double>;

/// The value with the given decimals, or "n/a".
inline std::string fixed(const Figure& value, int decimals) {
    if (!value)
        return "n/a";
    return kellorn::util::sformat(kellorn::util::sformat("{{:d{}}", decimals), *value);
}

/// Nothing where either figure is missing or the denominator is 0.
inline Figure ratio(const Figure& numerator, const Figure& denominator) {
    if (!numerator || !denominator || *denominator == 0)
        return std::nullopt;
    return *numerator / *denominator;
}

} // namespace bench
