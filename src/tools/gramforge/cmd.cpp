/*
 * Turns the program's arguments into the settings of one generator run, or prints why there will
 * be none. The constructor binds the switches to the object's fields, then parses; parsing returns
 * false after printing a usage text or a refusal, and that result becomes the exit flag. On
 * success the package, language name and output folder are derived in that order, each from the
 * one before. The folder is finally compared with the template folder, so that generated headers
 * cannot land on the templates.
 */
#include "tools/gramforge/cmd.h"

#include "tools/gramforge/packagename.h"

#include "kellorn/refbox.h"
#include "kellorn/util/format.h"
#include "kellorn/util/io.h"
#include "kellorn/util/writer.h"

#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <system_error>

namespace tools::gramforge {

// Filled during static initialization, so initializers in other source files cannot count on it.
// It is read again at each parse: a different folder must be set before the CmdArgs object is
// built.
std::string varnexPackageDir = kellorn::util::getExecPath() + "../src/varnex/";

namespace {

namespace fs = std::filesystem;
using kellorn::Arg;
using kellorn::ArgFlag;
using kellorn::RefBox;
using kellorn::util::out;

// `left` counts the lines still to come, so breaks go between lines and the last one is optional:
// three lines with `lastLineBreak` false give two breaks.
void printLines(std::initializer_list<std::string_view> lines, bool lastLineBreak = true) {
    size_t left = lines.size();
    for (std::string_view line : lines) {
        out().write(line);
        if (--left > 0 || lastLineBreak)
            out().newline();
    }
}

void printBanner() {
    printLines({"Varnex GramForge v0.3", "", "Generates static Varnex language interface."}, false);
}

void printSampleUsage() {
    printLines({"Sample Usage:", "  gramforge langs/lang.cgt",
                "      Creates \"varnex/gramforge/lang/*.h\", each",
                "      containing \"module varnex.gramforge.lang.*;\"", "",
                "  gramforge langs/lang.cgt /dir:foo/src /pack:myapp.mylang",
                "      Creates \"foo/src/myapp/mylang/*.h\", each",
                "      containing \"module myapp.mylang.*;\"", ""});
}

void printRefusal() {
    printLines({"Error: Output directory is the same as Varnex's package source.",
                "This is disallowed in order to prevent overwriting Varnex's source.",
                "Please set a different output directory."});
}

void printPackageRefusal(const std::string& package, const std::string& problem) {
    const std::string head =
        kellorn::util::sformat("Error: Package \"{}\" is not a C++ namespace name.", package);
    printLines({head, problem,
                "Please give a package of C++ names with /pack, such as "
                "/pack:myapp.mylang."});
}

// Only '/' separates folders here: "langs/lang.cgt" gives "lang.cgt", and a path ending in '/'
// gives the empty text.
std::string fileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string afterLastDot(const std::string& text) {
    const size_t dot = text.rfind('.');
    return dot == std::string::npos ? text : text.substr(dot + 1);
}

// The folder as the file system resolves it: "..", ".", repeated or trailing separators and
// symbolic links make no difference, so that no spelling of the template folder slips past.
fs::path resolvedFolder(const std::string& folder) {
    std::error_code error;
    // Made absolute first, because weakly_canonical may leave a relative path relative when no
    // part of it exists, and it would then never equal an absolute one.
    fs::path path = fs::absolute(fs::path(folder), error);
    if (error)
        path = fs::path(folder);
    // The weak form accepts a folder that does not exist yet: the existing leading part is
    // resolved and the remainder is appended.
    fs::path resolved = fs::weakly_canonical(path, error);
    if (error)
        resolved = path;
    resolved = resolved.lexically_normal();
    // A trailing separator leaves an empty file name, so "/a/b/" becomes "/a/b". A bare root has
    // no relative part and stays as it is.
    if (!resolved.has_filename() && resolved.has_relative_path())
        resolved = resolved.parent_path();
    return resolved;
}

} // namespace

CmdArgs::CmdArgs(const std::vector<std::string>& args) {
    // Must come before parse(), which dereferences the parser created here.
    init();
    _shouldExit = !parse(args);
}

void CmdArgs::init() {
    cmd = std::make_shared<kellorn::CmdLineParser>();
    // Generic over the field's type, so that the bool switches and the string options share one
    // declaration path.
    auto declare = [&](auto& field, const char* name, const char* desc, ArgFlag flag) {
        using Field = std::remove_reference_t<decltype(field)>;
        cmd->addArg(std::make_shared<Arg>(std::make_shared<RefBox<Field>>(field), name, desc),
                    flag);
    };
    declare(help, "help", "Displays a help summary and exits", ArgFlag::Optional);
    declare(detailhelp, "detail", "Displays a detailed help message and exits", ArgFlag::Optional);
    declare(cgtFile, "", "CGT language file to use", ArgFlag::Required);
    declare(outputPackage, "pack", "Name of output package (default: varnex.gramforge.{cgt})",
            ArgFlag::Optional);
    declare(outputDir, "dir", "Directory of package root (default: current directory)",
            ArgFlag::Optional);
}

bool CmdArgs::parse(const std::vector<std::string>& args) {
    cmd->parse(args);
    // Tested before success(), so the detailed text appears even when the other arguments did not
    // parse.
    if (detailhelp) {
        printBanner();
        // The banner ends without a line break: the first call ends its line, the second leaves a
        // blank one.
        out().newline();
        out().newline();
        printSampleUsage();
        out().newline();
        out().write(cmd->getDetailedUsage());
        return false;
    }
    if (!cmd->success() || help) {
        printBanner();
        out().newline();
        out().newline();
        // A requested help text is not an error, so the parser's message is left out even if
        // parsing failed.
        if (!help) {
            out().write(cmd->errorMsg());
            out().newline();
        }
        printSampleUsage();
        out().newline();
        out().write(cmd->getUsage(13));
        return false;
    }

    cgtFileOnly = fileNameOf(cgtFile);
    // Without /pack, "langs/calc.cgt" gives varnex.gramforge.calc; only the last extension is cut.
    if (outputPackage.empty()) {
        const size_t dot = cgtFileOnly.rfind('.');
        outputPackage = "varnex.gramforge." +
                        (dot == std::string::npos ? cgtFileOnly : cgtFileOnly.substr(0, dot));
    } else if (outputPackage.back() == '.') {
        // Drops a single trailing dot, so "myapp.mylang." still yields the language name "mylang"
        // rather than an empty one.
        outputPackage.pop_back();
    }
    // The language name goes into every generated identifier, so it is always one component:
    // the package's last ("my.calc.cgt" gives the package varnex.gramforge.my.calc and "calc").
    shortPackage = afterLastDot(outputPackage);
    // Refused here, before the grammar is read: such a package compiles to nothing sound.
    const std::string problem = packageNameProblem(outputPackage);
    if (!problem.empty()) {
        printPackageRefusal(outputPackage, problem);
        return false;
    }

    // Also keeps the back() call below defined, which needs a text that is not empty.
    if (outputDir.empty())
        outputDir = fs::current_path().string();
    std::string packageFolder = outputDir;
    if (packageFolder.back() != '/')
        packageFolder += '/';
    // Each package component becomes a folder: "foo/src" with myapp.mylang gives
    // "foo/src/myapp/mylang".
    for (char c : outputPackage)
        packageFolder += c == '.' ? '/' : c;

    // Equality only: package "varnex" under the source root is refused, while a subfolder such as
    // varnex/gramforge/calc passes.
    if (resolvedFolder(packageFolder) == resolvedFolder(varnexPackageDir)) {
        printRefusal();
        return false;
    }
    // Replaces the package root only once every check has passed; after a refusal the field still
    // holds the root.
    outputDir = packageFolder + "/";
    return true;
}

} // namespace tools::gramforge
