// The generator's command line, parsed in-process: what it derives and when it refuses.
#include "tools/gramforge/cmd.h"

#include "support/tempfile.h"

#include "kellorn/util/writer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tools::gramforge::CmdArgs;

// Parses with the program's name in front, keeping what it prints.
struct Parsed {
    std::string output;
    std::unique_ptr<CmdArgs> args;
};

Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "gramforge");
    Parsed parsed;
    // The writer is shared by the whole process and gets the address of a local string here, so
    // the redirection has to end before parsed is handed back.
    kellorn::util::out().redirectTo(&parsed.output);
    parsed.args = std::make_unique<CmdArgs>(args);
    kellorn::util::out().redirectTo(nullptr);
    return parsed;
}

TEST(CmdArgs, DerivesPackageLanguageNameAndFolder) {
    const std::string cwd = fs::current_path().string();
    struct Case {
        std::vector<std::string> args;
        std::string package, language, folder, fileOnly;
    };
    // Without /pack the package is "varnex.gramforge." plus the file name less its last extension,
    // so "my.calc.cgt" gives the folders my/calc and the language calc. Without /dir the folder
    // starts at the working directory, while a given relative one stays relative. A trailing dot
    // in the package is dropped, and "/dir:/" must not lead to a doubled slash. Switches may stand
    // before or after the grammar and begin with "/", "-" or "--".
    const std::vector<Case> cases = {
        {{"langs/calc.cgt"},
         "varnex.gramforge.calc",
         "calc",
         cwd + "/varnex/gramforge/calc/",
         "calc.cgt"},
        {{"langs/calc.cgt", "/dir:foo/src", "/pack:myapp.mylang"},
         "myapp.mylang",
         "mylang",
         "foo/src/myapp/mylang/",
         "calc.cgt"},
        {{"calc.cgt", "-dir:foo/", "--pack:calc2"}, "calc2", "calc2", "foo/calc2/", "calc.cgt"},
        {{"x/my.calc.cgt", "/dir:out"},
         "varnex.gramforge.my.calc",
         "calc",
         "out/varnex/gramforge/my/calc/",
         "my.calc.cgt"},
        {{"a.cgt", "/dir:out", "/pack:a.b."}, "a.b", "b", "out/a/b/", "a.cgt"},
        {{"noext", "/dir:out"},
         "varnex.gramforge.noext",
         "noext",
         "out/varnex/gramforge/noext/",
         "noext"},
        {{"/dir:/", "/pack:a.b.lang", "x.cgt"}, "a.b.lang", "lang", "/a/b/lang/", "x.cgt"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(c.args);
        SCOPED_TRACE(c.args.front());
        EXPECT_FALSE(parsed.args->shouldExit());
        EXPECT_EQ(parsed.output, "");
        EXPECT_EQ(parsed.args->outputPackage, c.package);
        EXPECT_EQ(parsed.args->shortPackage, c.language);
        EXPECT_EQ(parsed.args->outputDir, c.folder);
        EXPECT_EQ(parsed.args->cgtFileOnly, c.fileOnly);
    }
}

// An argument that begins with "/" and names no declared switch is the table file when it goes
// on into a folder or names an existing file; a bare undeclared name stays an unknown switch.
TEST(CmdArgs, AbsolutePathsAreTheTableFile) {
    const std::string missingTable = "Missing switch: <text> (CGT language file to use)\n";
    struct Case {
        std::vector<std::string> args;
        std::string cgtFile;
        std::string errors;
    };
    const std::vector<Case> cases = {
        {{"/my-tables/calc.cgt"}, "/my-tables/calc.cgt", ""},
        {{"/a:b/c.cgt"}, "/a:b/c.cgt", ""},
        {{"/x+y/z.cgt"}, "/x+y/z.cgt", ""},
        {{"/work/langs/calc.cgt"}, "/work/langs/calc.cgt", ""},
        {{"/foo:a/b.cgt", "/dir:/out-x/y"}, "/foo:a/b.cgt", ""},
        {{"/calc"}, "", "Unknown switch: \"/calc\"\n" + missingTable},
        {{"/foo"}, "", "Unknown switch: \"/foo\"\n" + missingTable},
        {{"/foo:bar", "x.cgt"}, "x.cgt", "Unknown switch: \"/foo:bar\"\n"},
        // A declared name keeps its switch, even when a folder follows.
        {{"/help-me/calc.cgt"}, "", "Invalid value: \"/help-me/calc.cgt\"\n" + missingTable},
        // A first folder that begins where a switch's name ends: the empty name before it is
        // the nameless argument's, which no one types as a switch.
        {{"/-lead/calc.cgt"}, "/-lead/calc.cgt", ""},
        {{"/+lead/calc.cgt"}, "/+lead/calc.cgt", ""},
        {{"/:lead/calc.cgt"}, "/:lead/calc.cgt", ""},
        {{"/-/calc.cgt"}, "/-/calc.cgt", ""},
        // Without a further folder they keep their switch forms.
        {{"/:calc.cgt"}, "calc.cgt", ""},
        {{"/-"}, "", "Invalid value: \"/-\"\n"},
        {{"/+"}, "", "Invalid value: \"/+\"\n"},
        {{"/-lead"}, "", "Invalid value: \"/-lead\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const Parsed parsed = parse(c.args);
        EXPECT_EQ(parsed.args->shouldExit(), !c.errors.empty());
        EXPECT_EQ(parsed.args->cmd->errorMsg(), c.errors);
        EXPECT_EQ(parsed.args->cgtFile, c.cgtFile);
    }

    // A file in the root folder, named like a switch nobody declared.
    const std::string rootFile = "/gramforge_probe_" + std::to_string(::getpid());
    EXPECT_EQ(parse({rootFile}).args->cmd->errorMsg(),
              "Unknown switch: \"" + rootFile + "\"\n" + missingTable);
    if (!std::ofstream(rootFile).put('x'))
        GTEST_SKIP() << "the root folder is not writable";
    const Parsed existing = parse({rootFile});
    fs::remove(rootFile);
    EXPECT_FALSE(existing.args->shouldExit());
    EXPECT_EQ(existing.args->cgtFile, rootFile);
}

// Every component of the package becomes a namespace and the last one a part of the class
// names, so a package that is no C++ name is refused, whether given or made from the file name.
TEST(CmdArgs, RefusesPackagesThatAreNoCppNames) {
    const auto refusal = [](const std::string& package, const std::string& problem) {
        return "Error: Package \"" + package + "\" is not a C++ namespace name.\r\n" + problem +
               "\r\nPlease give a package of C++ names with /pack, such as /pack:myapp.mylang.\r\n";
    };
    const auto notIdentifier = [](const std::string& component) {
        return "Its component \"" + component +
               "\" is not an identifier (ASCII letters, digits and \"_\", no digit first).";
    };
    const auto keyword = [](const std::string& component) {
        return "Its component \"" + component + "\" is a C++ keyword.";
    };
    const auto reserved = [](const std::string& component) {
        return "Its component \"" + component +
               "\" is reserved to the implementation (it begins with \"_\" or holds \"__\").";
    };
    const auto usedNamespace = [](const std::string& component) {
        return "Its component \"" + component + "\" is a namespace that the generated headers use.";
    };
    const auto macro = [](const std::string& component, const std::string& origin) {
        return "Its component \"" + component + "\" is a macro " + origin + ".";
    };
    const std::string library = "of the standard library";
    const std::string compiler = "that the compiler defines";
    const std::string engine = "of the engine's headers";
    const auto usedType = [](const std::string& component) {
        return "Its component \"" + component + "\" is a type that the generated headers use.";
    };
    const std::string empty = "It has an empty component.";
    struct Case {
        std::vector<std::string> args;
        std::string output; ///< empty when the package is taken
    };
    const std::vector<Case> cases = {
        {{"langs/C-ANSI.cgt"}, refusal("varnex.gramforge.C-ANSI", notIdentifier("C-ANSI"))},
        {{"x.cgt", "/pack:a.b-c"}, refusal("a.b-c", notIdentifier("b-c"))},
        {{"x.cgt", "/pack:1x"}, refusal("1x", notIdentifier("1x"))},
        {{"x.cgt", "/pack:a.b\xC3\xA4"}, refusal("a.b\xC3\xA4", notIdentifier("b\xC3\xA4"))},
        {{"x.cgt", "/pack:class.x"}, refusal("class.x", keyword("class"))},
        {{"x.cgt", "/pack:x.int"}, refusal("x.int", keyword("int"))},
        {{"x.cgt", "/pack:new"}, refusal("new", keyword("new"))},
        {{"x.cgt", "/pack:a.bitor"}, refusal("a.bitor", keyword("bitor"))},
        {{"and.cgt"}, refusal("varnex.gramforge.and", keyword("and"))},
        {{"x.cgt", "/pack:a.co_await"}, refusal("a.co_await", keyword("co_await"))},
        {{"x.cgt", "/pack:a..b"}, refusal("a..b", empty)},
        {{"x.cgt", "/pack:.a"}, refusal(".a", empty)},
        {{"x.cgt", "/pack:."}, refusal("", empty)},
        {{"x.cgt", "/pack:a._b"}, refusal("a._b", reserved("_b"))},
        {{"x.cgt", "/pack:a.b__c"}, refusal("a.b__c", reserved("b__c"))},
        {{"x.cgt", "/pack:a.std"}, refusal("a.std", usedNamespace("std"))},
        {{"x.cgt", "/pack:kellorn.x"}, refusal("kellorn.x", usedNamespace("kellorn"))},
        // The preprocessor would replace these wherever the package stands.
        {{"x.cgt", "/pack:p.EOF"}, refusal("p.EOF", macro("EOF", library))},
        {{"x.cgt", "/pack:NULL.x"}, refusal("NULL.x", macro("NULL", library))},
        {{"x.cgt", "/pack:p.errno.x"}, refusal("p.errno.x", macro("errno", library))},
        {{"x.cgt", "/pack:p.BUFSIZ"}, refusal("p.BUFSIZ", macro("BUFSIZ", library))},
        {{"x.cgt", "/pack:p.EXIT_SUCCESS"},
         refusal("p.EXIT_SUCCESS", macro("EXIT_SUCCESS", library))},
        {{"x.cgt", "/pack:p.SIZE_MAX"}, refusal("p.SIZE_MAX", macro("SIZE_MAX", library))},
        {{"x.cgt", "/pack:p.INT32_MAX"}, refusal("p.INT32_MAX", macro("INT32_MAX", library))},
        {{"x.cgt", "/pack:p.CHAR_BIT"}, refusal("p.CHAR_BIT", macro("CHAR_BIT", library))},
        {{"x.cgt", "/pack:p.EINVAL"}, refusal("p.EINVAL", macro("EINVAL", library))},
        {{"x.cgt", "/pack:p.SYS_read"}, refusal("p.SYS_read", macro("SYS_read", library))},
        {{"linux.cgt"}, refusal("varnex.gramforge.linux", macro("linux", compiler))},
        {{"x.cgt", "/pack:p.unix"}, refusal("p.unix", macro("unix", compiler))},
        {{"x.cgt", "/pack:p.VarnexGramForge"},
         refusal("p.VarnexGramForge", macro("VarnexGramForge", engine))},
        {{"x.cgt", "/pack:VarnexGramForge.calc"},
         refusal("VarnexGramForge.calc", macro("VarnexGramForge", engine))},
        {{"x.cgt", "/pack:p.VARNEX_LEXER_H"},
         refusal("p.VARNEX_LEXER_H", macro("VARNEX_LEXER_H", engine))},
        // Inside the package these would be found in place of the global types.
        {{"x.cgt", "/pack:p.int32_t"}, refusal("p.int32_t", usedType("int32_t"))},
        {{"x.cgt", "/pack:p.size_t.x"}, refusal("p.size_t.x", usedType("size_t"))},
        {{"x.cgt", "/pack:uint64_t.x"}, refusal("uint64_t.x", usedType("uint64_t"))},
        {{"x.cgt", "/pack:A_b.c9"}, ""},
        {{"x.cgt", "/pack:x_.y."}, ""},
        {{"x.cgt", "/pack:import.module.final"}, ""},
        // The headers name the engine's namespace from the global one.
        {{"x.cgt", "/pack:a.varnex.calc"}, ""},
        // A macro that expands to its own name leaves the package as it is.
        {{"x.cgt", "/pack:a.stdin"}, ""},
        // A first component named like a global function: the compiler names the clash.
        {{"x.cgt", "/pack:time.calc"}, ""},
        {{"x.cgt", "/pack:main.calc"}, ""},
        {{"my_calc2.cgt"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::vector<std::string> args = c.args;
        args.push_back("/dir:out");
        const Parsed parsed = parse(args);
        EXPECT_EQ(parsed.args->shouldExit(), !c.output.empty());
        EXPECT_EQ(parsed.output, c.output);
    }
}

TEST(CmdArgs, DetailWinsOverHelpAndBothEndTheProgram) {
    // The output of "/detail" alone is the reference: /help standing first and a grammar file
    // behind must not change it. The last check shows that the two texts differ, without which the
    // equality would prove nothing.
    const Parsed detail = parse({"/detail"});
    const Parsed both = parse({"/help", "/detail", "x.cgt"});
    const Parsed help = parse({"/help"});
    EXPECT_TRUE(detail.args->shouldExit());
    EXPECT_TRUE(both.args->shouldExit());
    EXPECT_TRUE(help.args->shouldExit());
    EXPECT_EQ(both.output, detail.output);
    EXPECT_NE(help.output, detail.output);
}

// Every spelling of the template folder is refused, so that the engine's own headers are never
// overwritten; a folder beside it or below it is not.
TEST(CmdArgs, RefusesTheTemplateFolderHoweverSpelled) {
    const testsupport::TempFolder root("gramforge-refusal");
    fs::create_directories(root.path() + "/src/varnex");
    fs::create_symlink(root.path() + "/src", root.path() + "/link");
    // A global that other tests in this process share, so it is put back at the end.
    const std::string savedTemplates = tools::gramforge::varnexPackageDir;
    // No bin folder is created under root, so the refusal has to recognise a template path that
    // passes through a missing component.
    tools::gramforge::varnexPackageDir = root.path() + "/bin/../src/varnex/";
    const std::string refusal =
        "Error: Output directory is the same as Varnex's package source.\r\n"
        "This is disallowed in order to prevent overwriting Varnex's source.\r\n"
        "Please set a different output directory.\r\n";
    struct Case {
        std::string dir, pack;
        bool refused;
    };
    // The package's components are appended to the folder before comparing, so root with
    // "src.varnex" meets the same folder as root/src with "varnex". The accepted cases lie below
    // it, differ in letter case, or merely share its beginning, as "varnex2" does, which a plain
    // prefix comparison would refuse.
    const std::vector<Case> cases = {
        {root.path() + "/src", "varnex", true},       {root.path() + "/src/", "varnex.", true},
        {root.path() + "//src/./", "varnex", true},   {root.path() + "/bin/../src", "varnex", true},
        {root.path() + "/link", "varnex", true},      {root.path(), "src.varnex", true},
        {root.path() + "/src", "varnex.calc", false}, {root.path() + "/src", "Varnex", false},
        {root.path() + "/src", "varnex2", false},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse({"calc.cgt", "/dir:" + c.dir, "/pack:" + c.pack});
        SCOPED_TRACE(c.dir + " " + c.pack);
        EXPECT_EQ(parsed.args->shouldExit(), c.refused);
        EXPECT_EQ(parsed.output, c.refused ? refusal : "");
    }
    tools::gramforge::varnexPackageDir = savedTemplates;
}

} // namespace
