// Deterministic texts of the calculator language that every row of the benchmark reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

/// 1 MB here is 2^20 bytes, for the sizes and for every MB/s figure.
inline constexpr size_t bytesPerMB = size_t{1} << 20;

/// The four input sizes: 0.5, 1, 2 and 4 MB.
inline constexpr std::array<size_t, 4> inputSizes = {bytesPerMB / 2, bytesPerMB, 2 * bytesPerMB,
                                                     4 * bytesPerMB};

inline constexpr uint64_t defaultInputSeed = 0x5eed'ca1c'2024'0808;

/// Deepest nesting of parentheses in an input; it keeps the trees shallow.
inline constexpr size_t maxParenDepth = 20;

/// A calculator expression of exactly `size` bytes (at least 1): numbers, the four operators,
/// unary minus, nested parentheses, spaces, tabs and line breaks. The same size and seed give
/// the same text on every run.
std::string makeCalcInput(size_t size, uint64_t seed = defaultInputSeed);

/// "1+", a run of "?" that no calculator token matches, and "2": exactly `size` bytes (at
/// least 3), lexed as one Error token between two numbers.
std::string makeUnmatchedInput(size_t size);

} // namespace bench
