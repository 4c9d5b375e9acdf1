/*
 * Turns text into the inside of C++ string literals and puts name lists into a fixed order. UTF-8
 * input is decoded to code points, each is escaped with a look at the one before it, and the
 * joined result passes through guardMarkers last. No state is kept between calls.
 */
#include "tools/gramforge/sourcetext.h"

#include "kellorn/util/unicode.h"

#include <algorithm>

namespace tools::gramforge {

// Writes the plus of each marker opening as the octal escape \053, so the expander finds no marker
// there while the compiled literal still holds a plus. It therefore suits only text that ends up
// inside a literal.
std::string guardMarkers(std::string text) {
    static constexpr std::string_view opener = "/*+";
    for (size_t at = text.find(opener); at != std::string::npos; at = text.find(opener, at + 3))
        text.replace(at + 2, 1, "\\053");
    return text;
}

namespace {

namespace unicode = kellorn::util::unicode;

bool mustEscape(char32_t c) {
    using unicode::GeneralCategory;
    const GeneralCategory category = unicode::generalCategory(c);
    return category == GeneralCategory::Cc || category == GeneralCategory::Cf ||
           category == GeneralCategory::Zl || category == GeneralCategory::Zp;
}

/// Appends one character of a literal's inside. The ASCII controls are written as three octal
/// digits, which no following digit can extend; the others by their code point.
void appendEscaped(std::string& out, char32_t c, char32_t previous) {
    switch (c) {
    case U'\\':
        out += "\\\\";
        return;
    case U'"':
        out += "\\\"";
        return;
    case U'\r':
        out += "\\r";
        return;
    case U'\n':
        out += "\\n";
        return;
    case U'\t':
        out += "\\t";
        return;
    case U'?':
        // Two bare question marks in a row could begin a trigraph; three come out as ?\?\?.
        out += previous == U'?' ? "\\?" : "?";
        return;
    default:
        break;
    }
    if (!mustEscape(c)) {
        unicode::appendUtf8(out, c);
        return;
    }
    auto appendDigits = [&](int digits, int bits) {
        // Highest digit first: 0x1B as three digits of 3 bits gives 033.
        for (int i = digits - 1; i >= 0; --i)
            out += "0123456789ABCDEF"[(c >> (i * bits)) & ((1u << bits) - 1)];
    };
    if (c < 0x80) {
        out += '\\';
        appendDigits(3, 3);
    } else if (c > 0xFFFF) {
        out += "\\U";
        appendDigits(8, 4);
    } else {
        out += "\\u";
        appendDigits(4, 4);
    }
}

} // namespace

std::string quoted(std::string_view text) {
    return "\"" + quotedInner(text) + "\"";
}

std::string quotedInner(std::string_view text) {
    return quotedInner(unicode::toUtf32(text));
}

std::string quotedInner(std::u32string_view text) {
    std::string inner;
    char32_t previous = 0;
    for (const char32_t c : text) {
        appendEscaped(inner, c, previous);
        previous = c;
    }
    // Must follow the escaping, which would double the backslash of \053.
    return guardMarkers(inner);
}

std::vector<std::string> sortedByBytes(std::vector<std::string> names) {
    auto signedLess = [](char a, char b) {
        return static_cast<signed char>(a) < static_cast<signed char>(b);
    };
    // Comparing as signed char puts bytes from 0x80 up before ASCII on every platform: 0xC3 counts
    // as -61, ahead of 'A' at 65.
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), signedLess);
    });
    // Only neighbours are compared, so this relies on the sort above.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace tools::gramforge
