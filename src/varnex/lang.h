// A loaded grammar: header data, the five tables, symbol look-ups, the entry points that lex and
// parse text, and the lexer and parser of its latest run. One header on purpose: the generator
// reads it as the template of a generated language module.
//
// This is the hub of the engine's headers: it declares Language, then brings in Token, Lexer and
// Parser (each of which includes this header first), then defines the entry points that need
// them all. Whichever of them a user includes first, each class is complete before its users.
//
// The comments that open with "/*+" are the generator's markers. What stands in a REM block is
// left out of a generated module, and what stands under VarnexGramForge is compiled only there.
/*+S:REM+*/
#if 0
/*+E:REM+*/
#include "varnex/lang.h"
/*+S:REM+*/
#endif
/*+E:REM+*/

// A generated language module includes this one, so the guard bears the whole package's name:
// two languages of one last name may meet in one program.
// clang-format off
#ifndef /*+S:TO:PACKAGE_GUARD+*/VARNEX_LANG_H/*+E:TO:PACKAGE_GUARD+*/
#define /*+S:TO:PACKAGE_GUARD+*/VARNEX_LANG_H/*+E:TO:PACKAGE_GUARD+*/
// clang-format on

#include "varnex/arena.h"
#include "varnex/base.h"
#include "varnex/dfaindex.h"
#include "varnex/exception.h"
#include "varnex/lalrindex.h"
#include "varnex/statictables.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"
#include "kellorn/util/functional.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>
/*+S:REM+*/
// For the engine's own Language alone; a generated module includes this header first.
#include "varnex/ruleindex.h"

#include <atomic>
#include <span>
/*+E:REM+*/
/*+P:SET_VERSION+*/
namespace /*+S:PACKAGE+*/ varnex /*+E:PACKAGE+*/ {

// clang-format off
class /*+S:TO:LANG_IDENT+*/Lexer/*+E:TO:LANG_IDENT+*/;
class /*+S:TO:LANG_IDENT+*/Parser/*+E:TO:LANG_IDENT+*/;
// clang-format on
/*+S:REM+*/
class CGTFile;
class Token;
class Varnex;
/*+E:REM+*/

#ifdef VarnexGramForge
// The engine's names, for the generated modules of this package and for the records' own
// source texts in the static data.
using ::varnex::CharSet;
using ::varnex::CommentType;
using ::varnex::DFAIndex;
using ::varnex::DFAState;
using ::varnex::DFAStateEdge;
using ::varnex::InternalException;
using ::varnex::LALRAction;
using ::varnex::LALRIndex;
using ::varnex::LALRState;
using ::varnex::Language;
using ::varnex::Lexer;
using ::varnex::LexError;
using ::varnex::LexException;
using ::varnex::makeCharSets;
using ::varnex::makeDFAStates;
using ::varnex::makeLALRStates;
using ::varnex::makeRules;
using ::varnex::makeSymbol;
using ::varnex::makeSymbolLookup;
using ::varnex::makeSymbols;
using ::varnex::ParseException;
using ::varnex::Parser;
using ::varnex::Rule;
using ::varnex::StaticCharSet;
using ::varnex::StaticDFAState;
using ::varnex::StaticLALRState;
using ::varnex::StaticRule;
using ::varnex::StaticSymbol;
using ::varnex::StaticSymbolEntry;
using ::varnex::SubTokenList;
using ::varnex::Symbol;
using ::varnex::SymbolType;
using ::varnex::Token;
using ::varnex::TokenArenaHandle;
using ::varnex::TokenToStringMode;
using ::varnex::UnexpectedEofException;
using ::varnex::UnexpectedTokenException;
#endif

/// Always held by std::shared_ptr: a table file is loaded through Varnex::loadCGT, a generated
/// language fills itself through the protected setters.
/*+S:LANG_INHERIT+*/ class Language
    : public std::enable_shared_from_this<Language> /*+E:LANG_INHERIT+*/ {
    /*+S:REM+*/
public:
    // Defined in lang.cpp: as the first virtual member, it puts the class's virtual table
    // (and so its other members) in the library alone.
    virtual ~Language();
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    virtual std::string name() const { return _name; }
    virtual std::string ver() const { return _ver; }
    virtual std::string author() const { return _author; }
    virtual std::string about() const { return _about; }
    virtual bool caseSensitive() const { return _caseSensitive; }
    virtual std::string filename() const { return _filename; }

    // The tables are handed out as copies, so callers cannot change the language through them.
    virtual std::vector<Symbol> symbolTable() const { return _symbolTable; }
    virtual std::vector<CharSet> charSetTable() const { return _charSetTable; }
    virtual std::vector<Rule> ruleTable() const { return _ruleTable; }
    virtual std::vector<DFAState> dfaTable() const { return _dfaTable; }
    virtual std::vector<LALRState> lalrTable() const { return _lalrTable; }

    virtual int32_t startSymbolIndex() const { return _startSymbolIndex; }
    virtual int32_t initialDFAState() const { return _initialDFAState; }
    virtual int32_t initialLALRState() const { return _initialLALRState; }
    virtual int32_t eofSymbolIndex() const { return _eofSymbolIndex; }
    virtual int32_t errorSymbolIndex() const { return _errorSymbolIndex; }

    /// The symbols bearing the name, in file order (names compared exactly: "<Value>").
    virtual std::vector<Symbol> symbolsByName(const std::string& name) const {
        return lookupSymbol(name);
    }
    virtual std::vector<SymbolType> symbolTypesByName(const std::string& name) const {
        return kellorn::util::map(lookupSymbol(name),
                                  [](const Symbol& symbol) { return symbol.type; });
    }
    /// "Terminal, CommentLine"; empty for a name no symbol bears.
    virtual std::string symbolTypesStrByName(const std::string& name) const {
        return symbolTypesToString(symbolTypesByName(name));
    }
    /// Index of the rule `head ::= body...`; an empty body finds an empty rule. Raises
    /// kellorn::util::Exception for an ambiguous name or when no rule matches.
    virtual int32_t ruleIdOf(const std::string& head, const std::vector<std::string>& body) const;
    virtual bool isSymbolNameValid(const std::string& name) const {
        return !lookupSymbol(name).empty();
    }
    virtual bool isSymbolNameAmbiguous(const std::string& name) const {
        return lookupSymbol(name).size() > 1;
    }
    /// Every distinct symbol name, in no particular order.
    virtual std::vector<std::string> uniqueSymbolNames() const {
        std::vector<std::string> names;
        names.reserve(symbolLookup.size());
        for (const auto& entry : symbolLookup)
            names.push_back(entry.first);
        return names;
    }
    /// Raise InternalException when the index lies outside the symbol table.
    virtual Symbol eofSymbol() const { return symbolAt(eofSymbolIndex(), "EOF"); }
    virtual Symbol errorSymbol() const { return symbolAt(errorSymbolIndex(), "Error"); }

    /// Lexes the text into a new Lexer, kept in `lexer` before the run starts. A LexException
    /// leaves `lexer` holding the failed run.
    virtual std::shared_ptr<Lexer> lexCodeX(std::string_view source, const std::string& filename);
    /// Parses a token list into a new Parser, kept in `parser`; the root is its `parseTreeX`.
    virtual std::shared_ptr<Parser> parseTokensX(const std::vector<std::shared_ptr<Token>>& tokens,
                                                 const std::string& filename,
                                                 const std::shared_ptr<Lexer>& lexer);
    /// Lexes a whole file, decoded by its byte-order mark; an unreadable file raises IOException.
    virtual std::shared_ptr<Lexer> lexFileX(const std::string& filename);
    virtual std::shared_ptr<Parser> parseFileX(const std::string& filename);
    virtual std::shared_ptr<Parser> parseCodeX(std::string_view source,
                                               const std::string& filename);

    /// The lexer of the latest lexing run, the parser of the latest parsing run.
    std::shared_ptr<Lexer> lexer;
    std::shared_ptr<Parser> parser;

protected:
    Language() = default;
    /// Loads a table file; LanguageNotFoundException or LanguageLoadException pass through.
    explicit Language(const std::string& filename);
    /// Takes over a table file already loaded; `filename` is the name it goes by.
    Language(CGTFile&& file, const std::string& filename);

    virtual void name(std::string value) { _name = std::move(value); }
    virtual void ver(std::string value) { _ver = std::move(value); }
    virtual void author(std::string value) { _author = std::move(value); }
    virtual void about(std::string value) { _about = std::move(value); }
    virtual void caseSensitive(bool value) { _caseSensitive = value; }
    virtual void filename(std::string value) { _filename = std::move(value); }
    virtual void startSymbolIndex(int32_t value) { _startSymbolIndex = value; }
    virtual void initialDFAState(int32_t value) { _initialDFAState = value; }
    virtual void initialLALRState(int32_t value) { _initialLALRState = value; }
    virtual void eofSymbolIndex(int32_t value) { _eofSymbolIndex = value; }
    virtual void errorSymbolIndex(int32_t value) { _errorSymbolIndex = value; }

    void symbolTable(std::vector<Symbol> table) { _symbolTable = std::move(table); }
    void charSetTable(std::vector<CharSet> table) {
        _charSetTable = std::move(table);
        _dfaIndex.reset();
    }
    void ruleTable(std::vector<Rule> table) {
        _ruleTable = std::move(table);
        _ruleIndexMade.store(nullptr, std::memory_order_relaxed);
        _ruleIndex.reset();
    }
    void dfaTable(std::vector<DFAState> table) {
        _dfaTable = std::move(table);
        _dfaIndex.reset();
    }
    void lalrTable(std::vector<LALRState> table) {
        _lalrTable = std::move(table);
        _lalrIndex.reset();
    }

    /// The symbols bearing the name, or none.
    virtual std::vector<Symbol> lookupSymbol(const std::string& name) const {
        auto found = symbolLookup.find(name);
        return found == symbolLookup.end() ? std::vector<Symbol>() : found->second;
    }

    std::string _name;
    std::string _ver;
    std::string _author;
    std::string _about;
    bool _caseSensitive = false;
    std::string _filename;
    std::map<std::string, std::vector<Symbol>> symbolLookup;
    std::vector<Symbol> _symbolTable;
    std::vector<CharSet> _charSetTable;
    std::vector<Rule> _ruleTable;
    std::vector<DFAState> _dfaTable;
    std::vector<LALRState> _lalrTable;
    int32_t _startSymbolIndex = 0;
    int32_t _initialDFAState = 0;
    int32_t _initialLALRState = 0;
    int32_t _eofSymbolIndex = 0;
    int32_t _errorSymbolIndex = 0;

private:
    friend class Varnex;
    // A run reads the stored tables directly rather than through the copying getters, and so
    // does a token's question whether it matches a rule.
    friend class Lexer;
    friend class Parser;
    friend class Token;

    Symbol symbolAt(int32_t index, std::string_view which) const;
    /// The symbols bearing the name as the look-up holds them, nothing copied; none for a name
    /// no symbol bears. A generated language's look-up holds what its constant data answers.
    std::span<const Symbol> storedSymbols(const std::string& name) const {
        auto found = symbolLookup.find(name);
        return found == symbolLookup.end() ? std::span<const Symbol>() : found->second;
    }
    /// Made on the first question for a rule and kept until the rule table is set anew.
    const RuleIndex& ruleIndex() const {
        if (const RuleIndex* made = _ruleIndexMade.load(std::memory_order_acquire))
            return *made;
        const std::lock_guard<std::mutex> lock(_indexMutex);
        if (!_ruleIndex)
            _ruleIndex = std::make_unique<const RuleIndex>(_ruleTable);
        _ruleIndexMade.store(_ruleIndex.get(), std::memory_order_release);
        return *_ruleIndex;
    }
    /// Made on a lexer's first run, once it has checked the tables, and kept until either of
    /// the two tables is set anew.
    const DFAIndex& dfaIndex() const {
        const std::lock_guard<std::mutex> lock(_indexMutex);
        if (!_dfaIndex)
            _dfaIndex = std::make_unique<const DFAIndex>(_dfaTable, _charSetTable);
        return *_dfaIndex;
    }

    /// Made on a parser's first run, once it has checked the tables, and kept until the LALR
    /// table is set anew.
    const LALRIndex& lalrIndex() const {
        const std::lock_guard<std::mutex> lock(_indexMutex);
        if (!_lalrIndex)
            _lalrIndex = std::make_unique<const LALRIndex>(_lalrTable);
        return *_lalrIndex;
    }

    // Lexers and parsers of their own may run on one language in several threads at once;
    // the first runs must not make an index twice.
    mutable std::mutex _indexMutex;
    mutable std::unique_ptr<const DFAIndex> _dfaIndex;
    mutable std::unique_ptr<const LALRIndex> _lalrIndex;
    mutable std::unique_ptr<const RuleIndex> _ruleIndex;
    /// `_ruleIndex` once made: read without the lock, since tokens ask on every node.
    mutable std::atomic<const RuleIndex*> _ruleIndexMade{nullptr};
/*+E:REM+*/
#ifdef VarnexGramForge
    // clang-format off
public:
    /*+P:LANG_STATICDATA+*/

    std::shared_ptr<Lexer> lexCodeX(std::string_view source, const std::string& filename) override;
    std::shared_ptr<Parser> parseTokensX(const std::vector<std::shared_ptr<Token>>& tokens,
                                         const std::string& filename,
                                         const std::shared_ptr<Lexer>& lexer) override;
    bool isSymbolNameValid(const std::string& name) const override {
        return /*+S:TO:STATIC_IDENT+*/isSymbolNameValid/*+E:TO:STATIC_IDENT+*/(name);
    }
    bool isSymbolNameAmbiguous(const std::string& name) const override {
        return /*+S:TO:STATIC_IDENT+*/isSymbolNameAmbiguous/*+E:TO:STATIC_IDENT+*/(name);
    }
    std::vector<std::string> uniqueSymbolNames() const override {
        return /*+S:TO:STATIC_IDENT+*/uniqueSymbolNames/*+E:TO:STATIC_IDENT+*/();
    }
    Symbol eofSymbol() const override { return /*+S:TO:STATIC_IDENT+*/eofSymbol/*+E:TO:STATIC_IDENT+*/(); }
    Symbol errorSymbol() const override { return /*+S:TO:STATIC_IDENT+*/errorSymbol/*+E:TO:STATIC_IDENT+*/(); }

    // The entry points again, handing back this language's own lexer and parser.
    virtual std::shared_ptr</*+P:LEXER_CLASSNAME+*/> lexCode(std::string_view source, const std::string& filename);
    virtual std::shared_ptr</*+P:PARSER_CLASSNAME+*/> parseTokens(const std::vector<std::shared_ptr<Token>>& tokens,
                                                    const std::string& filename,
                                                    const std::shared_ptr<Lexer>& lexer);
    virtual std::shared_ptr</*+P:LEXER_CLASSNAME+*/> lexFile(const std::string& filename);
    virtual std::shared_ptr</*+P:PARSER_CLASSNAME+*/> parseFile(const std::string& filename);
    virtual std::shared_ptr</*+P:PARSER_CLASSNAME+*/> parseCode(std::string_view source, const std::string& filename);

    /// The symbols bearing the name, from the compiled-in selection.
    static std::vector<Symbol> /*+S:TO:STATIC_IDENT+*/lookupSymbol/*+E:TO:STATIC_IDENT+*/(const std::string& name) {
        /*+P:LOOKUP_SYMBOL+*/
    }
    static bool /*+S:TO:STATIC_IDENT+*/isSymbolNameValid/*+E:TO:STATIC_IDENT+*/(const std::string& name) {
        return !/*+S:TO:STATIC_IDENT+*/lookupSymbol/*+E:TO:STATIC_IDENT+*/(name).empty();
    }
    static bool /*+S:TO:STATIC_IDENT+*/isSymbolNameAmbiguous/*+E:TO:STATIC_IDENT+*/(const std::string& name) {
        return /*+S:TO:STATIC_IDENT+*/lookupSymbol/*+E:TO:STATIC_IDENT+*/(name).size() > 1;
    }
    static std::vector<std::string> /*+S:TO:STATIC_IDENT+*/uniqueSymbolNames/*+E:TO:STATIC_IDENT+*/() {
        return {staticUniqueSymbolNameArray.begin(), staticUniqueSymbolNameArray.end()};
    }
    static Symbol /*+S:TO:STATIC_IDENT+*/eofSymbol/*+E:TO:STATIC_IDENT+*/() {
        return /*+S:TO:STATIC_IDENT+*/symbolAt/*+E:TO:STATIC_IDENT+*/(staticEofSymbolIndex, "EOF");
    }
    static Symbol /*+S:TO:STATIC_IDENT+*/errorSymbol/*+E:TO:STATIC_IDENT+*/() {
        return /*+S:TO:STATIC_IDENT+*/symbolAt/*+E:TO:STATIC_IDENT+*/(staticErrorSymbolIndex, "Error");
    }

protected:
    std::vector<Symbol> lookupSymbol(const std::string& name) const override {
        return /*+S:TO:STATIC_IDENT+*/lookupSymbol/*+E:TO:STATIC_IDENT+*/(name);
    }

private:
    // The one instance is made below; the tables are the static data above.
    /*+P:LANG_CLASSNAME+*/() {
        /*+P:LANG_INIT+*/
    }
    friend std::shared_ptr</*+P:LANG_CLASSNAME+*/> /*+S:TO:LANG_IDENT+*/makeLanguage/*+E:TO:LANG_IDENT+*/();

    static Symbol /*+S:TO:STATIC_IDENT+*/symbolAt/*+E:TO:STATIC_IDENT+*/(int32_t index, std::string_view which) {
        if (index < 0 || static_cast<size_t>(index) >= staticSymbolTable.size())
            throw InternalException(kellorn::util::sformat(
                "{} symbol index {} lies outside the symbol table (length {})", which, index,
                staticSymbolTable.size()));
        return makeSymbol(staticSymbolTable[static_cast<size_t>(index)]);
    }
    // clang-format on
#endif
};

#ifdef VarnexGramForge
// clang-format off
inline std::shared_ptr</*+P:LANG_CLASSNAME+*/> /*+S:TO:LANG_IDENT+*/makeLanguage/*+E:TO:LANG_IDENT+*/() {
    return std::shared_ptr</*+P:LANG_CLASSNAME+*/>(new /*+P:LANG_CLASSNAME+*/());
}

/// The language's one instance, made at program start; its token classes take their symbols
/// from it. Never destroyed, so that it outlives every token, those of static objects too.
inline const std::shared_ptr</*+P:LANG_CLASSNAME+*/>& /*+P:LANG_INSTNAME+*/ =
    *new const std::shared_ptr</*+P:LANG_CLASSNAME+*/>(/*+S:TO:LANG_IDENT+*/makeLanguage/*+E:TO:LANG_IDENT+*/());
// clang-format on
#endif

// clang-format off
} // namespace /*+S:PACKAGE+*/varnex/*+E:PACKAGE+*/
// clang-format on

// The token, lexer and parser modules join here, followed by the entry points' definitions,
// so that whichever engine header comes first, Language is complete before they are read.
#include "varnex/lexer.h"
#include "varnex/parser.h"
#include "varnex/token.h"
/*+S:REM+*/
#if 0
/*+E:REM+*/
#include "lexer.h"
#include "parser.h"
#include "token.h"
// Each of them switched the generated code off at its end.
/*+P:SET_VERSION+*/
/*+S:REM+*/
#endif
/*+E:REM+*/

namespace /*+S:PACKAGE+*/ varnex /*+E:PACKAGE+*/ {
#ifdef VarnexGramForge
// clang-format off
inline std::shared_ptr<Lexer> /*+P:LANG_CLASSNAME+*/::lexCodeX(std::string_view source,
                                                 const std::string& filename) {
    auto run = std::make_shared</*+P:LEXER_CLASSNAME+*/>();
    lexer = run;
    run->process(source, shared_from_this(), filename);
    return run;
}

inline std::shared_ptr<Parser>
/*+P:LANG_CLASSNAME+*/::parseTokensX(const std::vector<std::shared_ptr<Token>>& tokens,
                       const std::string& filename, const std::shared_ptr<Lexer>& lexer) {
    auto run = std::make_shared</*+P:PARSER_CLASSNAME+*/>();
    parser = run;
    run->process(tokens, shared_from_this(), filename, lexer);
    return run;
}

inline std::shared_ptr</*+P:LEXER_CLASSNAME+*/> /*+P:LANG_CLASSNAME+*/::lexCode(std::string_view source,
                                                        const std::string& filename) {
    return std::dynamic_pointer_cast</*+P:LEXER_CLASSNAME+*/>(lexCodeX(source, filename));
}

inline std::shared_ptr</*+P:PARSER_CLASSNAME+*/>
/*+P:LANG_CLASSNAME+*/::parseTokens(const std::vector<std::shared_ptr<Token>>& tokens,
                           const std::string& filename, const std::shared_ptr<Lexer>& lexer) {
    return std::dynamic_pointer_cast</*+P:PARSER_CLASSNAME+*/>(parseTokensX(tokens, filename, lexer));
}

inline std::shared_ptr</*+P:LEXER_CLASSNAME+*/> /*+P:LANG_CLASSNAME+*/::lexFile(const std::string& filename) {
    return std::dynamic_pointer_cast</*+P:LEXER_CLASSNAME+*/>(lexFileX(filename));
}

inline std::shared_ptr</*+P:PARSER_CLASSNAME+*/> /*+P:LANG_CLASSNAME+*/::parseFile(const std::string& filename) {
    return std::dynamic_pointer_cast</*+P:PARSER_CLASSNAME+*/>(parseFileX(filename));
}

inline std::shared_ptr</*+P:PARSER_CLASSNAME+*/> /*+P:LANG_CLASSNAME+*/::parseCode(std::string_view source,
                                                           const std::string& filename) {
    return std::dynamic_pointer_cast</*+P:PARSER_CLASSNAME+*/>(parseCodeX(source, filename));
}
// clang-format on
#endif

// clang-format off
} // namespace /*+S:PACKAGE+*/varnex/*+E:PACKAGE+*/
// clang-format on

#ifdef VarnexGramForge
#undef VarnexGramForge
#endif
#endif
