// UTF-8, UTF-16 and UTF-32 conversion and the Unicode character properties the system needs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kellorn::util::unicode {

/// Highest Unicode code point.
inline constexpr char32_t maxCodePoint = 0x10FFFF;

/// Appends the UTF-8 form of one code point; a surrogate or a value above U+10FFFF raises
/// UnicodeException "Unicode.toString : invalid dchar".
void appendUtf8(std::string& out, char32_t codePoint);

/// Decodes the UTF-8 sequence at `text[pos]`, stores its size in `size` and returns the code
/// point. A sequence cut off by the end of the text, or one that is malformed, raises
/// UnicodeException "Unicode.toString32 : invalid utf8 input".
char32_t decodeUtf8(std::string_view text, size_t pos, size_t& size);

/// UTF-16 to UTF-8. An unpaired high surrogate at the end raises
/// "Unicode.toString32 : incomplete utf16 input"; a pair above U+10FFFF
/// "Unicode.toString32 : invalid utf16 input".
std::string toUtf8(std::u16string_view text);
/// UTF-32 to UTF-8; a surrogate or a value above U+10FFFF raises
/// "Unicode.toString : invalid dchar".
std::string toUtf8(std::u32string_view text);
/// UTF-8 to UTF-32 code points; malformed input raises UnicodeException.
std::u32string toUtf32(std::string_view text);
/// UTF-8 to UTF-16; malformed input raises UnicodeException.
std::u16string toUtf16(std::string_view text);

/// Decodes a whole file's bytes by their byte-order mark: UTF-32 marks (either byte order)
/// are tested before UTF-16 marks, then the UTF-8 mark; the mark is removed. Bytes without
/// a mark are returned unchanged as UTF-8.
std::string decodeWithBom(std::string_view bytes);

/// Unicode general categories; code points the character database leaves unassigned are Cn.
// clang-format off
enum class GeneralCategory : uint8_t {
    Lu, Ll, Lt, Lm, Lo, Mn, Mc, Me, Nd, Nl, No, Pc, Pd, Ps, Pe,
    Pi, Pf, Po, Sm, Sc, Sk, So, Zs, Zl, Zp, Cc, Cf, Cs, Co, Cn
};
// clang-format on

/// Version of the Unicode Character Database the properties below come from.
std::string_view unicodeVersion();

/// General category of a code point; Cn for values above U+10FFFF.
GeneralCategory generalCategory(char32_t codePoint);
/// Lu, Ll, Lt, Lm or Lo.
bool isLetter(char32_t codePoint);
/// Nd.
bool isDecimalDigit(char32_t codePoint);
/// Simple (one-to-one) case mappings; a code point without one maps to itself.
char32_t toLower(char32_t codePoint);
char32_t toUpper(char32_t codePoint);
/// The whole UTF-8 text in simple lower case; malformed UTF-8 raises UnicodeException.
std::string toLower(std::string_view utf8);

} // namespace kellorn::util::unicode
