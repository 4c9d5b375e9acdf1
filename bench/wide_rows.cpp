/*
 * Generates a text of mostly three-byte characters, derives a twin with one ASCII byte per
 * character, and times lexing both with the same loaded table. As the twin keeps the quotes and
 * separators in place, the two times differ by the kind of character and not by the number of
 * them.
 */
#include "wide_rows.h"

#include "kellorn/util/unicode.h"
#include "varnex/all.h"

#include <filesystem>
#include <random>

namespace bench {

namespace {

constexpr size_t ideographBytes = 3;
constexpr size_t longestName = 8;
constexpr size_t longestText = 40;

void appendIdeographs(std::string& out, std::mt19937_64& random, size_t count) {
    // The code points run from U+4E00 to U+9FFF, which all take three bytes in UTF-8; the room
    // kept free in makeWideInput depends on that.
    for (size_t i = 0; i < count; ++i)
        kellorn::util::unicode::appendUtf8(out, static_cast<char32_t>(0x4e00 + random() % 0x5200));
}

std::optional<Measured> lexOnce(varnex::Language& lang, const std::string& text) {
    const Measured measured = timeOnce(
        [&] { return lang.lexCodeX(text, ""); },
        [](const std::shared_ptr<varnex::Lexer>& lexer) { return lexer->tokens().size(); });
    // The next run's time must not pay for freeing this one's tokens.
    lang.lexCodeX("x", "");
    return measured;
}

} // namespace

std::string makeWideInput(size_t size, uint64_t seed) {
    std::mt19937_64 random(seed);
    std::string text;
    text.reserve(size);
    // The widest piece: a quoted text and its separator.
    while (size - text.size() >= longestText * ideographBytes + 3) {
        if (random() % 3 == 0) {
            text += '\'';
            appendIdeographs(text, random, random() % (longestText + 1));
            text += '\'';
        } else {
            // A name has 1 to 8 ideographs, never none, while a quoted text may be empty.
            appendIdeographs(text, random, 1 + random() % longestName);
        }
        text += random() % 8 == 0 ? '\n' : ' ';
    }
    // The loop stops once fewer than 40 * 3 + 3 = 123 bytes are left, so the subtraction cannot
    // wrap and at most 122 spaces are added. A size below 123 gives spaces only.
    text.append(size - text.size(), ' ');
    return text;
}

std::string asciiTwin(std::string_view text) {
    std::string twin;
    twin.reserve(text.size());
    // Each decoding sets `size` to the bytes it read, and the loop then steps by that much.
    for (size_t pos = 0, size = 0; pos < text.size(); pos += size) {
        const char32_t c = kellorn::util::unicode::decodeUtf8(text, pos, size);
        // U+4E00 is 19968, a multiple of 26, so it becomes 'a' and U+4E01 becomes 'b'.
        twin += c < 0x80 ? static_cast<char>(c) : static_cast<char>('a' + c % 26);
    }
    return twin;
}

void measureWideLexing(SizeFigures& size, const std::string& cgtPath, size_t repetitions) {
    if (cgtPath.empty() || !std::filesystem::is_regular_file(cgtPath))
        return;
    const std::shared_ptr<varnex::Language> lang = varnex::Varnex::loadCGT(cgtPath);
    const std::string text = makeWideInput(size.bytes);
    const std::string twin = asciiTwin(text);
    size.wideLexing = medianOf(repetitions, [&] { return lexOnce(*lang, text); });
    size.wideAsciiLexing = medianOf(repetitions, [&] { return lexOnce(*lang, twin); });
}

} // namespace bench
