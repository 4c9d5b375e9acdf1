// The rows of lexing text past ASCII: the test-support grammar of large character sets
// ("Wide", whose quoted texts take nearly every code point of the Basic Multilingual Plane)
// lexes a text of CJK names and quoted texts, and the same text in ASCII letters.
#pragma once

#include "inputs.h"
#include "table.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

/// A text of that grammar of exactly `size` bytes: names and quoted texts of CJK ideographs,
/// apart by a space or a line break, and spaces at the end. The same size and seed give the
/// same text.
std::string makeWideInput(size_t size, uint64_t seed = defaultInputSeed);

/// The same text, character for character and token for token, with an ASCII letter in place
/// of each character past ASCII.
std::string asciiTwin(std::string_view text);

/// Lexes the wide input of `size.bytes` and its ASCII twin with the table at `cgtPath`, the
/// median of `repetitions` runs each; leaves the figures empty when there is no such file.
void measureWideLexing(SizeFigures& size, const std::string& cgtPath, size_t repetitions);

} // namespace bench
