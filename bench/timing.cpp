/*
 * Repeats a measurement and picks the run of median time; one run without a result empties the
 * whole figure.
 */
#include "timing.h"

#include <algorithm>
#include <vector>

namespace bench {

std::optional<Measured> medianOf(size_t repetitions, const RunOnce& run) {
    if (!run())
        return std::nullopt;
    std::vector<Measured> runs;
    for (size_t i = 0; i < repetitions; ++i) {
        std::optional<Measured> measured = run();
        if (!measured)
            return std::nullopt;
        runs.push_back(*measured);
    }
    if (runs.empty())
        return std::nullopt;
    // An even number of runs gives the upper middle one: of 4 runs, index 2, the third fastest.
    const auto middle = runs.begin() + static_cast<std::ptrdiff_t>(runs.size() / 2);
    std::nth_element(runs.begin(), middle, runs.end(),
                     [](const Measured& a, const Measured& b) { return a.seconds < b.seconds; });
    return *middle;
}

} // namespace bench
