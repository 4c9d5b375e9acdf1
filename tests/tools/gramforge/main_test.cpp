// gramforge run as a user runs it: whole outputs, exit codes and the files it leaves.
#include "support/calcgrammar.h"
#include "support/cgtwriter.h"
#include "support/programrun.h"
#include "support/tempfile.h"

#include "kellorn/util/unicode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::writeFile;

// The text stops without a line break, so each case that uses it adds "\r\n\r\n" itself. Outputs
// are compared byte for byte, so "\r\n" and "\n" can't be swapped here or in the texts below.
const std::string banner = "Varnex GramForge v0.3\r\n"
                           "\r\n"
                           "Generates static Varnex language interface.";
// Ends with an empty line of its own; the cases still put one more "\r\n" between it and the
// switch list.
const std::string sampleUsage = "Sample Usage:\r\n"
                                "  gramforge langs/lang.cgt\r\n"
                                "      Creates \"varnex/gramforge/lang/*.h\", each\r\n"
                                "      containing \"module varnex.gramforge.lang.*;\"\r\n"
                                "\r\n"
                                "  gramforge langs/lang.cgt /dir:foo/src /pack:myapp.mylang\r\n"
                                "      Creates \"foo/src/myapp/mylang/*.h\", each\r\n"
                                "      containing \"module myapp.mylang.*;\"\r\n"
                                "\r\n";
// The switch lists break their lines with a bare "\n", unlike the banner and the sample usage, and
// the expected output has to keep that mixture.
const std::string usage =
    "Switches:\n"
    "(Prefixes can be '/', '-' or '--')\n"
    "('[]' means multiple switches are accepted)\n"
    "  /help        Displays a help summary and exits\n"
    "  /detail      Displays a detailed help message and exits\n"
    "  <text>       (Required) CGT language file to use\n"
    "  /pack:<text> Name of output package (default: varnex.gramforge.{cgt})\n"
    "  /dir:<text>  Directory of package root (default: current directory)\n";
// The line of two spaces before the "[]" paragraph is part of the expected output and must not be
// trimmed.
const std::string detailedUsage = "Switches: (prefixes can be '/', '-' or '--')\n"
                                  "\n"
                                  "/help (flag), Optional, Basic, Default: false\n"
                                  "Displays a help summary and exits\n"
                                  "\n"
                                  "/detail (flag), Optional, Basic, Default: false\n"
                                  "Displays a detailed help message and exits\n"
                                  "\n"
                                  "(text), Required, Nameless, Basic\n"
                                  "CGT language file to use\n"
                                  "\n"
                                  "/pack (text), Optional, Basic, Default: \"\"\n"
                                  "Name of output package (default: varnex.gramforge.{cgt})\n"
                                  "\n"
                                  "/dir (text), Optional, Basic, Default: \"\"\n"
                                  "Directory of package root (default: current directory)\n"
                                  "\n"
                                  "Switch types:\n"
                                  "  flag (default):\n"
                                  "    Set s to true: /s /s+ /s:true\n"
                                  "    Set s to false: /s- /s:false\n"
                                  "    Default value: false (unless otherwise noted)\n"
                                  "\n"
                                  "  text:\n"
                                  "    Set s to \"Hello\": /s:Hello\n"
                                  "    Default value: \"\" (unless otherwise noted)\n"
                                  "    Case-sensitive unless otherwise noted.\n"
                                  "\n"
                                  "  num:\n"
                                  "    Set s to 3: /s:3\n"
                                  "    Default value: 0 (unless otherwise noted)\n"
                                  "  \n"
                                  "  If \"[]\" appears at the end of the type,\n"
                                  "  this means multiple values are accepted.\n"
                                  "  Example:\n"
                                  "    /s:<text[]>: /s:file1 /s:file2 /s:anotherfile\n";

// Asking for help ends with the same exit code 1 as a wrong command line, so a script can't tell
// the two apart by the code.
TEST(Gramforge, UsageHelpAndDetail) {
    struct Case {
        std::vector<std::string> args;
        std::string output;
    };
    // "/pack" without a colon and value is refused even though a table is given. Both error cases
    // show the message between the banner and the sample usage, and the message ends in "\n"
    // before the "\r\n" that follows it.
    const std::vector<Case> cases = {
        {{},
         banner + "\r\n\r\nMissing switch: <text> (CGT language file to use)\n\r\n" + sampleUsage +
             "\r\n" + usage},
        {{"lang/calc.cgt", "/pack"},
         banner + "\r\n\r\nInvalid value: \"/pack\"\n\r\n" + sampleUsage + "\r\n" + usage},
        {{"/help"}, banner + "\r\n\r\n" + sampleUsage + "\r\n" + usage},
        {{"/detail"}, banner + "\r\n\r\n" + sampleUsage + "\r\n" + detailedUsage},
    };
    for (const Case& c : cases) {
        const auto run = testsupport::runProgram("gramforge", c.args);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.exitCode, 1);
    }
}

// Install writes one template for each of these names. The order in which the program handles them
// is not taken from here but shows in the files that FailuresStopTheRun finds after each failure.
const std::vector<std::string> moduleNames = {"all", "lang", "lexer", "parser", "token"};
// Starts with the three bytes of the UTF-8 byte order mark. A hex escape runs on over every hex
// digit after it, so the "/" that follows also ends the last one.
const std::string generatedHead = "\xEF\xBB\xBF/// This module was generated by the 'gramforge' "
                                  "tool from\n/// Varnex v0.3: \n\n";

/// The program copied into a folder of its own beside test templates: bin/gramforge reads
/// bin/../src/varnex/, and everything is written below out/.
class Install {
public:
    // The folders come first because copy_file does not create a missing parent. out/ is made even
    // for tests that expect no output, since written() iterates over it and the iterator throws on
    // a folder that does not exist.
    Install() : root("gramforge-install") {
        fs::create_directories(root.path() + "/bin");
        fs::create_directories(templateDir());
        fs::create_directories(root.path() + "/out");
        fs::copy_file(KELLORN_GRAMFORGE, program());
        for (const std::string& name : moduleNames)
            writeTemplate(name, "// " + name + " of /*+P:PACKAGE+*/\n");
    }

    std::string program() const { return root.path() + "/bin/gramforge"; }
    // The same folder as templateDir(), but spelled with the detour through bin/ and a closing
    // slash, as the program prints it in its messages. Use it for expected messages and
    // templateDir() for file access.
    std::string templatesAsFound() const { return root.path() + "/bin/../src/varnex/"; }
    std::string templateDir() const { return root.path() + "/src/varnex"; }
    std::string out() const { return root.path() + "/out"; }
    // Also used to replace a template that the constructor wrote. It is const because only files
    // on disk change, so tests can hold a const Install.
    void writeTemplate(const std::string& name, std::string_view bytes) const {
        writeFile(templateDir() + "/" + name + ".h", bytes);
    }
    // Runs the copy in bin/, not the built program, so that the templates read are the ones this
    // test wrote.
    testsupport::ProgramRun run(const std::vector<std::string>& args) const {
        return testsupport::runProgramFile(program(), args);
    }
    /// The files below out/, each with its path relative to out/.
    std::vector<std::string> written() const {
        // Folders are left out, so a package folder that exists but is empty still counts as
        // nothing written.
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(out()))
            if (entry.is_regular_file())
                files.push_back(fs::relative(entry.path(), out()).string());
        // Directory iteration has no fixed order; sorting lets the callers compare with a plain
        // list.
        std::sort(files.begin(), files.end());
        return files;
    }

private:
    testsupport::TempFolder root;
};

// Every marker kind is expanded, a template without markers passes through, a UTF-16 template
// is read by its mark, and an existing output file is replaced.
TEST(Gramforge, WritesEveryModuleWithMarkAndHeader) {
    const Install install;
    // A REM region vanishes with the text between its markers, so "#if 0" goes and the output
    // begins with the line break after it. In the PACKAGE region, "varnex" gives way to
    // "my::calc".
    install.writeTemplate("all", "/*+S:REM+*/#if 0/*+E:REM+*/\n#include \"lang.h\"\n"
                                 "namespace /*+S:PACKAGE+*/varnex/*+E:PACKAGE+*/ {}\n");
    // An end marker without a start marker is ordinary text and comes out unchanged.
    install.writeTemplate("lang", "no markers at all /*+E:REM+*/\n");
    // The STORE region yields no text in its own place: its content " x;" becomes the body of
    // every case in the switch that replaces "old". It stands after the region that uses it, so
    // the program can't expand markers in one simple pass from front to back.
    install.writeTemplate("lexer", "/*+S:ACCEPT_TERM+*/old/*+E:ACCEPT_TERM+*/"
                                   "/*+S:ACCEPT_TERM:STORE+*/ x;/*+E:ACCEPT_TERM:STORE+*/\n");
    // LANG_IDENT appends the language's name, giving Parser_calc; STATIC_IDENT puts "static" in
    // front and capitalises the next letter, giving staticRuleTable.
    install.writeTemplate("parser", "class /*+S:TO:LANG_IDENT+*/Parser/*+E:TO:LANG_IDENT+*/ "
                                    "/*+S:TO:STATIC_IDENT+*/ruleTable/*+E:TO:STATIC_IDENT+*/\n");
    std::u16string token = u"\uFEFF/*+P:TOKEN_CLASSNAME_TOPNODE+*/ \u00e9\u4e2d\U0001F600\n";
    std::string tokenBytes;
    // Writes each unit low byte first, so the leading U+FEFF becomes FF FE, the mark of
    // little-endian UTF-16. U+1F600 is two units, D83D DE00, stored as 3D D8 00 DE, and must come
    // out as one four-byte UTF-8 character. The braced list appends exactly two bytes, so the zero
    // high byte of an ASCII character is kept.
    for (char16_t unit : token)
        tokenBytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    install.writeTemplate("token", tokenBytes);
    // The program does not create the package's folder; without this line the run would end as the
    // first one in FailuresStopTheRun does.
    fs::create_directories(install.out() + "/my/calc");
    // Much longer than the new all.h, so any tail left from the old file would show in the
    // comparison.
    writeFile(install.out() + "/my/calc/all.h", std::string(5000, 'x'));

    const auto run = install.run({"lang/calc.cgt", "/dir:" + install.out(), "/pack:my.calc"});
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.exitCode, 0);
    // Cases run from 0 to 9 although the calc grammar has 14 symbols; an id of 10 to 13 would
    // reach the default branch and throw.
    const std::string lexerSwitch =
        "switch(symbol->id)\n\t\t\t\t{\n" +
        std::string("\t\t\t\tcase 0: x;\tbreak;\n\n\t\t\t\tcase 1: x;\tbreak;\n\n"
                    "\t\t\t\tcase 2: x;\tbreak;\n\n\t\t\t\tcase 3: x;\tbreak;\n\n"
                    "\t\t\t\tcase 4: x;\tbreak;\n\n\t\t\t\tcase 5: x;\tbreak;\n\n"
                    "\t\t\t\tcase 6: x;\tbreak;\n\n\t\t\t\tcase 7: x;\tbreak;\n\n"
                    "\t\t\t\tcase 8: x;\tbreak;\n\n\t\t\t\tcase 9: x;\tbreak;\n\n") +
        "\t\t\t\tdefault:\n\t\t\t\t\tthrow ::varnex::InternalException(::kellorn::util::sformat("
        "\"Accepting unexpected symbol #{}\", symbol->id));\n\t\t\t\t}\n";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"all", "\n#include \"lang.h\"\nnamespace my::calc {}\n"},
        {"lang", "no markers at all /*+E:REM+*/\n"},
        {"lexer", lexerSwitch},
        {"parser", "class Parser_calc staticRuleTable\n"},
        {"token", "Token_calc<SymbolType::NonTerminal, \"<Add Exp>\"> \xC3\xA9\xE4\xB8\xAD"
                  "\xF0\x9F\x98\x80\n"},
    };
    // Every output begins with the UTF-8 mark, including token.h, whose template was UTF-16.
    for (const auto& [name, text] : expected)
        EXPECT_EQ(readFile(install.out() + "/my/calc/" + name + ".h"), generatedHead + text)
            << name;
    EXPECT_EQ(install.written(),
              (std::vector<std::string>{"my/calc/all.h", "my/calc/lang.h", "my/calc/lexer.h",
                                        "my/calc/parser.h", "my/calc/token.h"}));
}

// Each failure ends the run with its message and exit code 1; the modules finished before it
// stay, and none is begun after it.
TEST(Gramforge, FailuresStopTheRun) {
    // The steps below share this one folder and build on each other: files from an earlier step
    // stay and are counted by the next check of written(), so the order of the steps matters.
    const Install install;
    const std::string grammar = "lang/calc.cgt";
    const std::string pack = "/pack:my.calc";
    const std::string dir = "/dir:" + install.out();
    // The closing slash belongs here because the messages print the folder with it.
    const std::string folder = install.out() + "/my/calc/";

    fs::create_directories(install.out() + "/my");
    auto run = install.run({grammar, dir, pack});
    EXPECT_EQ(run.output, "kellorn::util::Exception: '" + folder + "' does not exist.\n");
    EXPECT_EQ(run.exitCode, 1);

    writeFile(install.out() + "/my/calc", "a file");
    run = install.run({grammar, dir, pack});
    EXPECT_EQ(run.output, "kellorn::util::Exception: '" + folder + "' is not a directory.\n");
    EXPECT_EQ(run.exitCode, 1);
    // The file has to go before the real folder can be created in its place, and written() would
    // list it.
    fs::remove(install.out() + "/my/calc");
    EXPECT_EQ(install.written(), std::vector<std::string>{});

    // A bad index in the grammar stops the run before the first module.
    fs::create_directories(folder);
    testsupport::Grammar broken = testsupport::calcGrammar();
    // The table has 14 symbols, so 13 is the last valid index.
    broken.rules[3].subSymbolIndicies[1] = 99;
    const testsupport::TempFile brokenFile("broken.cgt", testsupport::writeCgt(broken));
    run = install.run({fs::relative(brokenFile.path()).string(), dir, pack});
    EXPECT_EQ(run.output, "kellorn::util::Exception: The body symbol #99 of rule #3 lies outside "
                          "the symbol table (length 14)\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(install.written(), std::vector<std::string>{});

    // Two faults are set up at once. Only the missing lexer template is reported, which shows that
    // lexer comes before parser and that templates are not all checked in advance.
    install.writeTemplate("parser", "/*+S:REM+*/ never closed");
    fs::remove(install.templateDir() + "/lexer.h");
    run = install.run({grammar, dir, pack});
    EXPECT_EQ(run.output, "kellorn::util::IOException: Cannot read file '" +
                              install.templatesAsFound() + "lexer.h'\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(install.written(), (std::vector<std::string>{"my/calc/all.h", "my/calc/lang.h"}));

    // An empty template is valid and gives a lexer.h, so this run gets as far as the unclosed
    // region in parser.
    install.writeTemplate("lexer", "");
    run = install.run({grammar, dir, pack});
    EXPECT_EQ(run.output, "kellorn::util::Exception: Found '/*+S:REM+*/' with no matching "
                          "'/*+E:REM+*/'\n");
    EXPECT_EQ(run.exitCode, 1);
    // No parser.h appears, not even an empty one: the marker error comes before the output file is
    // made.
    EXPECT_EQ(install.written(),
              (std::vector<std::string>{"my/calc/all.h", "my/calc/lang.h", "my/calc/lexer.h"}));
}

// Tables that load but that no static language can mirror stop the run with a message that
// names the symbol or rule, before the first module.
TEST(Gramforge, RefusesTablesItCannotGenerate) {
    const Install install;
    // With the folder in place, a refusal can only come from the table.
    fs::create_directories(install.out() + "/my/calc");
    // TableCounts declares a second symbol that no record fills.
    const std::string unfilled =
        testsupport::CgtBytes()
            .header()
            .record(testsupport::parametersRecord("T", "1", "", "", false, 0))
            .record(testsupport::tableCountsRecord(2, 0, 0, 0, 0))
            .record(testsupport::symbolRecord(0, "EOF", 3))
            .record(testsupport::initialStatesRecord(0, 0))
            .bytes();
    testsupport::Grammar twins = testsupport::calcGrammar();
    // Symbol #6 is already "*" and both are terminals. A generated token class is chosen by name
    // and type together, so these two could not be told apart; equal names with different types
    // are allowed.
    twins.symbols[7].name = "*";
    testsupport::Grammar terminalHead = testsupport::calcGrammar();
    // Symbol #8 is the terminal "+", while the head of a rule has to be a nonterminal.
    terminalHead.rules[4].symbolIndex = 8;
    struct Case {
        std::string table;
        std::string message;
    };
    const std::vector<Case> cases = {
        {unfilled, "The symbol #1 is counted in TableCounts but no Symbols record fills it"},
        {testsupport::writeCgt(twins),
         "The symbols #6 and #7 share the name '*' and the type Terminal"},
        {testsupport::writeCgt(terminalHead),
         "The head symbol #8 '+' of rule #4 is of type Terminal, not NonTerminal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const testsupport::TempFile table("table.cgt", c.table);
        const auto run = install.run({table.path(), "/dir:" + install.out(), "/pack:my.calc"});
        EXPECT_EQ(run.output, "kellorn::util::Exception: " + c.message + "\n");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(install.written(), std::vector<std::string>{});
    }
}

// A package that is no C++ name, or whose headers could not compile, is refused before the
// grammar is read: nothing is written, even where the package's folder exists.
TEST(Gramforge, RefusesAPackageThatIsNoCppName) {
    const testsupport::TempFolder tables("gramforge-tables");
    // The content is the good calc table; only the file name is at fault, because the default
    // package takes its last component from it.
    fs::copy_file(testsupport::calcCgtPath(), tables.path() + "/C-ANSI.cgt");
    const auto refusal = [](const std::string& package, const std::string& problem) {
        return "Error: Package \"" + package + "\" is not a C++ namespace name.\r\n" + problem +
               "\r\nPlease give a package of C++ names with /pack, such as /pack:myapp.mylang.\r\n";
    };
    struct Case {
        std::string package; ///< given with /pack, or made from the table's name when empty
        std::string folder;
        std::string output;
    };
    // One case for each reason to refuse a name: its characters, then a macro of the library, of
    // the compiler or of the engine, then a type. The bad component stands first in some packages
    // and last in others, so checking one position would not be enough.
    const std::vector<Case> cases = {
        {"", "varnex/gramforge/C-ANSI",
         refusal("varnex.gramforge.C-ANSI",
                 "Its component \"C-ANSI\" is not an identifier (ASCII letters, digits and "
                 "\"_\", no digit first).")},
        {"p.EOF", "p/EOF",
         refusal("p.EOF", "Its component \"EOF\" is a macro of the standard library.")},
        {"linux.calc", "linux/calc",
         refusal("linux.calc", "Its component \"linux\" is a macro that the compiler defines.")},
        {"VarnexGramForge.calc", "VarnexGramForge/calc",
         refusal("VarnexGramForge.calc",
                 "Its component \"VarnexGramForge\" is a macro of the engine's headers.")},
        {"p.size_t", "p/size_t",
         refusal("p.size_t", "Its component \"size_t\" is a type that the generated headers use.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Made anew for each case, so that no folder of an earlier package is left over.
        const Install install;
        fs::create_directories(install.out() + "/" + c.folder);
        std::vector<std::string> args = {tables.path() + "/C-ANSI.cgt", "/dir:" + install.out()};
        if (!c.package.empty())
            args.push_back("/pack:" + c.package);
        const auto run = install.run(args);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(install.written(), std::vector<std::string>{});
    }
}

// The templates' own folder is refused before anything is read or written.
TEST(Gramforge, RefusesToWriteOverTheTemplates) {
    const Install install;
    // "out/../src" plus the package folder "varnex" is the template folder under another spelling
    // than the program's own "bin/../src/varnex/", so comparing the two paths as plain text would
    // miss it.
    const auto run =
        install.run({"lang/calc.cgt", "/dir:" + install.out() + "/../src", "/pack:varnex"});
    EXPECT_EQ(run.output, "Error: Output directory is the same as Varnex's package source.\r\n"
                          "This is disallowed in order to prevent overwriting Varnex's source.\r\n"
                          "Please set a different output directory.\r\n");
    EXPECT_EQ(run.exitCode, 1);
    // The expected text repeats what Install's constructor writes; change both together.
    for (const std::string& name : moduleNames)
        EXPECT_EQ(readFile(install.templateDir() + "/" + name + ".h"),
                  "// " + name + " of /*+P:PACKAGE+*/\n");
}

} // namespace
