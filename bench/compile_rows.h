// The generator's rows of the benchmark: gramforge writes a grammar's static modules into a
// temporary folder, and the build's compiler compiles one small program that includes the
// generated all.h and parses a text, alone and with every typed token class of the grammar
// named once.
#pragma once

#include "memory.h"

#include "varnex/base.h"

#include <optional>
#include <string>
#include <vector>

namespace bench {

/// The programs and paths a compile row runs with, fixed when the build is configured.
struct Toolchain {
    std::string gramforge;
    std::string compiler;               ///< the build's C++ compiler
    std::string engineInclude;          ///< the source tree's src/, the engine's headers
    std::vector<std::string> libraries; ///< what a program on generated modules links with
    std::vector<std::string> flags = {"-std=c++20", "-O1"};
    /// The small process that measures each step (runMeasuredChildApart); none: measured here.
    std::string measurer;
};

/// The rows of one grammar; an empty figure could not be measured.
struct GrammarCompileFigures {
    std::string name;  ///< the package's last component, which names the classes
    std::string sizes; ///< of the table: "14 symbols, 10 rules, ..."
    std::optional<double> generateSeconds;
    std::optional<ChildRun> plain;     ///< the program alone
    std::optional<ChildRun> selectors; ///< with every typed class named once
};

/// The program's source: parses the file its first argument names with the generated language
/// of package `bench.<name>` and prints the number of rules used; `extra` lines follow the
/// includes.
std::string programSource(const std::string& name, const std::vector<std::string>& extra = {});

/// One line per typed token class: each symbol's by its name, each rule's by its head's name
/// and its index, as an entry of an array of their sizes, so that every class is complete.
std::vector<std::string> selectorUses(const std::string& name,
                                      const std::vector<varnex::Symbol>& symbols,
                                      const std::vector<varnex::Rule>& rules);

/// Generates the modules of `cgtPath` as package `bench.<name>` and compiles both programs, one
/// compiler at a time; each program is then linked and run on `sample`, and must report as many
/// rules as the loaded language uses for it, or its figure stays empty. Raises
/// kellorn::util::Exception when the table cannot be loaded or gramforge fails.
GrammarCompileFigures measureCompiling(const Toolchain& toolchain, const std::string& cgtPath,
                                       const std::string& name, const std::string& sample);

/// measureCompiling on the large grammar, whose table file and sample text `fixtureProgram`
/// (bigfixture-cgt) writes.
GrammarCompileFigures measureBigCompiling(const Toolchain& toolchain,
                                          const std::string& fixtureProgram);

} // namespace bench
