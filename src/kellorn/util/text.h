// Text helpers the engine and the generator rely on: source-literal escaping, dropping
// non-printable bytes, UTF-8 sequence sizes, suffix tests and blank trimming.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kellorn::util {

/// The text as a double-quoted string literal: backslash, double quote, CR, LF and TAB are
/// escaped; every other unit is copied unchanged.
std::string escapeDDQS(std::string_view text);
std::u32string escapeDDQS(std::u32string_view text);

/// A copy without the bytes that, read as code points, are control, format, private-use,
/// surrogate or unassigned. Works byte by byte; UTF-8 sequences are not decoded.
std::string stripNonPrintable(std::string_view text);

/// Size in bytes of the UTF-8 sequence that starts the text, decided by its first byte alone.
/// A four-byte value above U+10FFFF raises UnicodeException; an empty text or a sequence cut
/// off by the end of the text raises IllegalArgumentException.
uint32_t nextCodePointSize(std::string_view text);

/// True when `text` ends with `suffix`, byte for byte; an empty suffix always matches.
bool endsWith(std::string_view text, std::string_view suffix);

/// The text without its leading and trailing space, TAB, LF, VT, FF and CR bytes.
std::string_view stripBlanks(std::string_view text);

} // namespace kellorn::util
