/*
 * Turns the collected measurements into the lines of the printed table. Each sized row is built
 * from a function that gives one figure per input size, and the row helpers all end in one
 * function that lays out the columns. A measurement that is absent stays an empty figure through
 * the arithmetic and becomes text only at the end, so one missing row does not disturb the others.
 * Nothing is measured here and no state is kept between calls.
 */
#include "table.h"

#include "figure.h"
#include "inputs.h"
#include "kellorn/util/format.h"

#include <functional>

namespace bench {

namespace {

using kellorn::util::sformat;

using PerSize = std::function<Figure(const SizeFigures&)>;
using Run = std::optional<Measured> SizeFigures::*;

// The heading and the figure rows share this one format, which keeps their columns in line. The
// longest label, the one for unmatched characters, fills the 36 columns exactly, so a longer label
// needs a wider first column here.
std::string line(std::string_view label, const std::array<std::string, 4>& cells,
                 const std::string& last = "") {
    std::string text = sformat("{,-36}{,10}{,10}{,10}{,10}{,12}", label, cells[0], cells[1],
                               cells[2], cells[3], last);
    // Rows without a last cell would otherwise end in padding. For a line of blanks only, the
    // search gives npos, npos + 1 wraps to 0 and the whole line is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

/// MB/s of one row at one size.
Figure throughput(const SizeFigures& size, Run run) {
    // The pointer to member picks which measurement of the size to read, so one function serves
    // every row of this kind.
    const std::optional<Measured>& measured = size.*run;
    // A run too short for the clock to see has 0 seconds; it counts as no figure, since dividing
    // by it would give infinity.
    if (!measured || measured->seconds <= 0)
        return std::nullopt;
    // For example, 2097152 bytes in 0.04 s are 2 MB / 0.04 s = 50 MB/s.
    return static_cast<double>(size.bytes) / bytesPerMB / measured->seconds;
}

/// Time per MB at the largest size over time per MB at the smallest.
Figure scaling(const Figures& figures, Run run) {
    // Throughput is the inverse of time per MB, so the smallest size goes first: 100 MB/s at 0.5
    // MB and 80 MB/s at 4 MB give 1.25, meaning a quarter more time per MB. This relies on the
    // sizes being stored in ascending order.
    return ratio(throughput(figures.sizes.front(), run), throughput(figures.sizes.back(), run));
}

// Asks `figure` for each size in stored order, which must be the order of the heading's columns.
// `last` is text already formatted by the caller, so it can have other decimals than the cells.
std::string row(std::string_view label, const Figures& figures, const PerSize& figure, int decimals,
                const std::string& last = "") {
    std::array<std::string, 4> cells;
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = fixed(figure(figures.sizes[i]), decimals);
    return line(label, cells, last);
}

// The cells show one decimal, but the scaling in the last column needs two to be held against a
// target such as 1.15.
std::string throughputRow(std::string_view label, const Figures& figures, Run run) {
    return row(
        label, figures, [run](const SizeFigures& size) { return throughput(size, run); }, 1,
        fixed(scaling(figures, run), 2));
}

// Both throughputs are of the same size, so the bytes cancel out and the quotient is the
// denominator's time over the numerator's: 0.02 s against 0.03 s gives 1.50. The last column stays
// empty.
std::string ratioRow(std::string_view label, const Figures& figures, Run numerator,
                     Run denominator) {
    return row(
        label, figures,
        [=](const SizeFigures& size) {
            return ratio(throughput(size, numerator), throughput(size, denominator));
        },
        2);
}

/// A row of one memory figure, `figure` of each size's measurement.
std::string memoryRow(std::string_view label, const Figures& figures,
                      std::optional<MemoryUse> SizeFigures::*memory,
                      double (*figure)(const MemoryUse&)) {
    return row(
        label, figures,
        [memory, figure](const SizeFigures& size) -> Figure {
            // The member is an optional, so it is tested before `figure` gets a reference to its
            // content.
            if (!(size.*memory))
                return std::nullopt;
            return figure(*(size.*memory));
        },
        1);
}

// Wraps the member function in a free one, because memoryRow takes a plain function pointer.
double bytesPerNode(const MemoryUse& use) {
    return use.bytesPerNode();
}

double keptMB(const MemoryUse& use) {
    return static_cast<double>(use.keptBytes) / bytesPerMB;
}

// Divides the count of the lexing run, its tokens, by the time, not the bytes: 300000 tokens in
// 0.01 s give 30 million per second.
Figure tokensPerSecond(const SizeFigures& size) {
    const std::optional<Measured>& run = size.loadedLexing;
    if (!run || run->seconds <= 0)
        return std::nullopt;
    return static_cast<double>(run->count) / 1e6 / run->seconds;
}

/// Runs per second of one batch of small runs, in the first column.
std::string runsRow(std::string_view label, const std::optional<Measured>& batch) {
    // Stays empty unless the batch ran and took measurable time; 500 runs in 0.025 s give 20000.
    Figure runs;
    if (batch && batch->seconds > 0)
        runs = static_cast<double>(batch->count) / batch->seconds;
    return line(label, {fixed(runs, 0), "", "", ""});
}

} // namespace

std::vector<std::string> formatTable(const Figures& figures) {
    // Seconds become microseconds here and milliseconds below, to match the units in the two
    // labels: 0.00045 s prints as 450, 0.0062 s as 6.2.
    Figure loadMicros;
    if (figures.loading)
        loadMicros = figures.loading->seconds * 1e6;
    Figure largeLoadMillis;
    if (figures.largeLoading)
        largeLoadMillis = figures.largeLoading->seconds * 1e3;
    // The column headings are fixed text, so the caller must fill the sizes as 0.5, 1, 2 and 4 MB
    // in that order. The targets at the end are fixed text too; no figure is compared with them
    // here.
    return {
        sformat("varnex benchmark, calculator grammar: {} build, median of {} runs, "
                "1 MB = 2^20 bytes",
                figures.buildType, figures.repetitions),
        sformat("table file: {}", figures.cgtPath),
        sformat("large table file: {}",
                figures.largeCgtPath.empty() ? std::string("none") : figures.largeCgtPath),
        sformat("wide table file: {}",
                figures.wideCgtPath.empty() ? std::string("none") : figures.wideCgtPath),
        "",
        line("", {"0.5 MB", "1 MB", "2 MB", "4 MB"}, "4MB/0.5MB"),
        row(
            "input bytes", figures,
            [](const SizeFigures& size) { return static_cast<double>(size.bytes); }, 0),
        row(
            "tree nodes", figures,
            [](const SizeFigures& size) { return static_cast<double>(size.treeNodes); }, 0),
        line("1 load calc.cgt (us)", {fixed(loadMicros, 0), "", "", ""}),
        line("  load large table (ms)", {fixed(largeLoadMillis, 1), "", "", ""}),
        throughputRow("2 lex, loaded (MB/s)", figures, &SizeFigures::loadedLexing),
        row("  lex, loaded (M tokens/s)", figures, tokensPerSecond, 2),
        throughputRow("  lex, flex (MB/s)", figures, &SizeFigures::peerLexing),
        ratioRow("  lex, loaded / flex", figures, &SizeFigures::loadedLexing,
                 &SizeFigures::peerLexing),
        throughputRow("  lex, run of unmatched chars (MB/s)", figures,
                      &SizeFigures::unmatchedLexing),
        throughputRow("  lex, non-ASCII text (MB/s)", figures, &SizeFigures::wideLexing),
        // Both texts hold the same characters, so the time per character is the time.
        ratioRow("  lex, non-ASCII / ASCII, time/char", figures, &SizeFigures::wideAsciiLexing,
                 &SizeFigures::wideLexing),
        throughputRow("3 lex+parse, loaded (MB/s)", figures, &SizeFigures::loadedParsing),
        throughputRow("4 lex+parse, static (MB/s)", figures, &SizeFigures::staticParsing),
        throughputRow("5 lex+parse, flex+bison (MB/s)", figures, &SizeFigures::peerParsing),
        memoryRow("6 peak bytes/node, loaded", figures, &SizeFigures::loadedMemory, bytesPerNode),
        memoryRow("  peak bytes/node, static", figures, &SizeFigures::staticMemory, bytesPerNode),
        memoryRow("  peak bytes/node, flex+bison", figures, &SizeFigures::peerMemory, bytesPerNode),
        memoryRow("  kept after free, loaded (MB)", figures, &SizeFigures::loadedMemory, keptMB),
        memoryRow("  kept after free, static (MB)", figures, &SizeFigures::staticMemory, keptMB),
        memoryRow("  kept after free, flex+bison (MB)", figures, &SizeFigures::peerMemory, keptMB),
        "lex+parse throughput ratios",
        ratioRow("  loaded / flex+bison", figures, &SizeFigures::loadedParsing,
                 &SizeFigures::peerParsing),
        ratioRow("  static / flex+bison", figures, &SizeFigures::staticParsing,
                 &SizeFigures::peerParsing),
        ratioRow("  static / loaded", figures, &SizeFigures::staticParsing,
                 &SizeFigures::loadedParsing),
        "lex+parse, 1 KB texts (runs/s)",
        runsRow("  loaded", figures.loadedSmallRuns),
        runsRow("  static", figures.staticSmallRuns),
        "",
        "7 scaling (last column): time per MB at 4 MB / time per MB at 0.5 MB",
        "targets: scaling <= 1.15, static / loaded >= 1.15, loaded / flex+bison >= 1,",
        "         lex loaded / flex >= 0.75, loaded <= 140 peak bytes per node,",
        "         kept after free <= 10% of the peak or 64 MB,",
        "         loading the large table <= 8 ms,",
        "         lex non-ASCII / ASCII time per character <= 5",
    };
}

} // namespace bench
