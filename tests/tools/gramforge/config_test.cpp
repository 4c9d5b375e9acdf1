// The substitution variables built from a grammar.
#include "tools/gramforge/config.h"

#include "support/cgtwriter.h"
#include "support/tempfile.h"

#include "varnex/varnex.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace varnex;
using tools::gramforge::CmdArgs;
using tools::gramforge::Config;

/// Quotes, a backslash and a tab in a name borne by two symbols, a name beyond ASCII, a name
/// longer than the look-up's column, an empty rule and an empty table.
testsupport::Grammar tinyGrammar() {
    // The tests write these tables out as source text and do not lex or parse with them, so they
    // need to be well formed but not useful.
    testsupport::Grammar g;
    g.name = "Tiny";
    g.ver = "1";
    g.author = "A \"B\"";
    g.about = "line\nsaid \"hi\"";
    g.caseSensitive = true;
    g.startSymbolIndex = 3;
    // Each symbol's id equals its place in the list. Symbols 1 and 2 share a name and differ in
    // type alone. No symbol has the type Error, and the expected staticErrorSymbolIndex is then 0.
    g.symbols = {Symbol("EOF", SymbolType::Eof, 0),
                 Symbol("q\"\\\t", SymbolType::Terminal, 1),
                 Symbol("q\"\\\t", SymbolType::CommentLine, 2),
                 Symbol("<S>", SymbolType::NonTerminal, 3),
                 Symbol("\xC3\xA9", SymbolType::Terminal, 4),
                 Symbol("<A rather long nonterminal>", SymbolType::NonTerminal, 5)};
    g.rules = {Rule(3, {4, 3}), Rule(3, {}), Rule(5, {1})};
    g.dfaStates = {DFAState(false, 0, {DFAStateEdge(0, 1)}), DFAState(true, 4, {})};
    // State 0 holds two actions and state 1 one, so the flattened action table gets slices of
    // unequal length.
    g.lalrStates = {LALRState({LALRAction(0, LALRAction::Type::Reduce, 1),
                               LALRAction(3, LALRAction::Type::Goto, 1)}),
                    LALRState({LALRAction(0, LALRAction::Type::Accept, 0)})};
    return g;
}

// Keeps the inputs alive beside the Config made from them. Members are destroyed in reverse order,
// so config goes before lang and args; keep it last. As args is held by pointer, the CmdArgs
// object stays at its address when a Loaded is moved.
struct Loaded {
    std::unique_ptr<CmdArgs> args;
    std::shared_ptr<Language> lang;
    std::unique_ptr<Config> config;
};

// Takes a grammar the way the generator does: written to a file, named on a command line, loaded
// again and turned into variables. The file is removed on return, so everything that reads it has
// to run in here. Exceptions from the steps pass to the caller, which RefusesTablesItCannotWrite
// relies on.
Loaded load(const testsupport::Grammar& grammar, const std::string& pack = "a.b.lang") {
    const testsupport::TempFile file("grammar.cgt", testsupport::writeCgt(grammar));
    Loaded loaded;
    const std::string& path = file.path();
    // The first element stands for the program's name, as in argv. The explicit package keeps the
    // expected names independent of the temporary file's name.
    loaded.args = std::make_unique<CmdArgs>(
        std::vector<std::string>{"gramforge", path, "/pack:" + pack, "/dir:/tmp"});
    // A refused command line stops the test here, before a Config is built from arguments that ask
    // the program to exit.
    if (loaded.args->shouldExit())
        throw std::runtime_error("cannot parse the command line for " + path);
    loaded.lang = Varnex::loadCGT(file.path());
    loaded.config = std::make_unique<Config>(*loaded.args, loaded.lang);
    return loaded;
}

// The class names take the package's last component, also from an explicit package.
TEST(Config, NamesAndSimpleConstants) {
    const Loaded loaded = load(tinyGrammar());
    // A reference into the Config that loaded owns, so loaded has to stay in scope as long as
    // cvars is used.
    const auto& cvars = loaded.config->cvars;
    // The package a.b.lang becomes a::b::lang, while the class names take just its last part. The
    // capacity 27 is the length of "<A rather long nonterminal>", the longest name, with no place
    // for a terminating null. The file name varies from run to run, so it is taken from the parsed
    // arguments.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"PACKAGE", "a::b::lang"},
        {"LANG_CLASSNAME", "Language_lang"},
        {"LANG_INHERIT", "class Language_lang : public ::varnex::Language"},
        {"LANG_INSTNAME", "language_lang"},
        {"LANG_FILENAME", loaded.args->cgtFileOnly},
        {"LEXER_INHERIT", "class Lexer_lang : public ::varnex::Lexer"},
        {"PARSER_INHERIT", "class Parser_lang : public ::varnex::Parser"},
        {"TOKEN_CLASSNAME", "Token_lang"},
        {"SUBTOKENTYPE_NAME", "SubTokenType_lang"},
        {"IS_CORRECT_TOKEN_FUNCNAME", "isCorrectToken_lang"},
        {"RULE_ID_OF_FUNCNAME", "ruleIdOf_lang"},
        {"TOKEN_CLASSNAME_TOPNODE", "Token_lang<SymbolType::NonTerminal, \"<S>\">"},
        {"TOKEN_NAME_CAPACITY", "27"},
        {"SET_VERSION", "#define VarnexGramForge"},
        {"REM", ""},
        {"STATIC", "static"},
    };
    // Looking up with at() makes a missing variable throw instead of passing for an empty one,
    // which matters for REM, whose expected value is empty.
    for (const auto& [name, value] : expected)
        EXPECT_EQ(cvars.at(name), value) << name;
    // The table above compares LANG_FILENAME with the arguments' own value, which would also hold
    // if both were empty; this ties that value to the stem given to the temporary file.
    EXPECT_NE(loaded.args->cgtFileOnly.find("grammar.cgt"), std::string::npos);
}

// Names beyond ASCII first, the shared name once with both symbols, every text escaped, the
// long name not cut, the empty table as an empty pair of braces.
TEST(Config, StaticDataLayout) {
    const Loaded loaded = load(tinyGrammar());
    const auto& cvars = loaded.config->cvars;
    // Rules, DFA states and LALR states keep their variable parts in one flat array and store an
    // offset and a length into it. Rule 0 is { 3, 0, 2 }: head 3, two body symbols from place 0.
    // The empty rule is { 3, 2, 0 }, so it adds nothing and rule 2 also starts at place 2. In the
    // same way DFA state 1 has no edges and records offset 1, the end of the edge array. Six
    // symbols give five unique names, as two share one.
    EXPECT_EQ(
        cvars.at("LANG_STATICDATA"),
        "static constexpr std::string_view staticName = \"Tiny\";\n"
        "\tstatic constexpr std::string_view staticVer = \"1\";\n"
        "\tstatic constexpr std::string_view staticAuthor = \"A \\\"B\\\"\";\n"
        "\tstatic constexpr std::string_view staticAbout = \"line\\nsaid \\\"hi\\\"\";\n"
        "\tstatic constexpr bool staticCaseSensitive = true;\n"
        "\n"
        "\tstatic constexpr int32_t staticStartSymbolIndex = 3;\n"
        "\tstatic constexpr int32_t staticInitialDFAState = 0;\n"
        "\tstatic constexpr int32_t staticInitialLALRState = 0;\n"
        "\tstatic constexpr int32_t staticEofSymbolIndex = 0;\n"
        "\tstatic constexpr int32_t staticErrorSymbolIndex = 0;\n"
        "\n"
        "\tstatic constexpr std::array<std::string_view, 5> staticUniqueSymbolNameArray = {\n"
        "\t\t\"\xC3\xA9\",\n"
        "\t\t\"<A rather long nonterminal>\",\n"
        "\t\t\"<S>\",\n"
        "\t\t\"EOF\",\n"
        "\t\t\"q\\\"\\\\\\t\",\n"
        "\t};\n"
        "\n"
        "\tstatic constexpr std::array<StaticSymbol, 6> staticSymbolTable = {\n"
        "\t\tStaticSymbol(\"EOF\",SymbolType::Eof,0),\n"
        "\t\tStaticSymbol(\"q\\\"\\\\\\t\",SymbolType::Terminal,1),\n"
        "\t\tStaticSymbol(\"q\\\"\\\\\\t\",SymbolType::CommentLine,2),\n"
        "\t\tStaticSymbol(\"<S>\",SymbolType::NonTerminal,3),\n"
        "\t\tStaticSymbol(\"\xC3\xA9\",SymbolType::Terminal,4),\n"
        "\t\tStaticSymbol(\"<A rather long nonterminal>\",SymbolType::NonTerminal,5),\n"
        "\t};\n"
        "\n"
        "\tstatic constexpr std::array<StaticCharSet, 0> staticCharSetTable = {\n"
        "\t};\n"
        "\n"
        "\tstatic constexpr std::array<int32_t, 3> staticRuleBodies = {\n"
        "\t\t4, 3,\n"
        "\t\t1,\n"
        "\t};\n"
        "\tstatic constexpr std::array<StaticRule, 3> staticRuleTable = {\n"
        "\t\tStaticRule{ 3, 0, 2 },\n"
        "\t\tStaticRule{ 3, 2, 0 },\n"
        "\t\tStaticRule{ 5, 2, 1 },\n"
        "\t};\n"
        "\n"
        "\tstatic constexpr std::array<DFAStateEdge, 1> staticDFAEdges = {\n"
        "\t\tDFAStateEdge(0,1),\n"
        "\t};\n"
        "\tstatic constexpr std::array<StaticDFAState, 2> staticDFATable = {\n"
        "\t\tStaticDFAState{ false, 0, 0, 1 },\n"
        "\t\tStaticDFAState{ true, 4, 1, 0 },\n"
        "\t};\n"
        "\n"
        "\tstatic constexpr std::array<LALRAction, 3> staticLALRActions = {\n"
        "\t\tLALRAction(0,LALRAction::Type::Reduce,1), LALRAction(3,LALRAction::Type::Goto,1),\n"
        "\t\tLALRAction(0,LALRAction::Type::Accept,0),\n"
        "\t};\n"
        "\tstatic constexpr std::array<StaticLALRState, 2> staticLALRTable = {\n"
        "\t\tStaticLALRState{ 0, 2 },\n"
        "\t\tStaticLALRState{ 2, 1 },\n"
        "\t};");
    // The keys are padded by characters: the two-byte name is one character of the 20.
    EXPECT_EQ(
        cvars.at("LANG_INIT"),
        "name(std::string(staticName));\n"
        "\t\tver(std::string(staticVer));\n"
        "\t\tauthor(std::string(staticAuthor));\n"
        "\t\tabout(std::string(staticAbout));\n"
        "\t\tcaseSensitive(staticCaseSensitive);\n"
        "\n"
        "\t\tstartSymbolIndex(staticStartSymbolIndex);\n"
        "\t\tinitialDFAState(staticInitialDFAState);\n"
        "\t\tinitialLALRState(staticInitialLALRState);\n"
        "\t\teofSymbolIndex(staticEofSymbolIndex);\n"
        "\t\terrorSymbolIndex(staticErrorSymbolIndex);\n"
        "\n"
        "\t\tsymbolTable(makeSymbols(staticSymbolTable));\n"
        "\t\tcharSetTable(makeCharSets(staticCharSetTable));\n"
        "\t\truleTable(makeRules(staticRuleTable, staticRuleBodies));\n"
        "\t\tdfaTable(makeDFAStates(staticDFATable, staticDFAEdges));\n"
        "\t\tlalrTable(makeLALRStates(staticLALRTable, staticLALRActions));\n"
        "\n"
        "\t\tstatic constexpr std::array<StaticSymbolEntry, 5> staticSymbolMap = {{\n"
        "\t\t\t\t{\"\xC3\xA9\"                  , "
        "{StaticSymbol(\"\xC3\xA9\",SymbolType::Terminal,4)}},\n"
        "\t\t\t\t{\"<A rather long nonterminal>\" , {StaticSymbol(\"<A rather long "
        "nonterminal>\",SymbolType::NonTerminal,5)}},\n"
        "\t\t\t\t{\"<S>\"                , {StaticSymbol(\"<S>\",SymbolType::NonTerminal,3)}},\n"
        "\t\t\t\t{\"EOF\"                , {StaticSymbol(\"EOF\",SymbolType::Eof,0)}},\n"
        "\t\t\t\t{\"q\\\"\\\\\\t\"            , "
        "{StaticSymbol(\"q\\\"\\\\\\t\",SymbolType::Terminal,1), "
        "StaticSymbol(\"q\\\"\\\\\\t\",SymbolType::CommentLine,2)}}\n"
        "\t\t\t}};\n"
        "\t\tsymbolLookup = makeSymbolLookup(staticSymbolMap);");
    // Padding counts the escaped text: the shared name has 4 characters but 7 when escaped, so it
    // gets 4 spaces fewer than "<S>". The long name overruns the column and keeps a single space.
    // The shared name returns both its symbols, and an unknown name falls through to the empty
    // result.
    EXPECT_EQ(
        cvars.at("LOOKUP_SYMBOL"),
        "if (name == \"\xC3\xA9\")                 return "
        "makeSymbols({StaticSymbol(\"\xC3\xA9\",SymbolType::Terminal,4)});\n"
        "\t\t\tif (name == \"<A rather long nonterminal>\") return makeSymbols({StaticSymbol(\"<A "
        "rather long nonterminal>\",SymbolType::NonTerminal,5)});\n"
        "\t\t\tif (name == \"<S>\")               return "
        "makeSymbols({StaticSymbol(\"<S>\",SymbolType::NonTerminal,3)});\n"
        "\t\t\tif (name == \"EOF\")               return "
        "makeSymbols({StaticSymbol(\"EOF\",SymbolType::Eof,0)});\n"
        "\t\t\tif (name == \"q\\\"\\\\\\t\")           return "
        "makeSymbols({StaticSymbol(\"q\\\"\\\\\\t\",SymbolType::Terminal,1), "
        "StaticSymbol(\"q\\\"\\\\\\t\",SymbolType::CommentLine,2)});\n"
        "\t\t\treturn {};");
}

// The shared name is ambiguous by name alone but has its ordinary links by type and name; the
// empty rule has no child link and is matched by one class of the null name (-1). Names are
// compared by their places among the sorted names.
TEST(Config, SelectionChains) {
    const Loaded loaded = load(tinyGrammar());
    const auto& cvars = loaded.config->cvars;
    EXPECT_EQ(cvars.at("TOKEN_TEMPLATE_1P"),
              "\tif constexpr (staticName.index == 0)\n"
              "\t\treturn std::type_identity<_Token_lang<SymbolType::Terminal, staticName>>{};\n"
              "\telse if constexpr (staticName.index == 1)\n"
              "\t\treturn std::type_identity<_Token_lang<SymbolType::NonTerminal, staticName>>{};\n"
              "\telse if constexpr (staticName.index == 2)\n"
              "\t\treturn std::type_identity<_Token_lang<SymbolType::NonTerminal, staticName>>{};\n"
              "\telse if constexpr (staticName.index == 3)\n"
              "\t\treturn std::type_identity<_Token_lang<SymbolType::Eof, staticName>>{};\n"
              "\telse if constexpr (staticName.index == 4)\n"
              "\t\tstatic_assert(invalidSelection<staticName>, \"Token_lang!('q\\\"\\\\\\t') is "
              "ambiguous, please specify SymbolType (ex: Token_lang!(SymbolType.Terminal, "
              "\\\"+\\\"))\\nPossible types: [SymbolType::Terminal, SymbolType::CommentLine]\");\n"
              "\telse\n"
              "\t\tstatic_assert(invalidSelection<staticName>, \"Invalid token: "
              "Token_lang!('staticName')\");");
    // With the type given, both symbols of index 4 can be selected, so each of the two variables
    // must hold a link for either type. Searching for the links leaves their order and the
    // returned text unchecked.
    for (const char* variable : {"TOKEN_TEMPLATE_2P", "SET_STATICID_TERM"})
        for (const char* link :
             {"if constexpr (staticSymbolType == SymbolType::Terminal && staticName.index == 4)\n",
              "if constexpr (staticSymbolType == SymbolType::CommentLine && staticName.index == "
              "4)\n"})
            EXPECT_NE(cvars.at(variable).find(link), std::string::npos) << variable << link;
    // There is one link for each place in a rule's body. Rule 1 has no places and so no link,
    // which makes the chain go from rule 0 to rule 2. Rule 2 names the type Terminal because its
    // body holds symbol 1, not the comment symbol 2 of the same name.
    EXPECT_EQ(
        cvars.at("SUBTOKENTYPE_TEMPLATE"),
        "\tif constexpr (ruleId == 0 && index == 0)\n"
        "\t\treturn std::type_identity<Token_lang<SymbolType::Terminal, \"\xC3\xA9\">>{};\n"
        "\telse if constexpr (ruleId == 0 && index == 1)\n"
        "\t\treturn std::type_identity<Token_lang<SymbolType::NonTerminal, \"<S>\">>{};\n"
        "\telse if constexpr (ruleId == 2 && index == 0)\n"
        "\t\treturn std::type_identity<Token_lang<SymbolType::Terminal, \"q\\\"\\\\\\t\">>{};\n"
        "\telse\n"
        "\t\tstatic_assert(invalidSelection<ruleId, index>, \"Invalid subtoken: "
        "SubTokenType_lang!(ruleId, index)\");");
    // Each link checks the head's name index, the number of subtokens and then every subtoken.
    // Rules 0 and 1 both have head index 2 and differ in count, 2 against 1. The empty rule still
    // counts one subtoken, the null one, which is matched by index -1 since the real names start
    // at 0.
    EXPECT_EQ(
        cvars.at("RULE_ID_OF"),
        "\tif constexpr (staticName.index == 2 && sizeof...(subTokenTypes) == 2\n"
        "\t\t&& isCorrectToken_lang<SubTokenAt<0, subTokenTypes...>, SymbolType::Terminal, 0>\n"
        "\t\t&& isCorrectToken_lang<SubTokenAt<1, subTokenTypes...>, SymbolType::NonTerminal, 2>)\n"
        "\t\treturn 0;\n"
        "\telse if constexpr (staticName.index == 2 && sizeof...(subTokenTypes) == 1\n"
        "\t\t&& isCorrectToken_lang<SubTokenAt<0, subTokenTypes...>, SymbolType::Terminal, -1>)\n"
        "\t\treturn 1;\n"
        "\telse if constexpr (staticName.index == 1 && sizeof...(subTokenTypes) == 1\n"
        "\t\t&& isCorrectToken_lang<SubTokenAt<0, subTokenTypes...>, SymbolType::Terminal, 4>)\n"
        "\t\treturn 2;\n"
        "\telse\n"
        "\t\tstatic_assert(invalidSelection<staticName>, \"Invalid rule: "
        "ruleIdOf_lang!('staticName', ...)\");");
}

// A grammar without rules still gives chains that compile: the failure alone.
TEST(Config, ChainWithoutLinksIsItsFailure) {
    testsupport::Grammar g = tinyGrammar();
    // The symbols stay, so what is emptied is the chain over rules and not the one over names.
    g.rules.clear();
    const Loaded loaded = load(g);
    // With no link before it the failure must come without "else", which would have no "if" to
    // belong to.
    EXPECT_EQ(loaded.config->cvars.at("TOKEN_TEMPLATE_RULE"),
              "\tstatic_assert(invalidSelection<staticName, staticRuleId>, \"Invalid token: "
              "Token_lang!('staticName', staticRuleId)\");");
}

// One case per symbol that is not a nonterminal, labelled by its index; one case per rule.
TEST(Config, StoreVariables) {
    const Loaded loaded = load(tinyGrammar());
    // A miniature template for both stores. The first marked region of each holds engine code that
    // the switch replaces; the STORE region holds the statement repeated in every case, and its
    // TOKEN_CLASSNAME marker takes that case's class. The brackets stand outside the markers and
    // show where the replaced text begins and ends.
    std::string text = "[/*+S:ACCEPT_TERM+*/engine/*+E:ACCEPT_TERM+*/]"
                       "/*+S:ACCEPT_TERM:STORE+*/ new /*+P:ACCEPT_TERM:TOKEN_CLASSNAME+*/;"
                       "/*+E:ACCEPT_TERM:STORE+*/"
                       "[/*+S:REDUCE+*/engine/*+E:REDUCE+*/]"
                       "/*+S:REDUCE:STORE+*/ new /*+P:REDUCE:TOKEN_CLASSNAME+*/;"
                       "/*+E:REDUCE:STORE+*/";
    // Both stores are expanded in the same text, so each must leave the other's markers alone.
    for (const auto& [name, var] : loaded.config->svars)
        tools::gramforge::expandStore(text, name, var);
    // Symbols 3 and 5 are nonterminals and get no case, so the labels jump from 2 to 4. The shared
    // name appears in cases 1 and 2, kept apart by type. A reduction's class is named by head and
    // rule index, which separates rules 0 and 1 of <S>. The STORE regions are gone from the
    // result.
    EXPECT_EQ(
        text,
        "[switch(symbol->id)\n"
        "\t\t\t\t{\n"
        "\t\t\t\tcase 0: new Token_lang<SymbolType::Eof, \"EOF\">;\tbreak;\n\n"
        "\t\t\t\tcase 1: new Token_lang<SymbolType::Terminal, \"q\\\"\\\\\\t\">;\tbreak;\n\n"
        "\t\t\t\tcase 2: new Token_lang<SymbolType::CommentLine, \"q\\\"\\\\\\t\">;\tbreak;\n\n"
        "\t\t\t\tcase 4: new Token_lang<SymbolType::Terminal, \"\xC3\xA9\">;\tbreak;\n\n"
        "\t\t\t\tdefault:\n"
        "\t\t\t\t\tthrow ::varnex::InternalException(::kellorn::util::sformat(\"Accepting "
        "unexpected symbol #{}\", symbol->id));\n"
        "\t\t\t\t}]"
        "[switch(chosenAction.target)\n"
        "\t\t\t\t\t\t{\n"
        "\t\t\t\t\t\tcase 0: new Token_lang<\"<S>\", 0>;\tbreak;\n"
        "\t\t\t\t\t\tcase 1: new Token_lang<\"<S>\", 1>;\tbreak;\n"
        "\t\t\t\t\t\tcase 2: new Token_lang<\"<A rather long nonterminal>\", 2>;\tbreak;\n"
        "\t\t\t\t\t\tdefault:\n"
        "\t\t\t\t\t\t\tthrow ::varnex::InternalException(::kellorn::util::sformat("
        "\"Reducing to unexpected rule #{}\", chosenAction.target));\n"
        "\t\t\t\t\t\t}]");
}

TEST(Config, ModifyVariables) {
    const Loaded loaded = load(tinyGrammar());
    const Config& config = *loaded.config;
    const std::vector<std::pair<std::string, std::string>> staticCases = {
        {"symbolTable", "staticSymbolTable"},
        {"\xC3\xA4rger", "static\xC3\x84rger"},
        {"Lookup", "staticLookup"},
        {"9lives", "static9lives"},
        {"", "static"},
    };
    for (const auto& [text, expected] : staticCases)
        EXPECT_EQ(config.mvars.at("STATIC_IDENT")(text), expected);
    // The suffix is the package's last component after "_", added even to an empty text.
    EXPECT_EQ(config.mvars.at("LANG_IDENT")("Lexer"), "Lexer_lang");
    EXPECT_EQ(config.mvars.at("LANG_IDENT")(""), "_lang");
    // Two regions of one modifier on a line: each must end at its own closing marker, or the space
    // between them would be drawn into the first.
    std::string text = "/*+S:TO:STATIC_IDENT+*/name/*+E:TO:STATIC_IDENT+*/ "
                       "/*+S:TO:STATIC_IDENT+*/lookupSymbol/*+E:TO:STATIC_IDENT+*/";
    tools::gramforge::expandModify(text, "STATIC_IDENT", config.mvars.at("STATIC_IDENT"));
    EXPECT_EQ(text, "staticName staticLookupSymbol");
}

// The variables follow the start symbol and the rules' symbols, so an index outside the symbol
// table stops the run before any variable is made; so does a value no source text can name.
TEST(Config, RefusesTablesItCannotWrite) {
    // breakIt spoils one entry of an otherwise valid grammar, and message is the whole text
    // expected from the exception.
    struct Case {
        std::function<void(testsupport::Grammar&)> breakIt;
        std::string message;
    };
    // The table has 6 symbols, so 0 to 5 are valid; 6 is the first index past the end and -1 the
    // first below it. The negative index also has to survive the trip through the file for the
    // message to name it.
    const std::vector<Case> cases = {
        {[](testsupport::Grammar& g) { g.startSymbolIndex = 6; },
         "The start symbol #6 lies outside the symbol table (length 6)"},
        {[](testsupport::Grammar& g) { g.startSymbolIndex = -1; },
         "The start symbol #-1 lies outside the symbol table (length 6)"},
        {[](testsupport::Grammar& g) { g.rules[2] = Rule(9, {1}); },
         "The head symbol #9 of rule #2 lies outside the symbol table (length 6)"},
        {[](testsupport::Grammar& g) {
             // Head 3 and the first body symbol 4 remain valid, so the check has to go on to the
             // second body symbol to find 30.
             g.rules[0] = Rule(3, {4, 30});
         },
         "The body symbol #30 of rule #0 lies outside the symbol table (length 6)"},
        {[](testsupport::Grammar& g) { g.symbols[1].type = static_cast<SymbolType>(9); },
         "Unexpected SymbolType #9"},
        {[](testsupport::Grammar& g) {
             // Spoils the Accept action, the sole action of state 1; its symbol and target stay as
             // they were.
             g.lalrStates[1].actions[0].type = static_cast<LALRAction::Type>(7);
         },
         "Unexpected LALRAction.Type #7"},
    };
    for (const Case& c : cases) {
        // A fresh grammar for each case, so that one case's damage does not carry over to the
        // next.
        testsupport::Grammar g = tinyGrammar();
        c.breakIt(g);
        try {
            load(g);
            // Reached when load accepts the tables. It records a failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << "no exception for: " << c.message;
        } catch (const kellorn::util::Exception& e) {
            // Compares the whole message, so the index, rule number and table length in it are
            // checked too. An exception of an unrelated type is not caught here and fails the
            // test.
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

// Grammar texts that spell markers must come through the later passes as they were: each "/*+"
// in them is written with the octal escape of "+", which means the same in a literal.
TEST(Config, GrammarTextsCannotFormMarkers) {
    testsupport::Grammar g = tinyGrammar();
    // The opening marker is in the description and the closing one in a symbol's name, which
    // LANG_STATICDATA writes later. Copied as they are, the two could pass for a pair around all
    // the data between them. REM is a real variable, so one of the passes looks for it.
    g.about = "x/*+S:REM+*/y";
    g.symbols[4].name = "/*+E:REM+*/";
    const Loaded loaded = load(g);
    const Config& config = *loaded.config;
    // Two variables that carry grammar texts, with "|" between them so that the result can be
    // compared in one go.
    std::string text = "/*+P:LANG_STATICDATA+*/|/*+P:LOOKUP_SYMBOL+*/";
    // A variable expanded after these two scans the text they put in, which is where a marker from
    // the grammar would be picked up.
    for (const auto& [name, value] : config.cvars)
        tools::gramforge::expand(text, name, value);
    for (const auto& [name, modifier] : config.mvars)
        tools::gramforge::expandModify(text, name, modifier);
    // Equality with the plain values shows that no pass changed the inserted texts.
    EXPECT_EQ(text, config.cvars.at("LANG_STATICDATA") + "|" + config.cvars.at("LOOKUP_SYMBOL"));
    // An octal escape ends after three digits, so whatever character follows in the grammar's text
    // cannot become part of it.
    EXPECT_NE(text.find("staticAbout = \"x/*\\053S:REM+*/y\";"), std::string::npos);
    // Here the next character is "E", a hexadecimal digit: an escape written as \\x2B would have
    // taken it in.
    EXPECT_NE(text.find("Symbol(\"/*\\053E:REM+*/\",SymbolType::Terminal,4)"), std::string::npos);
    // Covers the other places where these names are written, and shows that the template's own
    // markers are used up.
    EXPECT_EQ(text.find("/*+"), std::string::npos);
}

} // namespace
