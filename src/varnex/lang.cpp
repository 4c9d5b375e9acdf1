// The engine's own Language members, compiled once here rather than in every program that
// includes the header.
#include "varnex/lang.h"

#include "varnex/file.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"
#include "kellorn/util/unicode.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace varnex {

// Fills a language from a loaded table file, finds rules by symbol names, and runs lexing and
// parsing. Text reaches the parser along one path: a file is read and decoded by lexFileX,
// lexCodeX turns text into tokens, and parseTokensX takes those tokens. The runs share the `lexer`
// and `parser` members, which each new run replaces. These calls are virtual, so a derived
// language that overrides lexCodeX or parseTokensX changes the file and text entry points too.
Language::~Language() = default;

// The file is loaded before the delegated constructor starts, so a load failure leaves no
// half-filled language behind.
Language::Language(const std::string& filename) : Language(CGTFile(filename), filename) {}

// Members are assigned directly, without the table setters' index resets, because a language under
// construction has no index yet.
Language::Language(CGTFile&& file, const std::string& filename) {
    this->filename(filename);
    symbolLookup = std::move(file.symbolLookup);
    _name = std::move(file.name);
    _ver = std::move(file.ver);
    _author = std::move(file.author);
    _about = std::move(file.about);
    _caseSensitive = file.caseSensitive;
    _startSymbolIndex = file.startSymbolIndex;
    _initialDFAState = file.initialDFAState;
    _initialLALRState = file.initialLALRState;
    _eofSymbolIndex = file.eofSymbolIndex;
    _errorSymbolIndex = file.errorSymbolIndex;
    _symbolTable = std::move(file.symbolTable);
    _charSetTable = std::move(file.charSetTable);
    _ruleTable = std::move(file.ruleTable);
    _dfaTable = std::move(file.dfaTable);
    _lalrTable = std::move(file.lalrTable);
}

int32_t Language::ruleIdOf(const std::string& head, const std::vector<std::string>& body) const {
    auto noSuchRule = [&] {
        return kellorn::util::Exception(
            kellorn::util::sformat("Rule does not exist: {} ::= {}", head, body));
    };
    // Ambiguity is tested first, so a name borne by two symbols gets the message listing their
    // types; a name borne by none is reported as a missing rule.
    auto checkName = [&](const std::string& name) {
        if (isSymbolNameAmbiguous(name))
            throw kellorn::util::Exception(kellorn::util::sformat(
                "Symbol '{}' is ambiguous, it could be any of the following types: {}\nVarnex "
                "does not yet support disambiguation of symbol names at runtime.",
                name, symbolTypesStrByName(name)));
        if (!isSymbolNameValid(name))
            throw noSuchRule();
    };
    for (const std::string& name : body)
        checkName(name);
    // One copy serves the whole search, as each call of the getter copies the table.
    const std::vector<Rule> rules = ruleTable();
    if (rules.empty())
        throw noSuchRule();
    checkName(head);
    // Checked against lookupSymbol itself too, in case a derived language answers the name
    // tests from other data than its look-up.
    auto firstId = [&](const std::string& name) {
        const std::vector<Symbol> symbols = lookupSymbol(name);
        if (symbols.empty())
            throw noSuchRule();
        return symbols.front().id;
    };
    const int32_t headId = firstId(head);
    std::vector<int32_t> bodyIds;
    bodyIds.reserve(body.size());
    for (const std::string& name : body)
        bodyIds.push_back(firstId(name));
    // Ids must agree in number and order: with head 5 and body {7, 3}, a rule 5 ::= {3, 7} is
    // passed over. Of equal rules the lowest index wins.
    for (size_t i = 0; i < rules.size(); ++i)
        if (rules[i].symbolIndex == headId && rules[i].subSymbolIndicies == bodyIds)
            return static_cast<int32_t>(i);
    throw noSuchRule();
}

Symbol Language::symbolAt(int32_t index, std::string_view which) const {
    // The check and the read use the same copy, so they cannot disagree about the length.
    const std::vector<Symbol> table = symbolTable();
    if (indexOutside(index, table.size()))
        throw InternalException(
            kellorn::util::sformat("{} symbol index {} lies outside the symbol table (length {})",
                                   which, index, table.size()));
    return table[static_cast<size_t>(index)];
}

std::shared_ptr<Lexer> Language::lexCodeX(std::string_view source, const std::string& filename) {
    auto run = std::make_shared<Lexer>();
    lexer = run;
    // shared_from_this raises std::bad_weak_ptr if no shared_ptr owns the language.
    run->process(source, shared_from_this(), filename);
    return run;
}

std::shared_ptr<Parser> Language::parseTokensX(const std::vector<std::shared_ptr<Token>>& tokens,
                                               const std::string& filename,
                                               const std::shared_ptr<Lexer>& lexer) {
    auto run = std::make_shared<Parser>();
    // Stored before the run, so a parser whose run throws can still be inspected through the
    // member.
    parser = run;
    run->process(tokens, shared_from_this(), filename, lexer);
    return run;
}

std::shared_ptr<Lexer> Language::lexFileX(const std::string& filename) {
    auto cannotRead = [&] {
        return kellorn::util::IOException(
            kellorn::util::sformat("Cannot read file '{}'", filename));
    };
    // Binary mode keeps line ends and the byte-order mark unchanged for the decoder.
    std::ifstream file(filename, std::ios::binary);
    if (!file)
        throw cannotRead();
    std::string bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        // A folder opens; reading it fails in the stream's own exception.
        throw cannotRead();
    }
    return lexCodeX(kellorn::util::unicode::decodeWithBom(bytes), filename);
}

std::shared_ptr<Parser> Language::parseFileX(const std::string& filename) {
    const std::shared_ptr<Lexer> run = lexFileX(filename);
    return parseTokensX(run->tokens(), filename, lexer);
}

std::shared_ptr<Parser> Language::parseCodeX(std::string_view source, const std::string& filename) {
    // If lexing throws, `parser` still holds the previous parsing run.
    const std::shared_ptr<Lexer> run = lexCodeX(source, filename);
    return parseTokensX(run->tokens(), filename, lexer);
}

} // namespace varnex
