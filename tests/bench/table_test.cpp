#include "table.h"

#include "inputs.h"

#include <gtest/gtest.h>

namespace bench {
namespace {

/// A run that reaches `megabytesPerSecond` on `bytes`.
Measured runAt(double megabytesPerSecond, size_t bytes, uint64_t count = 0) {
    // Time is size in MB divided by speed: 524288 bytes at 8 MB/s are 0.5 / 8 = 0.0625 seconds.
    return Measured{static_cast<double>(bytes) / bytesPerMB / megabytesPerSecond, count};
}

// Each line gets its own newline, the last one too, so the expected text must end with one.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(TableTest, FiguresRatiosAndScaling) {
    Figures figures;
    figures.buildType = "Release";
    figures.cgtPath = "lang/calc.cgt";
    figures.repetitions = 7;
    figures.loading = Measured{0.000125, 0};
    figures.largeCgtPath = "build/lang/big.cgt";
    figures.largeLoading = Measured{0.0062, 0};
    figures.wideCgtPath = "build/lang/wide.cgt";
    const double peer[] = {8, 8, 6, 4};
    for (size_t i = 0; i < 4; ++i) {
        SizeFigures& size = figures.sizes[i];
        size.bytes = inputSizes[i];
        size.treeNodes = 1000 * (i + 1);
        size.peerParsing = runAt(peer[i], size.bytes);
        size.loadedLexing = runAt(20, size.bytes, 500000 * (i + 1));
        size.peerLexing = runAt(i < 3 ? 40 : 20, size.bytes);
        size.unmatchedLexing = runAt(i < 2 ? 16 : 12, size.bytes);
        size.loadedParsing = runAt(2, size.bytes);
        size.peerMemory = MemoryUse{101 * size.treeNodes, size.treeNodes, (i + 1) * bytesPerMB / 4};
        size.wideLexing = runAt(i < 3 ? 30 : 15, size.bytes);
        size.wideAsciiLexing = runAt(60, size.bytes);
    }
    figures.loadedSmallRuns = Measured{0.25, 1000};
    // The static language and the engine's memory are still missing.
    EXPECT_EQ(
        joined(formatTable(figures)),
        "varnex benchmark, calculator grammar: Release build, median of 7 runs, 1 MB = 2^20 bytes\n"
        "table file: lang/calc.cgt\n"
        "large table file: build/lang/big.cgt\n"
        "wide table file: build/lang/wide.cgt\n"
        "\n"
        "                                        0.5 MB      1 MB      2 MB      4 MB   4MB/0.5MB\n"
        "input bytes                             524288   1048576   2097152   4194304\n"
        "tree nodes                                1000      2000      3000      4000\n"
        "1 load calc.cgt (us)                       125\n"
        "  load large table (ms)                    6.2\n"
        "2 lex, loaded (MB/s)                      20.0      20.0      20.0      20.0        1.00\n"
        "  lex, loaded (M tokens/s)               20.00     20.00     15.00     10.00\n"
        "  lex, flex (MB/s)                        40.0      40.0      40.0      20.0        2.00\n"
        "  lex, loaded / flex                      0.50      0.50      0.50      1.00\n"
        "  lex, run of unmatched chars (MB/s)      16.0      16.0      12.0      12.0        1.33\n"
        "  lex, non-ASCII text (MB/s)              30.0      30.0      30.0      15.0        2.00\n"
        "  lex, non-ASCII / ASCII, time/char       2.00      2.00      2.00      4.00\n"
        "3 lex+parse, loaded (MB/s)                 2.0       2.0       2.0       2.0        1.00\n"
        "4 lex+parse, static (MB/s)                 n/a       n/a       n/a       n/a         n/a\n"
        "5 lex+parse, flex+bison (MB/s)             8.0       8.0       6.0       4.0        2.00\n"
        "6 peak bytes/node, loaded                  n/a       n/a       n/a       n/a\n"
        "  peak bytes/node, static                  n/a       n/a       n/a       n/a\n"
        "  peak bytes/node, flex+bison            101.0     101.0     101.0     101.0\n"
        "  kept after free, loaded (MB)             n/a       n/a       n/a       n/a\n"
        "  kept after free, static (MB)             n/a       n/a       n/a       n/a\n"
        "  kept after free, flex+bison (MB)         0.3       0.5       0.8       1.0\n"
        "lex+parse throughput ratios\n"
        "  loaded / flex+bison                     0.25      0.25      0.33      0.50\n"
        "  static / flex+bison                      n/a       n/a       n/a       n/a\n"
        "  static / loaded                          n/a       n/a       n/a       n/a\n"
        "lex+parse, 1 KB texts (runs/s)\n"
        "  loaded                                  4000\n"
        "  static                                   n/a\n"
        "\n"
        "7 scaling (last column): time per MB at 4 MB / time per MB at 0.5 MB\n"
        "targets: scaling <= 1.15, static / loaded >= 1.15, loaded / flex+bison >= 1,\n"
        "         lex loaded / flex >= 0.75, loaded <= 140 peak bytes per node,\n"
        "         kept after free <= 10% of the peak or 64 MB,\n"
        "         loading the large table <= 8 ms,\n"
        "         lex non-ASCII / ASCII time per character <= 5\n");
}

} // namespace
} // namespace bench
