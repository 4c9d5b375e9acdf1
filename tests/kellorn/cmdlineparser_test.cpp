#include "kellorn/cmdlineparser.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"

#include <gtest/gtest.h>

#include <map>

namespace kellorn {
namespace {

using util::sformat;

// The box refers to `variable` and does not copy it, so parsing writes straight into the caller's
// variable. That variable has to live as long as the parser uses it.
template <typename T> std::shared_ptr<Arg> arg(T& variable, std::string name, std::string desc) {
    return std::make_shared<Arg>(std::make_shared<RefBox<T>>(variable), std::move(name),
                                 std::move(desc));
}

/// The generator's command line: two flags, the table file and two texts.
struct GeneratorSwitches {
    bool help = false;
    bool detailhelp = false;
    std::string cgtFile;
    std::string outputPackage;
    std::string outputDir;
    CmdLineParser parser;

    // The order of these calls is the order of the lines in both usage texts.
    GeneratorSwitches() {
        parser.addArg(arg(help, "help", "Displays a help summary and exits"), ArgFlag::Optional);
        parser.addArg(arg(detailhelp, "detail", "Displays a detailed help message and exits"),
                      ArgFlag::Optional);
        // An empty name makes this the nameless argument: it takes the value given without a
        // prefix, and the usage shows it as <text>.
        parser.addArg(arg(cgtFile, "", "CGT language file to use"), ArgFlag::Required);
        parser.addArg(
            arg(outputPackage, "pack", "Name of output package (default: varnex.gramforge.{cgt})"),
            ArgFlag::Optional);
        parser.addArg(
            arg(outputDir, "dir", "Directory of package root (default: current directory)"),
            ArgFlag::Optional);
    }
};

// Closes each detailed usage text, whatever switches the parser has, so the tests share it.
const std::string switchTypes = "Switch types:\n"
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

TEST(CmdLineParser, GeneratorUsageTexts) {
    GeneratorSwitches gen;
    ASSERT_TRUE(gen.parser.parse({"gramforge", "langs/calc.cgt"}));
    // The number is the width of the switch column after the indent: "/help" is filled up with 8
    // blanks to 13, and "/pack:<text>" with one. Defaults of false and "" are left out here.
    EXPECT_EQ(gen.parser.getUsage(13),
              "Switches:\n"
              "(Prefixes can be '/', '-' or '--')\n"
              "('[]' means multiple switches are accepted)\n"
              "  /help        Displays a help summary and exits\n"
              "  /detail      Displays a detailed help message and exits\n"
              "  <text>       (Required) CGT language file to use\n"
              "  /pack:<text> Name of output package (default: varnex.gramforge.{cgt})\n"
              "  /dir:<text>  Directory of package root (default: current directory)\n");
    // Unlike the short form, this one also prints defaults of false and "", but none for the
    // required argument.
    EXPECT_EQ(gen.parser.getDetailedUsage(),
              "Switches: (prefixes can be '/', '-' or '--')\n"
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
              "\n" +
                  switchTypes);
}

TEST(CmdLineParser, MissingRequiredNamelessArgument) {
    GeneratorSwitches gen;
    EXPECT_FALSE(gen.parser.parse({"gramforge"}));
    EXPECT_FALSE(gen.parser.success());
    // A nameless argument has no name to report, so its type and description identify it.
    EXPECT_EQ(gen.parser.errorMsg(), "Missing switch: <text> (CGT language file to use)\n");
}

TEST(CmdLineParser, FillsNamelessArgumentAndSwitches) {
    GeneratorSwitches gen;
    // Slash and dash can be mixed on one command line. The first ':' ends the name, so
    // "-dir:C:/out" keeps the second one in its value.
    EXPECT_TRUE(gen.parser.parse({"gramforge", "langs/calc.cgt", "/pack:my.pkg", "-dir:C:/out"}));
    EXPECT_TRUE(gen.parser.success());
    EXPECT_EQ(gen.parser.errorMsg(), "");
    EXPECT_EQ(gen.cgtFile, "langs/calc.cgt");
    EXPECT_EQ(gen.outputPackage, "my.pkg");
    EXPECT_EQ(gen.outputDir, "C:/out");
}

/// One switch of each kind, for a table of command lines.
struct AllKinds {
    bool help = false;
    std::vector<bool> verbose;
    std::string file;
    std::string s;
    std::string mode;
    int32_t n = 0;
    std::vector<int32_t> ns;
    std::vector<std::string> files;
    CmdLineParser parser;

    AllKinds() {
        parser.addArg(arg(help, "help", "help"), ArgFlag::Optional);
        parser.addArg(arg(verbose, "v", "verbosity"), ArgFlag::Optional);
        parser.addArg(arg(file, "", "input"), ArgFlag::Optional);
        parser.addArg(arg(s, "s", "text"), ArgFlag::Optional);
        // Has neither Optional nor Required, yet the command lines below succeed without it, so a
        // switch must be given only if it is marked Required.
        parser.addArg(arg(mode, "mode", "mode"), ArgFlag::ToLower);
        parser.addArg(arg(n, "n", "number"), ArgFlag::Optional);
        parser.addArg(arg(ns, "ns", "numbers"), ArgFlag::Optional);
        parser.addArg(arg(files, "f", "files"), ArgFlag::Optional);
    }

    // Turns the variables into text, so that one table can hold expectations for flags, numbers,
    // texts and lists. The keys are the switch names, except "file", which stands for the nameless
    // argument.
    std::map<std::string, std::string> values() const {
        return {{"help", sformat("{}", help)},
                {"v", sformat("{}", verbose)},
                {"file", file},
                {"s", s},
                {"mode", mode},
                {"n", sformat("{}", n)},
                {"ns", sformat("{}", ns)},
                {"f", sformat("{}", files)}};
    }
};

struct ParseCase {
    std::vector<std::string> arguments;
    std::string errors; // empty: the parse succeeds
    // Fields that are not listed are not compared.
    std::map<std::string, std::string> expected;
};

// A list gathers its values in order, while a single variable keeps the last one. An error does
// not stop the parse: later arguments are still read, and the messages follow the order of the
// command line. Names are case-sensitive, so /Help is unknown.
TEST(CmdLineParser, ParsesEachKindOfSwitch) {
    // Numbers take the prefixes 0x, 0b and 0o, so 0x1F is 31 and 0o17 is 15. Of several signs the
    // last one counts: "+-+-12" is -12 and "-+12" is 12. Large values keep their low 32 bits:
    // 4294967297 is 2^32 + 1 and gives 1. A single blank after the colon is read as 0, but nothing
    // after the colon is an error. Flags accept only +, -, true and false, in lower case.
    const std::vector<ParseCase> cases = {
        {{"/help+"}, "", {{"help", "true"}}},
        {{"/help"}, "", {{"help", "true"}}},
        {{"--help:true"}, "", {{"help", "true"}}},
        {{"-help:+"}, "", {{"help", "true"}}},
        {{"/help", "/help-"}, "", {{"help", "false"}}},
        {{"/help", "/help:false"}, "", {{"help", "false"}}},
        {{"/help", "/help:-"}, "", {{"help", "false"}}},
        {{"/help:yes"}, "Invalid value: \"/help:yes\"\n", {{"help", "false"}}},
        {{"/help:TRUE"}, "Invalid value: \"/help:TRUE\"\n", {{"help", "false"}}},
        {{"/v", "/v-", "/v+"}, "", {{"v", "[true, false, true]"}}},
        {{"/n:0x1F"}, "", {{"n", "31"}}},
        {{"/n:0XfF"}, "", {{"n", "255"}}},
        {{"/n:0b101"}, "", {{"n", "5"}}},
        {{"/n:0o17"}, "", {{"n", "15"}}},
        {{"/n:-7"}, "", {{"n", "-7"}}},
        {{"/n:+-+-12"}, "", {{"n", "-12"}}},
        {{"/n:-+12"}, "", {{"n", "12"}}},
        {{"/n: 12 "}, "", {{"n", "12"}}},
        {{"/n: "}, "", {{"n", "0"}}},
        {{"/n:4294967297"}, "", {{"n", "1"}}},
        {{"/n:-99999999999"}, "", {{"n", "-1215752191"}}},
        {{"/n:99999999999999999999999"}, "", {{"n", "-159383553"}}},
        {{"/n:12a"}, "Invalid value: \"/n:12a\"\n", {{"n", "0"}}},
        {{"/n:0b102"}, "Invalid value: \"/n:0b102\"\n", {{"n", "0"}}},
        {{"/n:"}, "Invalid value: \"/n:\"\n", {{"n", "0"}}},
        {{"/n+"}, "Invalid value: \"/n+\"\n", {{"n", "0"}}},
        {{"/ns:1", "/ns:0x10"}, "", {{"ns", "[1, 16]"}}},
        {{"/mode:ABC"}, "", {{"mode", "abc"}}},
        {{"/mode:ÄÖÉ"}, "", {{"mode", "äöé"}}},
        // A value that cannot be lower-cased is refused; the arguments after it are read.
        {{"/mode:\xFF\xFE", "/s:next"},
         "Invalid value: \"/mode:\xFF\xFE\"\n",
         {{"mode", ""}, {"s", "next"}}},
        {{"/s:\xFF\xFE"}, "", {{"s", "\xFF\xFE"}}},
        {{"/s: a b  "}, "", {{"s", "a b"}}},
        {{"/s:"}, "Invalid value: \"/s:\"\n", {{"s", ""}}},
        {{"/s-x"}, "Invalid value: \"/s-x\"\n", {{"s", ""}}},
        {{"/s:one", "/s:two"}, "", {{"s", "two"}}},
        {{"/f:a", "/f:b"}, "", {{"f", "[a, b]"}}},
        {{"in.txt"}, "", {{"file", "in.txt"}}},
        {{"a"}, "", {{"file", "a"}}},
        {{"/Help"}, "Unknown switch: \"/Help\"\n", {{"help", "false"}}},
        {{"/x:1", "--y"}, "Unknown switch: \"/x:1\"\nUnknown switch: \"--y\"\n", {}},
        {{"/s", "/x", "/n:z"},
         "Invalid value: \"/s\"\nUnknown switch: \"/x\"\nInvalid value: \"/n:z\"\n",
         {}},
    };
    for (const ParseCase& c : cases) {
        // A new parser and new variables for each case, so nothing carries over from the one
        // before.
        AllKinds kinds;
        // The first entry is the program's own name, which the parser does not treat as an
        // argument.
        std::vector<std::string> arguments = {"prog"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const std::string label = sformat("{}", c.arguments);
        // The parse must succeed exactly when the case lists no errors.
        EXPECT_EQ(kinds.parser.parse(arguments), c.errors.empty()) << label;
        EXPECT_EQ(kinds.parser.errorMsg(), c.errors) << label;
        // Read after failed parses as well: a value that could not be converted leaves its
        // variable at the default.
        const auto values = kinds.values();
        for (const auto& [field, value] : c.expected)
            EXPECT_EQ(values.at(field), value) << label << " " << field;
    }
}

TEST(CmdLineParser, ListSwitchesAppendToTheirVariableInPlace) {
    std::vector<std::string> files;
    std::vector<int32_t> numbers;
    files.reserve(8);
    numbers.reserve(8);
    const std::string* const fileStorage = files.data();
    const int32_t* const numberStorage = numbers.data();
    CmdLineParser parser;
    parser.addArg(arg(files, "f", "files"), ArgFlag::Optional);
    parser.addArg(arg(numbers, "n", "numbers"), ArgFlag::Optional);
    EXPECT_TRUE(parser.parse({"prog", "/f:a", "/n:1", "/f:b", "/n:2", "/f:c"}));
    EXPECT_EQ(files, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2}));
    // No copy of a list was written back for a value.
    EXPECT_EQ(files.data(), fileStorage);
    EXPECT_EQ(numbers.data(), numberStorage);
}

TEST(CmdLineParser, AllowableValuesRefuseButStore) {
    std::string mode;
    int32_t level = 0;
    CmdLineParser parser;
    auto modeArg = arg(mode, "mode", "mode");
    // The second box holds another type than the switch, which must neither match nor disturb the
    // comparison with the first.
    modeArg->allowableValues = {std::make_shared<RefBox<std::string>>(),
                                std::make_shared<RefBox<int32_t>>()};
    // A box made without a variable holds its own value, which opAssign sets.
    static_cast<RefBox<std::string>&>(*modeArg->allowableValues[0]).opAssign("fast");
    auto levelArg = arg(level, "level", "level");
    levelArg->allowableValues = {std::make_shared<RefBox<int32_t>>()};
    static_cast<RefBox<int32_t>&>(*levelArg->allowableValues[0]).opAssign(3);
    parser.addArg(modeArg, ArgFlag::ToLower);
    parser.addArg(levelArg, ArgFlag::Optional);

    // FAST passes because it is lower-cased before the comparison. The level 4 is not the allowed
    // 3, and "slow" is not "fast", so both are reported.
    EXPECT_FALSE(parser.parse({"prog", "/mode:FAST", "/level:4", "/mode:slow"}));
    EXPECT_EQ(parser.errorMsg(), "Invalid value: \"/level:4\"\nInvalid value: \"/mode:slow\"\n");
    // A refused value has already been stored, so after a failed parse the variables may hold
    // values outside the allowed set.
    EXPECT_EQ(mode, "slow");
    EXPECT_EQ(level, 4);
}

TEST(CmdLineParser, UnprefixedValueWithoutNamelessArgument) {
    bool help = false;
    CmdLineParser parser;
    parser.addArg(arg(help, "help", "help"), ArgFlag::Required);
    EXPECT_FALSE(parser.parse({"prog", "stray", "-", "/my-tables/x"}));
    // A path whose first folder looks like an undeclared switch is a value too.
    EXPECT_EQ(parser.errorMsg(), "Unexpected value: \"stray\"\nUnexpected value: \"-\"\n"
                                 "Unexpected value: \"/my-tables/x\"\n"
                                 "Missing switch: help (help)\n");
}

TEST(CmdLineParser, SplitsArguments) {
    using Prefix = CmdLineParser::Prefix;
    // The suffix begins with the ':', '+' or '-' that ends the name and keeps that character. "--"
    // is a single dash with an empty name and the suffix "-". After a slash the name must run up
    // to such a character or the end, so "/calc.cgt" and "/work/langs/calc.cgt" are taken as plain
    // values, while the dot in "/pack:a.b" comes after the colon and does no harm. A single
    // character gives an empty name, yet the table above stores "a", so a plain value can't be
    // read from the name.
    const std::vector<std::tuple<std::string, Prefix, std::string, std::string>> cases = {
        {"--pack:x", Prefix::DoubleDash, "pack", ":x"},
        {"-s+", Prefix::SingleDash, "s", "+"},
        {"/s-", Prefix::Slash, "s", "-"},
        {"/dir:C:/out", Prefix::Slash, "dir", ":C:/out"},
        {"--", Prefix::SingleDash, "", "-"},
        {"langs/calc.cgt", Prefix::Invalid, "langs/calc.cgt", ""},
        {"a", Prefix::Invalid, "", ""},
        {"", Prefix::Invalid, "", ""},
        {"/work/langs/calc.cgt", Prefix::Invalid, "/work/langs/calc.cgt", ""},
        {"/calc.cgt", Prefix::Invalid, "/calc.cgt", ""},
        {"/pack:a.b", Prefix::Slash, "pack", ":a.b"},
    };
    for (const auto& [argument, prefix, name, suffix] : cases) {
        const auto split = CmdLineParser::splitArg(argument);
        EXPECT_EQ(split.prefix, prefix) << argument;
        EXPECT_EQ(split.name, name) << argument;
        EXPECT_EQ(split.suffix, suffix) << argument;
    }
}

// Shares the base of the real boxes but holds no value, so checking for the base alone would let
// it through.
struct NotABox : RefBoxBase {};

TEST(CmdLineParser, RefusesBadDeclarations) {
    const std::string notABox = "Param to Arg contructor must be RefBox(T), where T is int, bool "
                                "or string or an array of such types.";
    // Returns the message of the exception that `make` throws. The fixed text at the end turns a
    // missing exception into a failed comparison that can be read.
    const auto message = [](auto&& make) {
        try {
            make();
        } catch (const util::Exception& e) {
            return e.message();
        }
        return std::string("no exception");
    };
    // Null, a bare string without a box, and an empty kind of box must lead to the same message.
    EXPECT_EQ(message([] { Arg(nullptr, "x", ""); }), notABox);
    EXPECT_EQ(message([] { Arg(std::make_shared<std::string>("x"), "x", ""); }), notABox);
    EXPECT_EQ(message([] { Arg(std::make_shared<NotABox>(), "x", ""); }), notABox);
    // The box is valid here, so the '-' is what gets refused: in an argument it would end the
    // name.
    EXPECT_EQ(message([] { Arg(std::make_shared<RefBox<bool>>(), "a-b", ""); }),
              "Tried to define an invalid arg name: \"a-b\". Arg names must be "
              "\"[a-zA-Z0-9_?]*\"");

    // Names set after construction are checked when parsing starts.
    CmdLineParser late;
    auto help = std::make_shared<Arg>(std::make_shared<RefBox<bool>>(), "help", "");
    // The constructor has already checked "help", but the alternative name is a plain field that
    // can be changed at any time, so parse has to check it again.
    help->altName = "h!";
    late.addArg(help, ArgFlag::Optional);
    EXPECT_EQ(message([&] { late.parse({"prog"}); }),
              "Tried to define an invalid arg name: \"h!\". Arg names must be "
              "\"[a-zA-Z0-9_?]*\"");
}

TEST(CmdLineParser, RefusesNamesDefinedTwice) {
    const auto message = [](CmdLineParser& parser) {
        try {
            parser.parse({"prog"});
        } catch (const util::Exception& e) {
            return e.message();
        }
        return std::string("no exception");
    };
    // Names and alternative names share one set, so "b" clashes although one switch has it only as
    // its second name.
    CmdLineParser clash;
    auto first = std::make_shared<Arg>(std::make_shared<RefBox<bool>>(), "a", "");
    first->altName = "b";
    clash.addArg(first, ArgFlag::Optional);
    clash.addArg(std::make_shared<Arg>(std::make_shared<RefBox<bool>>(), "b", ""),
                 ArgFlag::Optional);
    // Adding the switches does not throw; the clash shows up when parsing starts.
    EXPECT_EQ(message(clash), "Argument name \"b\" defined more than once.");

    CmdLineParser twoNameless;
    auto one = std::make_shared<Arg>(std::make_shared<RefBox<std::string>>(), "", "");
    auto two = std::make_shared<Arg>(std::make_shared<RefBox<std::string>>(), "", "");
    twoNameless.addArg(one, ArgFlag::Optional);
    twoNameless.addArg(two, ArgFlag::Optional);
    // Of two nameless arguments the one added last is marked as switchless, and the mark of the
    // first is off.
    EXPECT_FALSE(one->isSwitchless);
    EXPECT_TRUE(two->isSwitchless);
    EXPECT_EQ(message(twoNameless), "Argument name \"\" defined more than once.");

    GeneratorSwitches gen;
    gen.parser.parse({"gramforge", "x.cgt"});
    // The first parse has already registered the names, so a second one on the same parser throws.
    // Each command line needs a new parser.
    EXPECT_EQ(message(gen.parser), "Argument name \"help\" defined more than once.");
}

TEST(CmdLineParser, UsageShowsDefaultsGroupsAndLongNames) {
    int32_t count = 0;
    // Defaults shown in the usage come from what the variables hold, here true, "abc" and the two
    // paths, and not from fixed values for each type.
    bool fast = true;
    std::string name = "abc";
    std::vector<std::string> paths = {"a", "b"};
    std::string level;
    CmdLineParser parser;
    parser.addArg(arg(count, "count", "How many"), ArgFlag::Optional);
    auto fastArg = arg(fast, "fast", "Go fast");
    fastArg->altName = "f";
    // Advanced alone also leaves a switch optional, as the detailed text shows.
    parser.addArg(fastArg, ArgFlag::Advanced);
    // The flags combine with |, and ToLower appears in the detailed text as Case-Insensitive.
    parser.addArg(arg(name, "name", "Who"), ArgFlag::Optional | ArgFlag::ToLower);
    parser.addArg(arg(paths, "averyveryverylongname", "Where"), ArgFlag::Advanced);
    parser.addArg(arg(level, "level", "Depth"), ArgFlag::Required);
    // The required switch has to be given, or the parse would fail before the texts are compared.
    ASSERT_TRUE(parser.parse({"prog", "/level:x"}));

    // Basic switches come first and Advanced ones after them, each group in the order of adding.
    // "/fast, /f" has 9 characters and is filled up to 10, while "/count:<num>" is longer than the
    // column and gets one blank. The short text leaves out the default of a list.
    EXPECT_EQ(parser.getUsage(10), "Switches:\n"
                                   "(Prefixes can be '/', '-' or '--')\n"
                                   "('[]' means multiple switches are accepted)\n"
                                   "\n"
                                   "Basic: \n"
                                   "  /count:<num> How many (default: 0)\n"
                                   "  /name:<text> Who (default: \"abc\")\n"
                                   "  /level:<text> (Required) Depth\n"
                                   "\n"
                                   "Advanced: \n"
                                   "  /fast, /f Go fast (default: true)\n"
                                   "  /averyveryverylongname:<text[]> Where\n");
    // Both names of a switch share one heading, and here the list does show its default, [a, b].
    EXPECT_EQ(parser.getDetailedUsage(), "Switches: (prefixes can be '/', '-' or '--')\n"
                                         "\n"
                                         "/count (num), Optional, Basic, Default: 0\n"
                                         "How many\n"
                                         "\n"
                                         "/name (text), Optional, Case-Insensitive, Basic, "
                                         "Default: \"abc\"\n"
                                         "Who\n"
                                         "\n"
                                         "/level (text), Required, Basic\n"
                                         "Depth\n"
                                         "\n"
                                         "/fast, /f (flag), Optional, Advanced, Default: true\n"
                                         "Go fast\n"
                                         "\n"
                                         "/averyveryverylongname (text[]), Optional, Advanced, "
                                         "Default: [a, b]\n"
                                         "Where\n"
                                         "\n" +
                                             switchTypes);

    // With one group only, no headings.
    CmdLineParser advancedOnly;
    // Uses `count` again, which the first parser left at 0, so the default reads the same.
    advancedOnly.addArg(arg(count, "count", "How many"), ArgFlag::Advanced);
    ASSERT_TRUE(advancedOnly.parse({"prog"}));
    EXPECT_EQ(advancedOnly.getUsage(4), "Switches:\n"
                                        "(Prefixes can be '/', '-' or '--')\n"
                                        "('[]' means multiple switches are accepted)\n"
                                        "  /count:<num> How many (default: 0)\n");
}

} // namespace
} // namespace kellorn
