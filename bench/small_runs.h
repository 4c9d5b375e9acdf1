// The rows of many small runs: 1 KB texts lexed and parsed one after another, as a program
// that reads many small inputs does, so that what a run costs apart from its size shows.
#pragma once

#include "timing.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnex {
class Language;
} // namespace varnex

namespace bench {

/// Each measurement times one batch of runs over the same 1 KB texts; the language keeps its
/// latest run, so each tree is freed by the next run, inside the clock.
class SmallRuns {
public:
    explicit SmallRuns(const std::string& cgtPath);
    ~SmallRuns();

    /// A batch with the loaded language; counts the runs.
    std::optional<Measured> measureLoaded();
    /// The same with the generated static language.
    std::optional<Measured> measureStatic();

private:
    std::vector<std::string> _texts;
    std::shared_ptr<varnex::Language> _loaded;
};

} // namespace bench
