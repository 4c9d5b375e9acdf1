// Timing one run of a row and taking the median of several.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace bench {

/// One run: its time and what it made (tokens for lexing, tree nodes for parsing).
struct Measured {
    double seconds = 0;
    uint64_t count = 0;
};

/// One run of a row, or nothing when the row cannot run yet.
using RunOnce = std::function<std::optional<Measured>()>;

/// Times `run`; its result (a tree, a lexer) is counted by `count` and freed only after the
/// clock has stopped, so that no row pays for freeing inside its figure.
template <typename Run, typename Count> Measured timeOnce(Run&& run, Count&& count) {
    const auto start = std::chrono::steady_clock::now();
    auto result = run();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return Measured{elapsed.count(), static_cast<uint64_t>(count(result))};
}

/// The run of median time among `repetitions` runs, after one untimed warm-up run.
std::optional<Measured> medianOf(size_t repetitions, const RunOnce& run);

} // namespace bench
