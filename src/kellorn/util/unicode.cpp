/*
 * Converts text between UTF-8, UTF-16 and UTF-32 and answers questions about single code points.
 * The conversions meet at the code point: `decodeUtf8` reads one and reports its size, the calling
 * loop advances by that size, and `appendUtf8` writes one. Those two functions hold the validity
 * checks for UTF-8 input and output, while surrogate pairs are handled in the UTF-16 loops.
 * Categories and case mappings come from binary searches in constant tables, which work only while
 * the tables stay sorted.
 */
#include "kellorn/util/unicode.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/unicode_tables.h"

#include <algorithm>

namespace kellorn::util::unicode {

// The check precedes the first write, so a refused code point leaves `out` as it was.
void appendUtf8(std::string& out, char32_t cp) {
    // Surrogates have no UTF-8 form: writing them would give text no decoder accepts.
    if (cp > maxCodePoint || (cp >= 0xD800 && cp <= 0xDFFF))
        throw UnicodeException("Unicode.toString : invalid dchar");
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // The lead byte takes the top four bits and each later byte six more: U+20AC becomes E2 82
        // AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// `size` is written only on success and is then at least 1, so loops that step by it move forward
// and end.
char32_t decodeUtf8(std::string_view text, size_t pos, size_t& size) {
    auto fail = [] {
        return UnicodeException("Unicode.toString32 : invalid utf8 input");
    };
    if (pos >= text.size())
        throw fail();
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        size = 1;
        return lead;
    }
    size_t need;
    char32_t cp;
    // C0 and C1 are left out because they could only begin overlong forms of values below 0x80.
    // Bytes 80 to BF are continuation bytes, and F5 upwards would lie above U+10FFFF; these end in
    // the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        cp = lead & 0x07;
    } else {
        throw fail();
    }
    // `pos` is already known to be below the size, so the subtraction cannot wrap, and the loop
    // below stays inside the text.
    if (text.size() - pos < need)
        throw fail();
    for (size_t i = 1; i < need; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if ((byte & 0xC0) != 0x80)
            throw fail();
        cp = (cp << 6) | (byte & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF are not UTF-8.
    static constexpr char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    // `minimum` is indexed by sequence length. E0 80 AF decodes to 0x2F, below the 0x800 that
    // three bytes must reach, and ED A0 80 decodes to the surrogate 0xD800; both are refused.
    if (cp < minimum[need] || cp > maxCodePoint || (cp >= 0xD800 && cp <= 0xDFFF))
        throw fail();
    size = need;
    return cp;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= text.size())
                throw UnicodeException("Unicode.toString32 : incomplete utf16 input");
            const char32_t low = text[i + 1];
            if (low < 0xDC00 || low > 0xDFFF)
                throw UnicodeException("Unicode.toString32 : invalid utf16 input");
            // Each half carries ten bits of the value above 0x10000: D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            // Steps over the low half, which the next round would otherwise reject as unpaired.
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            throw UnicodeException("Unicode.toString32 : invalid utf16 input");
        }
        appendUtf8(out, unit);
    }
    return out;
}

std::string toUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text)
        appendUtf8(out, cp);
    return out;
}

std::u32string toUtf32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t pos = 0, size = 0; pos < text.size(); pos += size)
        out += decodeUtf8(text, pos, size);
    return out;
}

std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t pos = 0, size = 0; pos < text.size(); pos += size) {
        char32_t cp = decodeUtf8(text, pos, size);
        if (cp >= 0x10000) {
            // The reverse of the pairing in `toUtf8`: 0x1F600 leaves 0xF600, whose upper ten bits
            // 0x3D give D83D and lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            // This unit cannot be half of a pair by accident, because `decodeUtf8` refuses
            // surrogates.
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

namespace {

bool startsWith(std::string_view bytes, std::initializer_list<unsigned char> mark) {
    if (bytes.size() < mark.size())
        return false;
    size_t i = 0;
    // The cast matters where char is signed: a byte such as 0xFE would be negative and never equal
    // the mark's value.
    for (unsigned char b : mark)
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    return true;
}

// Builds each unit by shifting its bytes into place, so the result does not depend on the byte
// order of the machine running it. The bytes 20 AC give 0x20AC when read as big-endian and 0xAC20
// as little-endian. The caller must have cut off the mark first.
template <typename Unit> std::basic_string<Unit> units(std::string_view bytes, bool bigEndian) {
    constexpr size_t width = sizeof(Unit);
    if (bytes.size() % width != 0)
        throw UnicodeException("Unicode: byte count is not a multiple of the code unit size");
    std::basic_string<Unit> out(bytes.size() / width, Unit{});
    for (size_t i = 0; i < out.size(); ++i) {
        uint32_t value = 0;
        for (size_t b = 0; b < width; ++b) {
            const auto byte = static_cast<unsigned char>(bytes[i * width + b]);
            const size_t shift = bigEndian ? (width - 1 - b) * 8 : b * 8;
            value |= static_cast<uint32_t>(byte) << shift;
        }
        out[i] = static_cast<Unit>(value);
    }
    return out;
}

} // namespace

std::string decodeWithBom(std::string_view bytes) {
    if (startsWith(bytes, {0x00, 0x00, 0xFE, 0xFF}))
        return toUtf8(units<char32_t>(bytes.substr(4), true));
    // Must stay ahead of the two-byte test: FF FE also begins this mark, and UTF-32 text would
    // otherwise be taken for UTF-16.
    if (startsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}))
        return toUtf8(units<char32_t>(bytes.substr(4), false));
    if (startsWith(bytes, {0xFE, 0xFF}))
        return toUtf8(units<char16_t>(bytes.substr(2), true));
    if (startsWith(bytes, {0xFF, 0xFE}))
        return toUtf8(units<char16_t>(bytes.substr(2), false));
    // From here on the bytes are copied without decoding, so malformed UTF-8 raises nothing,
    // unlike malformed input in the branches above.
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return std::string(bytes.substr(3));
    return std::string(bytes);
}

} // namespace kellorn::util::unicode

namespace kellorn::util::unicode {

namespace {

char32_t mapCase(const tables::CaseMapping* mappings, size_t count, char32_t codePoint) {
    const auto* end = mappings + count;
    const auto* found = std::lower_bound(
        mappings, end, codePoint,
        [](const tables::CaseMapping& mapping, char32_t cp) { return mapping.from < cp; });
    // The search stops at the first mapping not below the code point, which may be a later one or
    // the end, so equality has to be checked before `to` is used.
    return found != end && found->from == codePoint ? found->to : codePoint;
}

} // namespace

std::string_view unicodeVersion() {
    return tables::unicodeVersion;
}

GeneralCategory generalCategory(char32_t codePoint) {
    // Without this test a value above the limit would fall into the last range and take its
    // category.
    if (codePoint > maxCodePoint)
        return GeneralCategory::Cn;
    const auto* begin = tables::categoryRanges;
    const auto* end = begin + tables::categoryRangeCount;
    // The last range whose first code point is not above the one looked up; the first range
    // starts at U+0000, so there always is one.
    const auto* after = std::upper_bound(
        begin, end, codePoint,
        [](char32_t cp, const tables::CategoryRange& range) { return cp < range.first; });
    return (after - 1)->category;
}

bool isLetter(char32_t codePoint) {
    switch (generalCategory(codePoint)) {
    case GeneralCategory::Lu:
    case GeneralCategory::Ll:
    case GeneralCategory::Lt:
    case GeneralCategory::Lm:
    case GeneralCategory::Lo:
        return true;
    default:
        return false;
    }
}

bool isDecimalDigit(char32_t codePoint) {
    return generalCategory(codePoint) == GeneralCategory::Nd;
}

char32_t toLower(char32_t codePoint) {
    return mapCase(tables::lowerMappings, tables::lowerMappingsCount, codePoint);
}

char32_t toUpper(char32_t codePoint) {
    return mapCase(tables::upperMappings, tables::upperMappingsCount, codePoint);
}

std::string toLower(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // `decodeUtf8` sets `size` in the body before the loop step uses it. A mapped code point may
    // need a different number of bytes, so positions in `out` need not match those in the input.
    for (size_t pos = 0, size = 0; pos < utf8.size(); pos += size)
        appendUtf8(out, toLower(decodeUtf8(utf8, pos, size)));
    return out;
}

} // namespace kellorn::util::unicode
