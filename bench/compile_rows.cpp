/*
 * Measures what it costs to generate a grammar's modules and to compile programs that use them.
 * measureCompiling loads the table in this process to learn the expected rule count, has gramforge
 * write the modules into a WorkFolder, then compiles, links and runs a plain program and one that
 * also holds the selectorUses lines. The steps are child processes that hand their results on as
 * files, so the folder must outlive them. A failed step raises an exception; compileAndCheck turns
 * it into an empty figure, while a failure in generating ends the grammar's rows.
 */
#include "compile_rows.h"

#include "varnex/varnex.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace bench {

namespace {

using kellorn::util::sformat;
namespace fs = std::filesystem;

/// A C++ string literal of the bytes: quotes, backslashes and every byte outside printable
/// ASCII escaped, so that no name of a table can break the program or draw a warning.
std::string literal(const std::string& bytes) {
    std::string text = "\"";
    // An octal escape ends after three digits, so writing exactly three keeps a digit that follows
    // apart, where a hex escape would swallow it. Byte 0x0A gives \012, and 0xE9 gives the digits
    // 3, 5, 1, so \351.
    for (const char c : bytes) {
        // Plain char may be signed: without the cast 0xE9 would be negative, pass the test below
        // 0x20 and shift into negative digits.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            text += std::string("\\") + c;
        else if (byte < 0x20 || byte >= 0x7F)
            text += sformat("\\{}{}{}", byte >> 6, (byte >> 3) & 7, byte & 7);
        else
            text += c;
    }
    return text + "\"";
}

/// A fresh folder of the system's temporary folder, removed with its contents at the end.
class WorkFolder {
public:
    explicit WorkFolder(const std::string& name)
        : _path(fs::temp_directory_path() /
                sformat("varnex_bench_{}_{}", name, static_cast<long>(getpid()))) {
        // The process id keeps simultaneous runs apart. A folder left by an earlier process with
        // the same id is cleared first, so its old modules cannot be compiled in.
        fs::remove_all(_path);
        fs::create_directories(_path);
    }
    ~WorkFolder() {
        // A destructor must not throw, least of all while a failed step's exception unwinds, so a
        // folder that cannot be removed is left behind.
        std::error_code ignored;
        fs::remove_all(_path, ignored);
    }
    // A copy's destructor would delete the folder under the other object.
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    std::string file(const std::string& name) const { return (_path / name).string(); }
    const fs::path& path() const { return _path; }

private:
    fs::path _path;
};

std::string read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    // An empty file sets the fail bit of `text`, not of `file`, so testing `file` raises for one
    // that did not open and returns "" for an empty one.
    text << file.rdbuf();
    if (!file)
        throw kellorn::util::Exception("cannot read " + path);
    return text.str();
}

void write(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    // Flushing before the test brings out errors of buffered bytes, which the stream's destructor
    // would swallow.
    if (!file.flush())
        throw kellorn::util::Exception("cannot write " + path);
}

// `args` starts with the program itself, as argv[0]; `what` opens the message, as in "linking
// <path> failed: <program>".
ChildRun mustRun(const std::string& what, const std::string& program,
                 const std::vector<std::string>& args) {
    std::optional<ChildRun> run = runMeasuredChild(program, args);
    if (!run)
        throw kellorn::util::Exception(what + " failed: " + program);
    return std::move(*run);
}

/// A step whose time and memory count: its output is not kept.
ChildRun mustMeasure(const Toolchain& toolchain, const std::string& what,
                     const std::string& program, const std::vector<std::string>& args) {
    if (toolchain.measurer.empty())
        return mustRun(what, program, args);
    std::optional<ChildRun> run = runMeasuredChildApart(toolchain.measurer, program, args);
    if (!run)
        throw kellorn::util::Exception(what + " failed: " + program);
    return std::move(*run);
}

/// Compiles the program, then links it and checks what it reports for the sample.
ChildRun compileAndCheckOrThrow(const Toolchain& toolchain, const WorkFolder& folder,
                                const std::string& program, const std::string& source,
                                const std::string& expected) {
    const std::string sourcePath = folder.file(program + ".cpp");
    const std::string objectPath = folder.file(program + ".o");
    const std::string binaryPath = folder.file(program);
    write(sourcePath, source);
    std::vector<std::string> compile = {toolchain.compiler};
    compile.insert(compile.end(), toolchain.flags.begin(), toolchain.flags.end());
    // The folder itself is an include path because the program asks for "bench/<name>/all.h" below
    // it.
    compile.insert(compile.end(), {"-I" + toolchain.engineInclude, "-I" + folder.path().string(),
                                   "-c", sourcePath, "-o", objectPath});
    ChildRun compiled =
        mustMeasure(toolchain, "compiling " + sourcePath, toolchain.compiler, compile);
    // The object stands before the libraries: many linkers search a static library only for
    // symbols still undefined when they reach it.
    std::vector<std::string> link = {toolchain.compiler, objectPath};
    link.insert(link.end(), toolchain.libraries.begin(), toolchain.libraries.end());
    link.insert(link.end(), {"-o", binaryPath});
    // Linking and running go through mustRun, as their time and memory are dropped; the figures
    // returned are the compiler's alone.
    mustRun("linking " + binaryPath, toolchain.compiler, link);
    const ChildRun ran =
        mustRun("running " + binaryPath, binaryPath, {binaryPath, folder.file("sample.txt")});
    // The output is compared whole, which works because the program prints the number without a
    // line end.
    if (ran.output != expected)
        throw kellorn::util::Exception(sformat("{} reported {} rules used, the loaded language {}",
                                               binaryPath, ran.output, expected));
    return compiled;
}

/// The same, leaving the figure empty when a step fails (or the compiler is stopped), so that
/// the other rows still print; the progress of a run of minutes goes to the error stream.
std::optional<ChildRun> compileAndCheck(const Toolchain& toolchain, const WorkFolder& folder,
                                        const std::string& name, const std::string& program,
                                        const std::string& source, const std::string& expected) {
    // Only kellorn's exception becomes an empty figure; other types, such as a filesystem error,
    // pass on to the caller.
    try {
        ChildRun run = compileAndCheckOrThrow(toolchain, folder, program, source, expected);
        std::cerr << sformat("varnex_bench: {} program of {} compiled in {:d1} s, {} MB\n", program,
                             name, run.seconds, run.peakBytes >> 20);
        return run;
    } catch (const kellorn::util::Exception& e) {
        std::cerr << "varnex_bench: " << e.message() << "\n";
        return std::nullopt;
    }
}

} // namespace

std::string programSource(const std::string& name, const std::vector<std::string>& extra) {
    // Only the pieces with {0} pass through sformat; the body of main is joined on as plain text,
    // so its own braces are not read as placeholders.
    std::string text = sformat("// Written by varnex_bench: parses a file with the generated "
                               "language {0}.\n"
                               "#include \"bench/{0}/all.h\"\n"
                               "\n"
                               "#include <fstream>\n"
                               "#include <iostream>\n"
                               "#include <sstream>\n"
                               "\n",
                               name);
    for (const std::string& line : extra)
        text += line + "\n";
    const std::string language = sformat("bench::{0}::language_{0}", name);
    return text +
           "\n"
           "int main(int argc, char** argv) {\n"
           "    if (argc != 2)\n"
           "        return 2;\n"
           "    std::ifstream file(argv[1], std::ios::binary);\n"
           "    std::stringstream text;\n"
           "    text << file.rdbuf();\n"
           "    const auto parser = " +
           language +
           "->parseCodeX(text.str(), \"\");\n"
           "    std::cout << parser->rulesUsed.size();\n"
           "    return 0;\n"
           "}\n";
}

std::vector<std::string> selectorUses(const std::string& name,
                                      const std::vector<varnex::Symbol>& symbols,
                                      const std::vector<varnex::Rule>& rules) {
    const std::string selector = sformat("bench::{0}::Token_{0}", name);
    std::vector<std::string> lines = {
        "[[maybe_unused]] constexpr std::size_t typedTokenSizes[] = {"};
    // sizeof needs a complete type, so each entry makes the compiler instantiate the class. With
    // the name "calc", the symbol "+" gives sizeof(bench::calc::Token_calc<"+">).
    for (const varnex::Symbol& symbol : symbols)
        lines.push_back(sformat("    sizeof({}<{}>),", selector, literal(symbol.name)));
    // The index keeps apart rules that share a head: rules 3 and 4 of "Expr" give <"Expr", 3> and
    // <"Expr", 4>.
    for (size_t r = 0; r < rules.size(); ++r) {
        const int32_t head = rules[r].symbolIndex;
        // Checked before `symbols[head]` is read below. The exception leaves measureCompiling too,
        // since this text is built before compileAndCheck enters its try block.
        if (head < 0 || static_cast<size_t>(head) >= symbols.size())
            throw kellorn::util::Exception(sformat("rule {} has no head symbol", r));
        lines.push_back(
            sformat("    sizeof({}<{}, {}>),", selector, literal(symbols[head].name), r));
    }
    lines.push_back("};");
    return lines;
}

GrammarCompileFigures measureCompiling(const Toolchain& toolchain, const std::string& cgtPath,
                                       const std::string& name, const std::string& sample) {
    const auto language = varnex::Varnex::loadCGT(cgtPath);
    const std::string expected = std::to_string(language->parseCodeX(sample, "")->rulesUsed.size());
    const WorkFolder folder(name);
    fs::create_directories(folder.path() / "bench" / name);
    write(folder.file("sample.txt"), sample);

    GrammarCompileFigures figures;
    figures.name = name;
    size_t actions = 0;
    for (const varnex::LALRState& state : language->lalrTable())
        actions += state.actions.size();
    figures.sizes = sformat("{} symbols, {} rules, {} DFA states, {} LALR states, {} actions",
                            language->symbolTable().size(), language->ruleTable().size(),
                            language->dfaTable().size(), language->lalrTable().size(), actions);
    // A failure here is not caught: without modules neither program could compile.
    figures.generateSeconds = mustMeasure(toolchain, "gramforge on " + cgtPath, toolchain.gramforge,
                                          {toolchain.gramforge, cgtPath,
                                           "/dir:" + folder.path().string(), "/pack:bench." + name})
                                  .seconds;
    figures.plain =
        compileAndCheck(toolchain, folder, name, "plain", programSource(name), expected);
    figures.selectors = compileAndCheck(
        toolchain, folder, name, "selectors",
        programSource(name, selectorUses(name, language->symbolTable(), language->ruleTable())),
        expected);
    return figures;
}

GrammarCompileFigures measureBigCompiling(const Toolchain& toolchain,
                                          const std::string& fixtureProgram) {
    // This folder holds the table until measureCompiling returns. That call makes its own folder
    // under the name "big", so clearing that one does not touch this one.
    const WorkFolder folder("bigfixture");
    const std::string cgtPath = folder.file("big.cgt"), samplePath = folder.file("big.txt");
    // A sample of no size is every command form once.
    mustRun("writing the large grammar", fixtureProgram,
            {fixtureProgram, cgtPath, samplePath, "0"});
    return measureCompiling(toolchain, cgtPath, "big", read(samplePath));
}

} // namespace bench
