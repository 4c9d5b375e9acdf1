/*
 * Lays out the compile figures as text lines in fixed columns. formatCompileTable adds a block per
 * grammar through grammarRows, then ratios between the same figures; seconds and megabytes pull
 * the optional values out of a run. A missing run travels as an empty Figure through ratio and
 * fixed and ends as "n/a", so its row still appears.
 */
#include "compile_table.h"

#include "figure.h"
#include "inputs.h"

#include "kellorn/util/format.h"

namespace bench {

namespace {

using kellorn::util::sformat;

std::string line(std::string_view label, const std::string& first, const std::string& second = "",
                 const std::string& last = "") {
    std::string text = sformat("{,-46}{,10}{,10}   {}", label, first, second, last);
    // Rows without a last text would end in padding. For a line of spaces alone find_last_not_of
    // gives npos, and npos + 1 wraps to 0, which clears it.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

Figure seconds(const std::optional<ChildRun>& run) {
    return run ? Figure(run->seconds) : std::nullopt;
}

Figure megabytes(const std::optional<ChildRun>& run) {
    // The cast keeps the fraction: 1,572,864 bytes give 1.5, not 1.
    return run ? Figure(static_cast<double>(run->peakBytes) / bytesPerMB) : std::nullopt;
}

void grammarRows(std::vector<std::string>& lines, const GrammarCompileFigures& grammar) {
    const std::string& name = grammar.name;
    lines.push_back(sformat("{}: {}", name, grammar.sizes));
    lines.push_back(
        line(sformat("  generate {} modules (s)", name), fixed(grammar.generateSeconds, 2)));
    lines.push_back(line(sformat("  compile {} program, -O1 (s / MB)", name),
                         fixed(seconds(grammar.plain), 2), fixed(megabytes(grammar.plain), 0)));
    lines.push_back(line(sformat("  compile {} + all selectors, -O1 (s / MB)", name),
                         fixed(seconds(grammar.selectors), 2),
                         fixed(megabytes(grammar.selectors), 0)));
}

} // namespace

std::vector<std::string> formatCompileTable(const CompileFigures& figures) {
    std::vector<std::string> lines = {
        sformat("varnex benchmark, generated modules: {}, {}, one run each", figures.compiler,
                figures.flags),
        "",
        line("", "s", "MB"),
    };
    grammarRows(lines, figures.calc);
    grammarRows(lines, figures.big);
    const Figure bigPeak = megabytes(figures.big.plain);
    lines.push_back("compile ratios");
    lines.push_back(line("  big / calc program, time",
                         fixed(ratio(seconds(figures.big.plain), seconds(figures.calc.plain)), 2),
                         "", "target <= 3"));
    // bigPeak is in MB, so 1536 gives 1.50. The target is only printed; nothing here compares the
    // figure with it.
    lines.push_back(line("  big program, peak (GB)",
                         fixed(bigPeak ? Figure(*bigPeak / 1024) : std::nullopt, 2), "",
                         "target <= 1.0"));
    // Both programs of one grammar: 12 s with selectors over 4 s plain gives 3.00.
    for (const GrammarCompileFigures* grammar : {&figures.calc, &figures.big})
        lines.push_back(line(sformat("  all selectors / plain, {}, time", grammar->name),
                             fixed(ratio(seconds(grammar->selectors), seconds(grammar->plain)), 2),
                             "", "target <= 10"));
    return lines;
}

} // namespace bench
