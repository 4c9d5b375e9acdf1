#include "kellorn/util/format.h"

#include "kellorn/util/unicode.h"

#include <cxxabi.h>
#include <cstdio>
#include <cstdlib>

namespace kellorn::util {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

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
    parsed.letter = format.empty() ? 'd' : format[0];
    for (size_t i = 1; i < format.size(); ++i) {
        const char c = format[i];
        if (isDigit(c))
            parsed.minDigits = parsed.minDigits * 10 + static_cast<size_t>(c - '0');
        else if (c == '#')
            parsed.radixPrefix = true;
        else if (c == ' ' || c == '+')
            parsed.signChar = c;
    }
    return parsed;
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

std::string renderInteger(bool negative, uint64_t magnitude, uint64_t reduced, bool isSigned,
                          std::string_view format) {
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
        return std::string("{unknown format '") + f.letter + "'}";
    }
    // Only "d" keeps the sign; every other format shows the value reduced to its type's width.
    const bool keepSign = f.letter == 'd' && isSigned;
    std::string digits = keepSign ? digitsOf(magnitude, base, upper) : digitsOf(reduced, base, upper);
    if (digits.size() < f.minDigits)
        digits.insert(0, f.minDigits - digits.size(), '0');
    std::string text;
    if (keepSign && negative)
        text += '-';
    else if (signedDecimal && f.signChar != 0)
        text += f.signChar;
    if (f.radixPrefix && base != 10)
        text += prefix;
    return text + digits;
}

} // namespace

std::string formatSigned(int64_t value, unsigned bits, std::string_view format) {
    const bool negative = value < 0;
    const uint64_t magnitude =
        negative ? static_cast<uint64_t>(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    uint64_t reduced = static_cast<uint64_t>(value);
    if (bits < 64)
        reduced &= (uint64_t{1} << bits) - 1;
    return renderInteger(negative, magnitude, reduced, true, format);
}

std::string formatUnsigned(uint64_t value, unsigned bits, std::string_view format) {
    uint64_t reduced = value;
    if (bits < 64)
        reduced &= (uint64_t{1} << bits) - 1;
    return renderInteger(false, value, reduced, false, format);
}

std::string formatReal(long double value, std::string_view format) {
    // Provisional rendering: fixed notation with the requested decimals.
    int decimals = 2;
    for (char c : format)
        if (isDigit(c)) {
            decimals = c - '0';
            break;
        }
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.*Lf", decimals, value);
    return buffer;
}

std::string formatWide(std::u16string_view text) { return unicode::toUtf8(text); }
std::string formatWide(std::u32string_view text) { return unicode::toUtf8(text); }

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
        // index
        size_t index = next;
        bool hasIndex = false;
        size_t parsedIndex = 0;
        while (i < pattern.size() && isDigit(pattern[i])) {
            hasIndex = true;
            parsedIndex = parsedIndex * 10 + static_cast<size_t>(pattern[i] - '0');
            ++i;
        }
        if (hasIndex)
            index = parsedIndex;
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
            while (i < pattern.size() && isDigit(pattern[i])) {
                spec.width = spec.width * 10 + static_cast<size_t>(pattern[i] - '0');
                ++i;
            }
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
