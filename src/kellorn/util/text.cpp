/*
 * Works on text as plain code units, without decoding UTF-8 into code points except to range-check
 * a four-byte sequence. Escaping chains whole-text substitutions, each fed the result of the one
 * before, so their order matters. Filtering asks the Unicode category lookup about single bytes,
 * and the suffix test and trimming only compare bytes.
 */
#include "kellorn/util/text.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/string.h"
#include "kellorn/util/unicode.h"

namespace kellorn::util {

namespace {

// Backslashes go first so that the backslashes the later steps insert stay single.
template <typename Unit> std::basic_string<Unit> escapeUnits(std::basic_string_view<Unit> text) {
    using View = std::basic_string_view<Unit>;
    // Each array ends in zero because the view is built from a pointer and finds its length by
    // that terminator. Spelling them in `Unit` lets one template serve both char and char32_t.
    static constexpr Unit backslash[] = {'\\', 0}, doubledBackslash[] = {'\\', '\\', 0};
    static constexpr Unit quote[] = {'"', 0}, escapedQuote[] = {'\\', '"', 0};
    static constexpr Unit cr[] = {'\r', 0}, escapedCr[] = {'\\', 'r', 0};
    static constexpr Unit lf[] = {'\n', 0}, escapedLf[] = {'\\', 'n', 0};
    static constexpr Unit tab[] = {'\t', 0}, escapedTab[] = {'\\', 't', 0};
    std::basic_string<Unit> result(text);
    result = ctfe_substitute(result, View(backslash), View(doubledBackslash));
    result = ctfe_substitute(result, View(quote), View(escapedQuote));
    result = ctfe_substitute(result, View(cr), View(escapedCr));
    result = ctfe_substitute(result, View(lf), View(escapedLf));
    result = ctfe_substitute(result, View(tab), View(escapedTab));
    // The enclosing quotes come last; added earlier, they would be escaped by the quote step.
    return Unit('"') + result + Unit('"');
}

// The byte stands for a code point from U+0000 to U+00FF. TAB and LF are Cc and count as
// non-printable, while a space is Zs and counts as printable.
bool isPrintable(unsigned char byte) {
    using unicode::GeneralCategory;
    switch (unicode::generalCategory(byte)) {
    case GeneralCategory::Cc:
    case GeneralCategory::Cf:
    case GeneralCategory::Co:
    case GeneralCategory::Cs:
    case GeneralCategory::Cn:
        return false;
    default:
        return true;
    }
}

} // namespace

std::string escapeDDQS(std::string_view text) {
    return escapeUnits(text);
}

std::u32string escapeDDQS(std::u32string_view text) {
    return escapeUnits(text);
}

std::string stripNonPrintable(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (char c : text)
        if (isPrintable(static_cast<unsigned char>(c)))
            kept += c;
    return kept;
}

uint32_t nextCodePointSize(std::string_view text) {
    if (text.empty())
        throw IllegalArgumentException("nextCodePointSize : empty text");
    const auto lead = static_cast<unsigned char>(text[0]);
    const uint32_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (text.size() < size)
        throw IllegalArgumentException("nextCodePointSize : text ends inside a UTF-8 sequence");
    if (size == 4) {
        // Only four-byte sequences can exceed the limit here: F4 90 80 80 gives 4, 0x110, 0x4400
        // and then 0x110000, which is refused.
        char32_t value = lead & 0x07;
        for (size_t i = 1; i < 4; ++i)
            value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        if (value > unicode::maxCodePoint)
            throw UnicodeException("Unicode.toString32 : invalid utf8 input");
    }
    return size;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    // The size test must come first, or the subtraction would wrap for a suffix longer than the
    // text.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The result is a view into the caller's text, so it is valid only as long as that text is.
std::string_view stripBlanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(blanks);
    // A text of blanks alone has no first position; passing npos on to `substr` would throw.
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

} // namespace kellorn::util
