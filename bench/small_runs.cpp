/*
 * Prepares a fixed set of small calculator texts once, then times batches of lexing and parsing
 * them. The loaded and the generated language go through the same batch loop over the same texts,
 * so the two figures can be compared directly.
 */
#include "small_runs.h"

#include "inputs.h"
#include "samples/sumbaked/calc/all.h"
#include "varnex/all.h"

namespace bench {

namespace {

constexpr size_t smallTextBytes = 1024;
constexpr size_t smallTextCount = 64;
constexpr size_t runsPerBatch = 500;

Measured timeBatch(varnex::Language& lang, const std::vector<std::string>& texts) {
    const Measured measured = timeOnce(
        [&] {
            // The index wraps round the 64 texts: in 500 runs, texts 0 to 51 are parsed eight
            // times and the other twelve seven times.
            for (size_t run = 0; run < runsPerBatch; ++run)
                lang.parseCodeX(texts[run % texts.size()], "");
            return runsPerBatch;
        },
        [](size_t runs) { return runs; });
    // The last tree goes untimed, as in the other rows.
    lang.parseCodeX("0", "");
    return measured;
}

} // namespace

SmallRuns::SmallRuns(const std::string& cgtPath) {
    for (size_t i = 0; i < smallTextCount; ++i)
        _texts.push_back(makeCalcInput(smallTextBytes, defaultInputSeed + 1 + i));
    _loaded = varnex::Varnex::loadCGT(cgtPath);
}

SmallRuns::~SmallRuns() = default;

std::optional<Measured> SmallRuns::measureLoaded() {
    return timeBatch(*_loaded, _texts);
}

std::optional<Measured> SmallRuns::measureStatic() {
    return timeBatch(*samples::sumbaked::calc::language_calc, _texts);
}

} // namespace bench
