// The engine's own Language members, compiled once here rather than in every program that
// includes the header.
#include "varnex/lang.h"

#include "varnex/file.h"
#include "varnex/ruleindex.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"
#include "kellorn/util/unicode.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnex {

// Fills a language from a loaded table file, turns a rule given by symbol names into its index,
// and starts lexing and parsing runs. The file and text entry points all pass through lexCodeX,
// and the parsing ones go on to parseTokensX with the tokens it produced. Each run gets a new
// object, stored in the member lexer or parser before processing begins. The calls are virtual, so
// an overriding language substitutes its own run classes.
Language::~Language() = default;

// The file is loaded in full before any member is set, so a load failure leaves no language
// behind.
Language::Language(const std::string& filename) : Language(CGTFile(filename), filename) {}

// Strings and tables are moved out, so the caller's file object is spent afterwards. Members are
// assigned directly because no index has been made yet that a table setter would have to drop.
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

// Names become ids in the order body, then head, so an ambiguous body name is reported even when
// the head is unknown.
int32_t Language::ruleIdOf(const std::string& head, const std::vector<std::string>& body) const {
    // Asked for every node of a tree, so it reads the look-up and the rule table as they are
    // held, without a copy of either.
    auto noSuchRule = [&] {
        return kellorn::util::Exception(
            kellorn::util::sformat("Rule does not exist: {} ::= {}", head, body));
    };
    // An unknown name gets the same error as an unmatched rule, since no rule can contain it.
    auto idOf = [&](const std::string& name) {
        const std::span<const Symbol> symbols = storedSymbols(name);
        if (symbols.size() > 1)
            throw kellorn::util::Exception(kellorn::util::sformat(
                "Symbol '{}' is ambiguous, it could be any of the following types: {}\nVarnex "
                "does not yet support disambiguation of symbol names at runtime.",
                name, symbolTypesStrByName(name)));
        if (symbols.empty())
            throw noSuchRule();
        return symbols.front().id;
    };
    std::vector<int32_t> bodyIds;
    bodyIds.reserve(body.size());
    for (const std::string& name : body)
        bodyIds.push_back(idOf(name));
    // Checked after the body names but before the head, so with no rules an ambiguous head is
    // reported as a missing rule.
    if (_ruleTable.empty())
        throw noSuchRule();
    const int32_t rule = ruleIndex().ruleOf(idOf(head), bodyIds);
    if (rule == RuleIndex::noRule)
        throw noSuchRule();
    return rule;
}

Symbol Language::symbolAt(int32_t index, std::string_view which) const {
    // One copy from the virtual getter serves both the check and the read. With 12 symbols the
    // last valid index is 11.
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
    // shared_from_this needs a shared_ptr to own the language already; otherwise it throws
    // std::bad_weak_ptr.
    run->process(source, shared_from_this(), filename);
    return run;
}

std::shared_ptr<Parser> Language::parseTokensX(const std::vector<std::shared_ptr<Token>>& tokens,
                                               const std::string& filename,
                                               const std::shared_ptr<Lexer>& lexer) {
    auto run = std::make_shared<Parser>();
    parser = run;
    run->process(tokens, shared_from_this(), filename, lexer);
    return run;
}

std::shared_ptr<Lexer> Language::lexFileX(const std::string& filename) {
    auto cannotRead = [&] {
        return kellorn::util::IOException(
            kellorn::util::sformat("Cannot read file '{}'", filename));
    };
    // Binary mode hands the decoder the bytes untranslated, line endings included.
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

// If lexing throws, parsing never starts and parser keeps its earlier run.
std::shared_ptr<Parser> Language::parseFileX(const std::string& filename) {
    const std::shared_ptr<Lexer> run = lexFileX(filename);
    // The lexer passed here is the member that lexCodeX set inside lexFileX, not the parameter of
    // that name in parseTokensX.
    return parseTokensX(run->tokens(), filename, lexer);
}

std::shared_ptr<Parser> Language::parseCodeX(std::string_view source, const std::string& filename) {
    const std::shared_ptr<Lexer> run = lexCodeX(source, filename);
    return parseTokensX(run->tokens(), filename, lexer);
}

} // namespace varnex
