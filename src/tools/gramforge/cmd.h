// The command line of gramforge: its switches, banner and usage texts, and what the generator
// derives from them (table file, package, language name, output folder).
#pragma once

#include "kellorn/cmdlineparser.h"

#include <memory>
#include <string>
#include <vector>

namespace tools::gramforge {

/// The folder the templates are read from: the program's folder followed by "../src/varnex/".
/// Set when the program starts; tests may point it elsewhere.
extern std::string varnexPackageDir;

/// Parsed once at start. The switches write into the fields through boxes that hold their
/// addresses, so the object is neither copied nor moved.
class CmdArgs {
public:
    /// Parses the arguments (the program's name first) and prints the usage texts or the
    /// refusal where the program must end without generating.
    explicit CmdArgs(const std::vector<std::string>& args);
    virtual ~CmdArgs() = default;
    CmdArgs(const CmdArgs&) = delete;
    CmdArgs& operator=(const CmdArgs&) = delete;

    /// The program must end (exit code 1) without generating.
    virtual bool shouldExit() const { return _shouldExit; }
    void shouldExit(bool value) { _shouldExit = value; }

    bool help = false;
    bool detailhelp = false;
    std::string cgtFile;       ///< the nameless argument
    std::string outputPackage; ///< dotted: "varnex.gramforge.calc"
    /// On input the package root; after parsing the package's own folder, ending in "/".
    std::string outputDir;
    std::string shortPackage; ///< the language name, the package's last component
    std::string cgtFileOnly;  ///< the table file's name without its folder
    std::shared_ptr<kellorn::CmdLineParser> cmd;

private:
    void init();
    bool parse(const std::vector<std::string>& args);

    bool _shouldExit = false;
};

} // namespace tools::gramforge
