// varnex_bench: lexing and parsing speed and tree memory of the engine, side by side with a
// flex+bison parser of the same calculator grammar.
#include "compile_table.h"
#include "engine_rows.h"
#include "inputs.h"
#include "memory.h"
#include "peer/peer.h"
#include "small_runs.h"
#include "table.h"
#include "timing.h"
#include "wide_rows.h"

#include "kellorn/util/entry.h"
#include "kellorn/util/exception.h"
#include "kellorn/util/writer.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace bench {

namespace {

using kellorn::util::out;

constexpr size_t repetitions = 7;
constexpr const char* memoryChildSwitch = "--memory-child";

std::optional<Measured> measurePeerParsing(const std::string& text) {
    return timeOnce([&] { return peer::parse(text); },
                    [](const peer::Tree& tree) { return tree.nodeCount; });
}

std::optional<Measured> measurePeerLexing(const std::string& text) {
    return timeOnce([&] { return peer::lex(text); },
                    [](const peer::Tokens& tokens) { return tokens.nodes.size(); });
}

/// A text of one Error token of nearly `bytes` bytes between two numbers.
std::optional<Measured> measureUnmatchedLexing(EngineRows& engine, size_t bytes) {
    const std::string text = makeUnmatchedInput(bytes);
    return medianOf(repetitions, [&] { return engine.measureLoadedLexingWithErrors(text); });
}

/// Builds one full tree with the parser the memory child is named after.
std::optional<Measured> buildTree(std::string_view parser, EngineRows& engine,
                                  const std::string& text) {
    if (parser == "peer")
        return measurePeerParsing(text);
    if (parser == "loaded")
        return engine.measureLoadedParsing(text);
    if (parser == "static")
        return engine.measureStaticParsing(text);
    throw kellorn::util::IllegalArgumentException("unknown parser: " + std::string(parser));
}

/// The child's side: one tree in a fresh process, so that no memory freed by earlier runs
/// hides the growth. Writes "<peak growth in bytes> <nodes> <bytes kept after the tree was
/// freed>", or "n/a".
int memoryChild(const std::vector<std::string>& args) {
    const std::string& parser = args[2];
    EngineRows engine(args[4]);
    // A tiny tree first brings in the language and whatever a parser sets up once.
    if (!buildTree(parser, engine, "0")) {
        out().write("n/a");
        return 0;
    }
    const std::string text = makeCalcInput(std::stoull(args[3]));
    // The text is made in place, so the peak so far is the resident set itself; the growth
    // up to the new peak is the run's alone.
    const uint64_t before = statusBytes("VmRSS");
    const std::optional<Measured> built = buildTree(parser, engine, text);
    const uint64_t peak = statusBytes("VmHWM");
    // The run has freed its tree: what the process still holds of it stays from here on.
    const uint64_t after = statusBytes("VmRSS");
    out().format("{} {} {}", peak > before ? peak - before : 0, built ? built->count : 0,
                 after > before ? after - before : 0);
    return 0;
}

std::optional<MemoryUse> measureMemory(const std::string& parser, size_t bytes,
                                       const std::string& cgtPath) {
    const std::string program = ownProgram();
    const std::optional<std::string> output =
        runChild(program, {program, memoryChildSwitch, parser, std::to_string(bytes), cgtPath});
    if (!output)
        throw kellorn::util::Exception("the memory measurement of " + parser + " failed");
    std::istringstream figures(*output);
    MemoryUse use;
    if (!(figures >> use.peakGrowthBytes >> use.nodes >> use.keptBytes))
        return std::nullopt;
    return use;
}

/// The rows of many small runs, each a batch of 1 KB texts.
void measureSmallRuns(Figures& figures, const std::string& cgtPath) {
    SmallRuns runs(cgtPath);
    figures.loadedSmallRuns = medianOf(repetitions, [&] { return runs.measureLoaded(); });
    figures.staticSmallRuns = medianOf(repetitions, [&] { return runs.measureStatic(); });
}

/// Every parser must build the same tree, or the figures compare different work.
void checkSameTree(const SizeFigures& size, const std::optional<Measured>& run,
                   std::string_view name) {
    if (run && run->count != size.treeNodes)
        throw kellorn::util::Exception(
            kellorn::util::sformat("the {} tree of the {}-byte input has {} nodes, the peer's {}",
                                   name, size.bytes, run->count, size.treeNodes));
}

/// A path as the user would type it from the working folder ("lang/calc.cgt" from the
/// repository root), so that no build machine's folder shows in the figures.
std::string pathAsTyped(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path working = std::filesystem::current_path(error);
    if (error)
        return path.string();
    const std::filesystem::path relative = std::filesystem::relative(path, working, error);
    return error || relative.empty() ? path.string() : relative.string();
}

int runBenchmark(const std::string& cgtPath) {
    EngineRows engine(cgtPath);
    Figures figures;
    figures.buildType = VARNEX_BENCH_BUILD_TYPE;
    figures.cgtPath = cgtPath;
    figures.repetitions = repetitions;
    figures.loading = medianOf(repetitions, [&] { return engine.measureLoading(); });
    const std::string largeCgtPath = VARNEX_BENCH_LARGE_CGT;
    if (!largeCgtPath.empty())
        figures.largeCgtPath = pathAsTyped(largeCgtPath);
    figures.largeLoading =
        medianOf(repetitions, [&] { return EngineRows::measureLoading(largeCgtPath); });
    const std::string wideCgtPath = VARNEX_BENCH_WIDE_CGT;
    if (!wideCgtPath.empty())
        figures.wideCgtPath = pathAsTyped(wideCgtPath);
    for (size_t i = 0; i < inputSizes.size(); ++i) {
        SizeFigures& size = figures.sizes[i];
        size.bytes = inputSizes[i];
        const std::string text = makeCalcInput(size.bytes);
        size.peerParsing = medianOf(repetitions, [&] { return measurePeerParsing(text); });
        size.treeNodes = size.peerParsing ? size.peerParsing->count : 0;
        size.loadedLexing = medianOf(repetitions, [&] { return engine.measureLoadedLexing(text); });
        size.peerLexing = medianOf(repetitions, [&] { return measurePeerLexing(text); });
        size.unmatchedLexing = measureUnmatchedLexing(engine, size.bytes);
        measureWideLexing(size, wideCgtPath, repetitions);
        size.loadedParsing =
            medianOf(repetitions, [&] { return engine.measureLoadedParsing(text); });
        size.staticParsing =
            medianOf(repetitions, [&] { return engine.measureStaticParsing(text); });
        checkSameTree(size, size.loadedParsing, "loaded language's");
        checkSameTree(size, size.staticParsing, "static language's");
        size.loadedMemory = measureMemory("loaded", size.bytes, cgtPath);
        size.staticMemory = measureMemory("static", size.bytes, cgtPath);
        size.peerMemory = measureMemory("peer", size.bytes, cgtPath);
    }
    measureSmallRuns(figures, cgtPath);
    for (const std::string& line : formatTable(figures))
        out().formatln("{}", line);
    return 0;
}

/// The calculator's table of the source tree, named as in the figures.
std::string defaultTablePath() {
    return pathAsTyped(std::filesystem::path(VARNEX_BENCH_SOURCE_DIR) / "lang" / "calc.cgt");
}

std::vector<std::string> splitList(std::string_view list) {
    std::vector<std::string> items;
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find('|', start), list.size());
        if (end > start)
            items.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

/// The generator's rows; the large grammar's only where the build has the test-support program
/// that makes its table.
int runCompileBenchmark(const std::string& cgtPath) {
    Toolchain toolchain;
    toolchain.gramforge = VARNEX_BENCH_GRAMFORGE;
    toolchain.compiler = VARNEX_BENCH_COMPILER;
    toolchain.engineInclude = VARNEX_BENCH_SOURCE_DIR "/src";
    toolchain.libraries = splitList(VARNEX_BENCH_LIBRARIES);
    // After the engine's rows this process is large, and a child would count its peak.
    toolchain.measurer = ownProgram();
    CompileFigures figures;
    figures.compiler = VARNEX_BENCH_COMPILER_NAME;
    for (const std::string& flag : toolchain.flags)
        figures.flags += (figures.flags.empty() ? "" : " ") + flag;
    figures.calc = measureCompiling(toolchain, cgtPath, "calc", "1+2*3-(4/5)\n*-(6)");
    figures.big.name = "big";
    if (const std::string bigFixture = VARNEX_BENCH_BIG_FIXTURE; !bigFixture.empty())
        figures.big = measureBigCompiling(toolchain, bigFixture);
    for (const std::string& line : formatCompileTable(figures))
        out().formatln("{}", line);
    return 0;
}

int benchMain(const std::vector<std::string>& args) {
    if (args.size() == 5 && args[1] == memoryChildSwitch)
        return memoryChild(args);
    if (args.size() >= 4 && args[1] == measureChildSwitch)
        return measureChildMain(std::vector<std::string>(args.begin() + 2, args.end()));
    std::vector<std::string> rest(args.begin() + 1, args.end());
    std::string section;
    if (!rest.empty() && (rest[0] == "--compile" || rest[0] == "--all")) {
        section = rest[0];
        rest.erase(rest.begin());
    }
    if (rest.size() > 1 || (rest.size() == 1 && rest[0].starts_with("-"))) {
        out().formatln("usage: varnex_bench [--compile | --all] [table-file]");
        out().formatln("  table-file  the calculator grammar's table (default {})",
                       defaultTablePath());
        out().formatln("  --compile   only the rows of generating and compiling static modules");
        out().formatln("  --all       the engine's rows, then those");
        return 1;
    }
    const std::string cgtPath = rest.size() == 1 ? rest[0] : defaultTablePath();
    if (section != "--compile")
        runBenchmark(cgtPath);
    if (section.empty())
        return 0;
    if (section == "--all")
        out().formatln("");
    return runCompileBenchmark(cgtPath);
}

} // namespace

} // namespace bench

int main(int argc, char** argv) {
    return kellorn::util::runProgram(argc, argv, bench::benchMain);
}
