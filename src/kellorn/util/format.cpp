#include "kellorn/util/format.h"

#include "kellorn/util/decimal.h"
#include "kellorn/util/unicode.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <limits>

namespace kellorn::util {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Widths, indexes and digit counts stop growing here: no pattern needs more, and a run of
/// digits must neither wrap around nor ask for gigabytes of padding.
constexpr size_t numberLimit = 1 << 16;

/// Reads the decimal digits at `text[i]`, advancing `i`; saturates at numberLimit.
size_t readNumber(std::string_view text, size_t& i) {
    size_t number = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
        number = std::min(number * 10 + static_cast<size_t>(text[i] - '0'), numberLimit);
    return number;
}

/// Length of the longest prefix of `text` of at most `limit` bytes that does not split a
/// UTF-8 sequence.
size_t utf8Prefix(std::string_view text, size_t limit) {
    size_t cut = limit;
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

/// Start of the shortest suffix of at most `limit` bytes that begins a UTF-8 sequence.
size_t utf8SuffixStart(std::string_view text, size_t limit) {
    size_t start = text.size() - limit;
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        ++start;
    return start;
}

} // namespace

void appendAligned(std::string& out, std::string_view text, const FormatSpec& spec) {
    switch (spec.align) {
    case FormatSpec::Align::None:
        out += text;
        return;
    case FormatSpec::Align::Pad:
        if (text.size() >= spec.width) {
            out += text;
        } else if (spec.left) {
            out += text;
            out.append(spec.width - text.size(), ' ');
        } else {
            out.append(spec.width - text.size(), ' ');
            out += text;
        }
        return;
    case FormatSpec::Align::Crop:
        if (text.size() <= spec.width) {
            out += text;
        } else if (spec.left) {
            out += "...";
            out += text.substr(utf8SuffixStart(text, spec.width));
        } else {
            out += text.substr(0, utf8Prefix(text, spec.width));
            out += "...";
        }
        return;
    }
}

namespace {

struct IntegerFormat {
    char letter = 'd';
    size_t minDigits = 0;
    bool radixPrefix = false;
    char signChar = 0; // ' ' or '+' before a non-negative signed decimal
};

IntegerFormat parseIntegerFormat(std::string_view format) {
    IntegerFormat parsed;
    if (format.empty())
        return parsed;
    parsed.letter = format[0];
    for (size_t i = 1; i < format.size();) {
        const char c = format[i];
        if (isDigit(c)) {
            parsed.minDigits = readNumber(format, i);
            continue;
        }
        if (c == '#')
            parsed.radixPrefix = true;
        else if (c == ' ' || c == '+')
            parsed.signChar = c;
        ++i;
    }
    return parsed;
}

/// The first character of a format, whole even when it is not ASCII.
std::string_view firstCharacter(std::string_view format) {
    const auto lead = static_cast<unsigned char>(format[0]);
    const size_t size = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return format.substr(0, size);
}

std::string digitsOf(uint64_t value, unsigned base, bool upper) {
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), alphabet[value % base]);
        value /= base;
    } while (value != 0);
    return digits;
}

/// `bits` of `value` hold the number, as a two's complement when `isSigned`.
std::string renderInteger(uint64_t value, unsigned bits, bool isSigned, std::string_view format) {
    const IntegerFormat f = parseIntegerFormat(format);
    unsigned base = 10;
    bool upper = false;
    bool signedDecimal = false;
    std::string prefix;
    switch (f.letter) {
    case 'd':
    case 'D':
    case 'g':
    case 'G':
        signedDecimal = isSigned;
        break;
    case 'u':
    case 'U':
        break;
    case 'b':
    case 'B':
        base = 2;
        prefix = "0b";
        break;
    case 'o':
    case 'O':
        base = 8;
        prefix = "0o";
        break;
    case 'x':
        base = 16;
        prefix = "0x";
        break;
    case 'X':
        base = 16;
        upper = true;
        prefix = "0X";
        break;
    default:
        return "{unknown format '" + std::string(firstCharacter(format)) + "'}";
    }
    // Every format but "d" shows the value reduced to its type's width. The other signed
    // letters read the result as a signed 64-bit number: a 64-bit value keeps its sign, a
    // narrower negative one shows its two's complement.
    uint64_t shown = value;
    if (f.letter != 'd' && bits < 64)
        shown &= (uint64_t{1} << bits) - 1;
    const bool negative = signedDecimal && static_cast<int64_t>(shown) < 0;
    std::string digits = digitsOf(negative ? 0 - shown : shown, base, upper);
    if (digits.size() < f.minDigits)
        digits.insert(0, f.minDigits - digits.size(), '0');
    std::string text;
    if (negative)
        text += '-';
    else if (signedDecimal && f.signChar != 0)
        text += f.signChar;
    if (f.radixPrefix && base != 10)
        text += prefix;
    return text + digits;
}

} // namespace

std::string formatSigned(int64_t value, unsigned bits, std::string_view format) {
    return renderInteger(static_cast<uint64_t>(value), bits, true, format);
}

std::string formatUnsigned(uint64_t value, unsigned bits, std::string_view format) {
    return renderInteger(value, bits, false, format);
}

namespace {

struct RealFormat {
    int decimals = 2;
    bool zeroFill = true;
    bool scientific = false;
    bool bitPattern = false;
};

RealFormat parseRealFormat(std::string_view format) {
    RealFormat parsed;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (isDigit(c)) {
            parsed.decimals = c - '0';
            if (i + 1 < format.size() && isDigit(format[i + 1]))
                parsed.decimals = parsed.decimals * 10 + (format[++i] - '0');
        } else if (c == '.') {
            parsed.zeroFill = false;
        } else if (c == 'e' || c == 'E') {
            parsed.scientific = true;
        } else if (c == 'x' || c == 'X') {
            parsed.bitPattern = true;
        }
    }
    return parsed;
}

// The real rendering is made for long double as x86-64 Linux has it, the 80-bit x87 format:
// its 64-bit mantissa carries the 18 significant digits below, and the printed extremes
// (1.18973e+4932, 3.64520e-4951) are that format's.
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "kellorn is built for x86-64 Linux: long double must be the 80-bit x87 extended "
              "format (64-bit mantissa), on which the formatter renders reals");

/// At most this many significant digits are taken; later positions print as zeros.
constexpr int maxRealDigits = std::numeric_limits<long double>::digits10;

/// The first `count` digits of the expansion, rounded half away from zero by the digit after
/// them. A carry out of the first digit gives a 1 and zeros and raises the exponent by one.
std::string roundedDigits(const DecimalDigits& value, int count, int32_t& exponent) {
    exponent = value.exponent;
    if (count < 0)
        return {}; // below half a unit of the last position shown
    std::string digits = value.digits.substr(0, static_cast<size_t>(count));
    digits.resize(static_cast<size_t>(count), '0');
    const size_t next = static_cast<size_t>(count);
    if (next >= value.digits.size() || value.digits[next] < '5')
        return digits;
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    ++exponent;
    return '1' + digits;
}

/// Decimal digits after the point: exactly `decimals` with the zero fill, otherwise without
/// trailing zeros; empty when no point is to be written.
std::string fractionText(std::string digits, int decimals, bool zeroFill) {
    digits.resize(static_cast<size_t>(decimals), '0');
    if (!zeroFill)
        digits.erase(digits.find_last_not_of('0') + 1);
    return digits;
}

std::string fixedText(const DecimalDigits& value, const RealFormat& f) {
    int32_t exponent = 0;
    const int wanted = std::min(value.exponent + f.decimals, maxRealDigits);
    const std::string digits = roundedDigits(value, wanted, exponent);
    std::string text;
    std::string fraction;
    if (exponent > 0) {
        const auto integerDigits = static_cast<size_t>(exponent);
        text = digits.substr(0, integerDigits);
        text.resize(integerDigits, '0');
        if (digits.size() > integerDigits)
            fraction = digits.substr(integerDigits);
    } else {
        text = "0";
        fraction = std::string(static_cast<size_t>(-exponent), '0') + digits;
    }
    fraction = fractionText(std::move(fraction), f.decimals, f.zeroFill);
    if (!fraction.empty())
        text += '.' + fraction;
    return text;
}

std::string scientificText(const DecimalDigits& value, const RealFormat& f) {
    int32_t exponent = 0;
    std::string digits = roundedDigits(value, std::min(f.decimals + 1, maxRealDigits), exponent);
    if (value.digits.empty())
        exponent = 1; // zero shows as 0.00e+00
    std::string text(1, digits[0]);
    const std::string fraction = fractionText(digits.substr(1), f.decimals, f.zeroFill);
    if (!fraction.empty())
        text += '.' + fraction;
    const int32_t shown = exponent - 1;
    const std::string magnitude = std::to_string(shown < 0 ? -static_cast<int64_t>(shown) : shown);
    text += shown < 0 ? "e-" : "e+";
    if (magnitude.size() < 2)
        text += '0';
    return text + magnitude;
}

} // namespace

std::string formatReal(long double value, std::string_view format) {
    const RealFormat f = parseRealFormat(format);
    if (f.bitPattern) {
        const auto bits = std::bit_cast<uint64_t>(static_cast<double>(value));
        return formatUnsigned(bits, 64, "x#");
    }
    std::string text = std::signbit(value) ? "-" : "";
    if (std::isnan(value))
        return text + "nan";
    if (std::isinf(value))
        return text + "inf";
    const long double magnitude = std::fabs(value);
    // The notation follows the truncated logarithm; zero counts as exponent 1.
    const long double logarithm = magnitude == 0 ? 1 : std::trunc(std::log10(magnitude));
    const bool scientific = f.scientific || logarithm >= 10 || logarithm <= -10;
    const DecimalDigits digits = exactDecimal(magnitude);
    if (scientific)
        return text + scientificText(digits, f);
    return text + fixedText(digits, f);
}

std::string formatWide(std::u16string_view text) {
    return unicode::toUtf8(text);
}
std::string formatWide(std::u32string_view text) {
    return unicode::toUtf8(text);
}

std::string typeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

void _sformatTo(std::string& out, std::string_view pattern, std::span<const FormatArg> args) {
    size_t next = 0; // index an unnumbered placeholder takes
    size_t i = 0;
    while (i < pattern.size()) {
        const size_t brace = pattern.find('{', i);
        if (brace == std::string_view::npos) {
            out += pattern.substr(i);
            return;
        }
        out += pattern.substr(i, brace - i);
        i = brace + 1;
        if (i < pattern.size() && pattern[i] == '{') {
            out += '{';
            ++i;
            continue;
        }
        const bool hasIndex = i < pattern.size() && isDigit(pattern[i]);
        const size_t index = hasIndex ? readNumber(pattern, i) : next;
        while (i < pattern.size() && pattern[i] == ' ')
            ++i;
        FormatSpec spec;
        if (i < pattern.size() && (pattern[i] == ',' || pattern[i] == '.')) {
            spec.align = pattern[i] == ',' ? FormatSpec::Align::Pad : FormatSpec::Align::Crop;
            ++i;
            while (i < pattern.size() && pattern[i] == ' ')
                ++i;
            if (i < pattern.size() && pattern[i] == '-') {
                spec.left = true;
                ++i;
            }
            spec.width = readNumber(pattern, i);
            while (i < pattern.size() && pattern[i] == ' ')
                ++i;
        }
        if (i < pattern.size() && pattern[i] == ':') {
            const size_t close = pattern.find('}', i + 1);
            if (close == std::string_view::npos) {
                out += "{malformed format}";
                return;
            }
            spec.format = pattern.substr(i + 1, close - i - 1);
            i = close;
        }
        if (i >= pattern.size() || pattern[i] != '}') {
            out += "{malformed format}";
            return;
        }
        ++i;
        next = index + 1;
        if (index < args.size())
            args[index].render(args[index].value, spec, out);
        else
            appendAligned(out, "{invalid index}", spec);
    }
}

std::string _sformat(std::string_view pattern, std::span<const FormatArg> args) {
    std::string out;
    _sformatTo(out, pattern, args);
    return out;
}

} // namespace kellorn::util
