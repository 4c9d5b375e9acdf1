// UTF-8, UTF-16 and UTF-32 conversion and the Unicode character properties the system needs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kellorn::util::unicode {

/// Highest Unicode code point.
inline constexpr char32_t maxCodePoint = 0x10FFFF;

/// Appends the UTF-8 form of one code point; above U+10FFFF raises UnicodeException
/// "Unicode.toString : invalid dchar".
void appendUtf8(std::string& out, char32_t codePoint);

/// Decodes the UTF-8 sequence at `text[pos]`, stores its size in `size` and returns the code
/// point. A sequence cut off by the end of the text, or one that is malformed, raises
/// UnicodeException "Unicode.toString32 : invalid utf8 input".
char32_t decodeUtf8(std::string_view text, size_t pos, size_t& size);

/// UTF-16 to UTF-8. An unpaired high surrogate at the end raises
/// "Unicode.toString32 : incomplete utf16 input"; a pair above U+10FFFF
/// "Unicode.toString32 : invalid utf16 input".
std::string toUtf8(std::u16string_view text);
/// UTF-32 to UTF-8; a value above U+10FFFF raises "Unicode.toString : invalid dchar".
std::string toUtf8(std::u32string_view text);
/// UTF-8 to UTF-32 code points; malformed input raises UnicodeException.
std::u32string toUtf32(std::string_view text);
/// UTF-8 to UTF-16; malformed input raises UnicodeException.
std::u16string toUtf16(std::string_view text);

/// Decodes a whole file's bytes by their byte-order mark: UTF-32 marks (either byte order)
/// are tested before UTF-16 marks, then the UTF-8 mark; the mark is removed. Bytes without
/// a mark are returned unchanged as UTF-8.
std::string decodeWithBom(std::string_view bytes);

} // namespace kellorn::util::unicode
