// Grammar texts as they are written into generated source.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tools::gramforge {

/// The text with every "/*+" that grammar data carries written as "/*\053" (the octal escape of
/// "+"): inside a literal it means the same, but no later pass of the expander takes it for a
/// marker of its own. For texts whose only comment openers lie inside literals.
std::string guardMarkers(std::string text);

/// A quoted, escaped text literal, safe from the expander: "q\"\\". Beyond the escapes of
/// the records' own text forms, control and format characters (bidirectional controls among
/// them) are written as escapes, and a "?" after a "?" as "\?", so that no compiler warns of
/// them; the literal still compiles to the same text.
std::string quoted(std::string_view text);
/// The literal's inside, without the quotes.
std::string quotedInner(std::string_view text);
/// The same for a 32-bit text, without the quotes and the U prefix.
std::string quotedInner(std::u32string_view text);

/// Distinct names, ordered by their bytes compared as signed values, a prefix first.
std::vector<std::string> sortedByBytes(std::vector<std::string> names);

} // namespace tools::gramforge
