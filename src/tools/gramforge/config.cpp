#include "tools/gramforge/config.h"

#include "tools/gramforge/sourcetext.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"
#include "kellorn/util/unicode.h"

#include <map>
#include <utility>

namespace tools::gramforge {

using kellorn::util::sformat;
using varnex::Rule;
using varnex::Symbol;
using varnex::SymbolType;

Config::Config(const CmdArgs& cmdArgs, std::shared_ptr<const varnex::Language> lang)
    : cmdArgs(cmdArgs), lang(std::move(lang)) {
    symbols = this->lang->symbolTable();
    rules = this->lang->ruleTable();
    checkIndexes();
    checkSymbols();
    sortedNames = sortedByBytes(this->lang->uniqueSymbolNames());
    genCVars();
    genSVars();
    genMVars();
}

void Config::checkIndexes() const {
    // The table reader does not compare indexes with the tables; the variables below follow
    // these ones, so a bad one must stop the run before anything is written.
    auto inside = [&](int32_t index) {
        return index >= 0 && static_cast<size_t>(index) < symbols.size();
    };
    if (!inside(lang->startSymbolIndex()))
        throw kellorn::util::Exception(
            sformat("The start symbol #{} lies outside the symbol table (length {})",
                    lang->startSymbolIndex(), symbols.size()));
    if (!inside(lang->errorSymbolIndex()))
        throw kellorn::util::Exception(
            sformat("The Error symbol #{} lies outside the symbol table (length {})",
                    lang->errorSymbolIndex(), symbols.size()));
    for (size_t i = 0; i < rules.size(); ++i) {
        if (!inside(rules[i].symbolIndex))
            throw kellorn::util::Exception(
                sformat("The head symbol #{} of rule #{} lies outside the symbol table (length {})",
                        rules[i].symbolIndex, i, symbols.size()));
        for (int32_t sub : rules[i].subSymbolIndicies)
            if (!inside(sub))
                throw kellorn::util::Exception(sformat(
                    "The body symbol #{} of rule #{} lies outside the symbol table (length {})",
                    sub, i, symbols.size()));
    }
}

void Config::checkSymbols() const {
    // The generated module finds a symbol by its type and name, and a rule's class derives from
    // its head symbol's: a symbol no record filled, two symbols that name cannot tell apart or a
    // terminal head would give headers that select the wrong symbol or do not compile.
    std::map<std::pair<SymbolType, std::string>, size_t> firstByTypeAndName;
    for (size_t i = 0; i < symbols.size(); ++i) {
        const Symbol& symbol = symbols[i];
        // A record always gives a nonterminal its angle brackets.
        if (symbol.type == SymbolType::NonTerminal && symbol.name.empty())
            throw kellorn::util::Exception(sformat(
                "The symbol #{} is counted in TableCounts but no Symbols record fills it", i));
        const auto [first, isFirst] =
            firstByTypeAndName.emplace(std::pair(symbol.type, symbol.name), i);
        if (!isFirst)
            throw kellorn::util::Exception(
                sformat("The symbols #{} and #{} share the name '{}' and the type {}",
                        first->second, i, symbol.name, symbolTypeToString(symbol.type)));
    }
    for (size_t i = 0; i < rules.size(); ++i) {
        const Symbol& head = symbols[static_cast<size_t>(rules[i].symbolIndex)];
        if (head.type != SymbolType::NonTerminal)
            throw kellorn::util::Exception(
                sformat("The head symbol #{} '{}' of rule #{} is of type {}, not NonTerminal",
                        rules[i].symbolIndex, head.name, i, symbolTypeToString(head.type)));
    }
}

std::string Config::langIdent(const std::string& text) const {
    return text + "_" + cmdArgs.shortPackage;
}

std::string Config::staticIdent(const std::string& text) const {
    std::u32string codePoints = kellorn::util::unicode::toUtf32(text);
    if (!codePoints.empty())
        codePoints[0] = kellorn::util::unicode::toUpper(codePoints[0]);
    return "static" + kellorn::util::unicode::toUtf8(codePoints);
}

namespace {

/// The package with its dots as underscores, an underscore of its own written "_0", so that no
/// two packages give the same text (no name part starts with a digit).
std::string packageWord(const std::string& package) {
    std::string word;
    for (char c : package)
        word += c == '.' ? std::string("_") : c == '_' ? std::string("_0") : std::string(1, c);
    return word;
}

} // namespace

std::string Config::tokenClassOf(const Symbol& symbol) const {
    return sformat("{}<{}, {}>", cvars.at("TOKEN_CLASSNAME"), fullSymbolTypeToString(symbol.type),
                   quoted(symbol.name));
}

void Config::genCVars() {
    const std::string& language = cmdArgs.shortPackage;
    std::string package;
    for (char c : cmdArgs.outputPackage)
        package += c == '.' ? std::string("::") : std::string(1, c);
    const std::string tc = langIdent("Token");

    cvars["REM"] = "";
    cvars["STATIC"] = "static";
    cvars["PACKAGE"] = package;
    cvars["SET_VERSION"] = "#define VarnexGramForge";
    cvars["LANG_CLASSNAME"] = langIdent("Language");
    cvars["LANG_INHERIT"] = sformat("class {} : public ::varnex::Language", langIdent("Language"));
    cvars["LANG_INSTNAME"] = "language_" + language;
    cvars["LANG_FILENAME"] = cmdArgs.cgtFileOnly;
    cvars["LEXER_CLASSNAME"] = langIdent("Lexer");
    cvars["LEXER_INHERIT"] = sformat("class {} : public ::varnex::Lexer", langIdent("Lexer"));
    cvars["PARSER_CLASSNAME"] = langIdent("Parser");
    cvars["PARSER_INHERIT"] = sformat("class {} : public ::varnex::Parser", langIdent("Parser"));
    cvars["TOKEN_CLASSNAME"] = tc;
    // One class template serves symbols and rules: a rule class (staticRuleId set) derives from
    // the class of its symbol. The parameter's default stands on the template's declaration.
    cvars["TOKEN_INHERIT"] =
        sformat("template <SymbolType staticSymbolType, {} staticName, int32_t staticRuleId>\n"
                "class _{}\n"
                "\t: public std::conditional_t<staticRuleId == -1, Base_{}, _{}<staticSymbolType, "
                "staticName>>",
                langIdent("TokenName"), tc, tc, tc);
    cvars["SUBTOKENTYPE_NAME"] = langIdent("SubTokenType");
    cvars["IS_CORRECT_TOKEN_FUNCNAME"] = langIdent("isCorrectToken");
    cvars["RULE_ID_OF_FUNCNAME"] = langIdent("ruleIdOf");
    // The conditional blocks choose a class's constructor: each opening constrains the one
    // constructor that follows it, and the alternative's constraint is the negation.
    cvars["TOKEN_CTOR_TERMFIRST"] =
        "static constexpr bool _firstCtorBlock = staticSymbolType != SymbolType::NonTerminal;\n"
        "\ttemplate <int = 0>\n"
        "\t\trequires(_firstCtorBlock)\n";
    cvars["TOKEN_CTOR_NONTERMFIRST"] =
        "static constexpr bool _firstCtorBlock = staticSymbolType == SymbolType::NonTerminal;\n"
        "\ttemplate <int = 0>\n"
        "\t\trequires(_firstCtorBlock)\n";
    cvars["BLOCK_ELSE"] = "template <int = 0>\n\t\trequires(!_firstCtorBlock)";
    cvars["TOKEN_CTOR_END"] = "";
    cvars["TOKEN_CLASSNAME_TOPNODE"] =
        tokenClassOf(symbols[static_cast<size_t>(lang->startSymbolIndex())]);
    // The class of the merged Error tokens: the grammar's own Error symbol, whatever its name.
    cvars["TOKEN_CLASSNAME_ERROR"] =
        tokenClassOf(symbols[static_cast<size_t>(lang->errorSymbolIndex())]);
    size_t longest = 1;
    for (const Symbol& symbol : symbols)
        longest = std::max(longest, symbol.name.size());
    cvars["TOKEN_NAME_CAPACITY"] = std::to_string(longest);

    genTokenChains();
    genStaticData();
}

void Config::genSVars() {
    const std::string tc = cvars.at("TOKEN_CLASSNAME");
    StoreVar acceptTerm;
    acceptTerm.numId = static_cast<int32_t>(symbols.size());
    acceptTerm.filter = [this](int32_t row) {
        return symbols[static_cast<size_t>(row)].type != SymbolType::NonTerminal;
    };
    acceptTerm.subExpandMap["TOKEN_CLASSNAME"] = [this](int32_t row) {
        return tokenClassOf(symbols[static_cast<size_t>(row)]);
    };
    acceptTerm.subFinalize = [](const std::string& text, int32_t row) {
        return sformat("\t\t\t\tcase {}:{}\tbreak;\n\n", row, text);
    };
    acceptTerm.finalize = [](const std::string& text) {
        return "switch(symbol->id)\n\t\t\t\t{\n" + text +
               "\t\t\t\tdefault:\n"
               "\t\t\t\t\tthrow ::varnex::InternalException(::kellorn::util::sformat("
               "\"Accepting unexpected symbol #{}\", symbol->id));\n"
               "\t\t\t\t}";
    };
    // The lexer holds the accepted symbol by pointer, where the chosen action is a value.
    svars["ACCEPT_TERM"] = std::move(acceptTerm);

    StoreVar reduce;
    reduce.numId = static_cast<int32_t>(rules.size());
    reduce.filter = [](int32_t) {
        return true;
    };
    reduce.subExpandMap["TOKEN_CLASSNAME"] = [this, tc](int32_t row) {
        const Rule& rule = rules[static_cast<size_t>(row)];
        return sformat("{}<{}, {}>", tc,
                       quoted(symbols[static_cast<size_t>(rule.symbolIndex)].name), row);
    };
    reduce.subFinalize = [](const std::string& text, int32_t row) {
        return sformat("\t\t\t\t\t\tcase {}:{}\tbreak;\n", row, text);
    };
    reduce.finalize = [](const std::string& text) {
        return "switch(chosenAction.target)\n\t\t\t\t\t\t{\n" + text +
               "\t\t\t\t\t\tdefault:\n"
               "\t\t\t\t\t\t\tthrow ::varnex::InternalException(::kellorn::util::sformat("
               "\"Reducing to unexpected rule #{}\", chosenAction.target));\n"
               "\t\t\t\t\t\t}";
    };
    svars["REDUCE"] = std::move(reduce);
}

void Config::genMVars() {
    mvars["STATIC_IDENT"] = [this](const std::string& text) {
        return staticIdent(text);
    };
    mvars["LANG_IDENT"] = [this](const std::string& text) {
        return langIdent(text);
    };
    // Include guards of the whole package: languages of one last name may meet in a program.
    mvars["PACKAGE_GUARD"] = [this](const std::string& text) {
        return packageWord(cmdArgs.outputPackage) + "_" + text;
    };
}

} // namespace tools::gramforge
