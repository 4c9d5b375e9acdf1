// The conversion of Form Flattener: INI-style name=value lines to one URL-encoded string.
#pragma once

#include <string_view>

namespace kellorn::apps::miniapps::formflat {

/// Writes the bytes with every one outside letters, digits and "-_.~" as "%" and two
/// upper-case hexadecimal digits.
void urlEncode(std::string_view text);

/// Writes the pairs of the file content, URL-encoded and joined by "&", without a line end.
/// Lines without "=" (sections, blank lines) are skipped; a value loses one pair of enclosing
/// double quotes.
void flatten(std::string_view content);

} // namespace kellorn::apps::miniapps::formflat
