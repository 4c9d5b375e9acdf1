// The LALR(1) parser: turns the token list of one lexing run into a parse tree, one nonterminal
// token per reduction. One header on purpose: the generator reads it as the template of a
// generated parser.
//
// The comments that open with "/*+" are the generator's markers. What stands in a REM block is
// left out of a generated module, and what stands under VarnexGramForge is compiled only there.
#include "varnex/lang.h"
/*+S:REM+*/
#if 0
/*+E:REM+*/
#include "token.h"
#include "varnex/parser.h"
/*+S:REM+*/
#endif
/*+E:REM+*/

// A generated parser module includes this one, so the guard bears the whole package's name.
// clang-format off
#ifndef /*+S:TO:PACKAGE_GUARD+*/VARNEX_PARSER_H/*+E:TO:PACKAGE_GUARD+*/
#define /*+S:TO:PACKAGE_GUARD+*/VARNEX_PARSER_H/*+E:TO:PACKAGE_GUARD+*/
// clang-format on

#include "varnex/arena.h"
#include "varnex/base.h"
#include "varnex/exception.h"
#include "varnex/lalrindex.h"
#include "varnex/lexer.h"
#include "varnex/token.h"

#include "kellorn/util/format.h"

#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

/*+P:SET_VERSION+*/
namespace /*+S:PACKAGE+*/ varnex /*+E:PACKAGE+*/ {

/// What one parsing run leaves behind. Always held by std::shared_ptr: the parse exceptions
/// refer to it. It has no error recovery: the first token without an action ends the run.
/*+S:PARSER_INHERIT+*/ class Parser
    : public std::enable_shared_from_this<Parser> /*+E:PARSER_INHERIT+*/ {
public:
    /*+S:REM+*/
    // Defined in parser.cpp: as the first virtual member, it puts the class's virtual table
    // (and so its other members) in the library alone.
    virtual ~Parser();
    /*+E:REM+*/

    /// Parses the tokens (whitespace, comments and errors among them, EOF last) and returns the
    /// root, also left in parseTreeX. Every field is reset first, so a parser may run again.
    virtual std::shared_ptr<Token> process(const std::vector<std::shared_ptr<Token>>& tokens,
                                           const std::shared_ptr<Language>& lang,
                                           const std::string& filename,
                                           const std::shared_ptr<Lexer>& lexer);
    /*+S:REM+*/
    /// A debugging aid: the token stack on standard output, bottom first.
    void displayStack() const;

    /// The rule of every reduction, in order.
    std::vector<int32_t> rulesUsed;
    std::vector<std::shared_ptr<Token>> tokenStack;
    /// The state that was current when each token of tokenStack was pushed.
    std::vector<int32_t> stateStack;
    /// The root after a successful run; null before it and after a failed one.
    std::shared_ptr<Token> parseTreeX;
    /// May be null; only gives error messages their column.
    std::shared_ptr<Lexer> lexer;
    /// Weak: the language keeps its latest parser.
    std::weak_ptr<Language> lang;
    std::string filename;
    /// The token read last, passed-over ones included.
    std::shared_ptr<Token> currTok;
    /// The next token to read; while an action is chosen and carried out, the look-ahead.
    int32_t tokIndex = 0;
    int32_t state = 0;

protected:
    /// Borrows the language's LALR, rule and symbol tables for a run, once every state, rule
    /// and symbol index in them has been found inside the tables.
    virtual void getTables(const Language& lang);

    std::span<const LALRState> lalrTable;
    std::span<const Rule> ruleTable;
    std::span<const Symbol> symbolTable;
    /// The language's look-up of the LALR actions, lent with the tables.
    const LALRIndex* lalrIndex = nullptr;
    /*+E:REM+*/
#ifdef VarnexGramForge
    /// The root after a successful run as the class of the start symbol; the same object as
    /// parseTreeX. A failed run leaves it as it was.
    // clang-format off
    std::shared_ptr</*+P:TOKEN_CLASSNAME_TOPNODE+*/> parseTree;
    // clang-format on
#endif
};

// clang-format off
inline std::shared_ptr<Token>
/*+S:TO:LANG_IDENT+*/Parser/*+E:TO:LANG_IDENT+*/::process(const std::vector<std::shared_ptr<Token>>& tokens,
                                                         const std::shared_ptr<Language>& lang,
                                                         const std::string& filename,
                                                         const std::shared_ptr<Lexer>& lexer) {
    // clang-format on
    using kellorn::util::sformat;
    if (!lang)
        throw kellorn::util::IllegalArgumentException("Parser.process: no language");
    const std::shared_ptr<Parser> self = shared_from_this();
    tokenStack.clear();
    stateStack.clear();
    rulesUsed.clear();
    parseTreeX = nullptr;
    currTok = nullptr;
    this->lexer = lexer;
    this->lang = lang;
    this->filename = filename;
    tokIndex = 0;
    state = lang->initialLALRState();
    getTables(*lang);
    // The tables stay the language's; they are lent for this run only.
    struct ReturnTables {
        // clang-format off
        /*+S:TO:LANG_IDENT+*/Parser/*+E:TO:LANG_IDENT+*/& parser;
        // clang-format on
        ~ReturnTables() {
            parser.lalrTable = {};
            parser.ruleTable = {};
            parser.symbolTable = {};
            parser.lalrIndex = nullptr;
        }
    } returnTables{*this};
    if (state < 0 || static_cast<size_t>(state) >= lalrTable.size())
        throw InternalException(self, sformat("Initial LALR state #{} lies outside the LALR table "
                                              "(length {})",
                                              state, lalrTable.size()));
    if (tokens.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw InternalException(self, sformat("{} tokens are too many to parse", tokens.size()));
    // The run's nonterminals share blocks of memory that live as long as the last of them.
    const TokenArenaHandle arena;
    // Every list of children is made in the run's memory too.
    const auto listAllocator = arena.listAllocator<std::shared_ptr<Token>>();
    /*+S:REM+*/
    // One copy of each symbol serves all the nonterminals of the run, kept by their memory.
    const auto symbols = arena.lend(
        std::make_shared<const std::vector<Symbol>>(symbolTable.begin(), symbolTable.end()));
    /*+E:REM+*/
    bool accepted = false;
    LALRAction chosenAction;
    bool found = false;

    // Every action reads the look-ahead again; it is taken from the list only when it changes.
    int32_t currTokIndex = -1;
    auto getPendingToken = [&]() -> const std::shared_ptr<Token>& {
        bool blockComment = false;
        bool lineComment = false;
        for (;;) {
            if (static_cast<size_t>(tokIndex) >= tokens.size())
                throw UnexpectedEofException(self);
            if (tokIndex != currTokIndex) {
                currTok = tokens[tokIndex];
                currTokIndex = tokIndex;
            }
            ++tokIndex;
            if (!currTok)
                throw InternalException(self,
                                        sformat("Token #{} of the list is null", tokIndex - 1));
            const SymbolType type = currTok->type();
            if (!blockComment && !lineComment) {
                lineComment = type == SymbolType::CommentLine;
                blockComment = type == SymbolType::CommentStart;
            } else if (lineComment) {
                // The end of the text ends a line comment as a line break does.
                const std::string text = currTok->toString(TokenToStringMode::Full);
                lineComment =
                    type != SymbolType::Eof && text.find_first_of("\n\r") == std::string::npos;
            } else if (type == SymbolType::CommentEnd) {
                blockComment = false;
            }
            if (!blockComment && !lineComment &&
                (type == SymbolType::Terminal || type == SymbolType::Eof)) {
                --tokIndex;
                return currTok;
            }
        }
    };

    auto shift = [&] {
        tokenStack.push_back(getPendingToken());
        stateStack.push_back(state);
        ++tokIndex;
    };

    // The first action of the state on the token's symbol, as found by searching the actions
    // in table order.
    auto lookupAction = [&](const Token& token) {
        const int32_t index = lalrIndex->actionIndex(state, token.id());
        found = index != LALRIndex::noAction;
        if (found)
            chosenAction = lalrTable[state].actions[static_cast<size_t>(index)];
    };

    // Between two shifts the look-ahead stays the same, so reductions could only go on for ever
    // in a table with a goto loop. They then either come back to a state at the same stack
    // height with nothing below it changed, or grow the stack by more than there are states.
    // The states made current since the last shift are kept with their heights, ascending.
    std::vector<std::pair<int32_t, size_t>> sinceShift;
    size_t shiftHeight = 0;
    auto noteState = [&] {
        const size_t height = tokenStack.size();
        while (!sinceShift.empty() && sinceShift.back().second > height)
            sinceShift.pop_back();
        bool again = height > shiftHeight + lalrTable.size();
        for (auto noted = sinceShift.rbegin();
             noted != sinceShift.rend() && noted->second == height; ++noted)
            again = again || noted->first == state;
        if (again)
            throw InternalException(
                self, sformat("Reductions go round through LALR state #{} without reading a token",
                              state));
        sinceShift.emplace_back(state, height);
    };
    auto forgetStates = [&] {
        sinceShift.clear();
        shiftHeight = tokenStack.size();
    };
    noteState();

    while (!accepted) {
        lookupAction(*getPendingToken());
        if (!found)
            throw UnexpectedTokenException(self);
        switch (chosenAction.type) {
        case LALRAction::Type::Shift:
            shift();
            state = chosenAction.target;
            forgetStates();
            noteState();
            break;
        case LALRAction::Type::Reduce: {
            const int32_t ruleIndex = chosenAction.target;
            const Rule& rule = ruleTable[ruleIndex];
            const size_t n = rule.subSymbolIndicies.size();
            if (tokenStack.size() < n)
                throw InternalException(
                    self, sformat("Tried to reduce more tokens than exist on the stack. Have {}, "
                                  "need {}, rule #{}",
                                  tokenStack.size(), n, ruleIndex));
            rulesUsed.push_back(ruleIndex);
            // A new list: pushing onto the stack later must not change a token already built.
            SubTokenList children(listAllocator);
            if (n != 0) {
                const size_t start = tokenStack.size() - n;
                children.assign(std::make_move_iterator(tokenStack.begin() + start),
                                std::make_move_iterator(tokenStack.end()));
                tokenStack.resize(start);
                state = stateStack[start];
                stateStack.resize(start);
            }
            std::shared_ptr<Token> newToken;
            /*+S:REDUCE+*/
            newToken = std::allocate_shared<Token>(
                arena.allocator<Token>(),
                Token::SharedSymbol(symbols, &(*symbols)[rule.symbolIndex]), std::move(children),
                lang, ruleIndex);
            /*+E:REDUCE+*/
            /*+S:REM+*/
#if 0
            // clang-format off
            /*+E:REM+*//*+S:REDUCE:STORE+*/
							newToken = /*+S:TO:LANG_IDENT+*/makeToken/*+E:TO:LANG_IDENT+*/</*+P:REDUCE:TOKEN_CLASSNAME+*/>(arena, std::move(children), lang);
						/*+E:REDUCE:STORE+*//*+S:REM+*/
            // clang-format on
#endif
            /*+E:REM+*/
            tokenStack.push_back(std::move(newToken));
            stateStack.push_back(state);
            const Token& reduced = *tokenStack.back();
            if (reduced.subX.size() != n)
                throw InternalException(
                    self, sformat("Reduced an incorrent number of tokens. Expected {}, Actual {}",
                                  n, reduced.subX.size()));
            for (size_t i = 0; i < n; ++i) {
                const Token& sub = *reduced.subX[i];
                if (sub.id() != rule.subSymbolIndicies[i])
                    throw InternalException(
                        self, sformat("Reduced token #{} does not match rule. Expected \"{}\", "
                                      "Actual \"{}\"",
                                      i, symbolTable[rule.subSymbolIndicies[i]].name, sub.name()));
            }
            lookupAction(reduced);
            if (!found)
                throw ParseException(self, "Couldn't find appropriate goto after reduction.");
            if (chosenAction.type != LALRAction::Type::Goto)
                throw InternalException(
                    self, sformat("After reduction, found action type #{} instead of goto.",
                                  static_cast<int32_t>(chosenAction.type)));
            state = chosenAction.target;
            noteState();
            break;
        }
        case LALRAction::Type::Goto:
            throw InternalException(self, "Unexpected Goto");
        case LALRAction::Type::Accept:
            if (int64_t{tokIndex} < static_cast<int64_t>(tokens.size()) - 1)
                throw InternalException(
                    self, sformat("Extra tokens exist beyond end of parsing. Current token: #{} "
                                  "of {}",
                                  tokIndex, tokens.size()));
            accepted = true;
            break;
        default:
            throw InternalException(
                self, sformat("Unknown action type (#{}) found when parsing. LALR state #{}",
                              static_cast<int32_t>(chosenAction.type), state));
        }
        if (tokenStack.size() != stateStack.size())
            throw InternalException(self,
                                    sformat("tokenStack[{}] and stateStack[{}] sizes out of sync.",
                                            tokenStack.size(), stateStack.size()));
    }

    if (tokenStack.size() != 1)
        throw InternalException(sformat(
            "At end of parsing, length of token stack is {}, expected 1.", tokenStack.size()));
    const std::shared_ptr<Token>& root = tokenStack.front();
    if (!root)
        throw InternalException("At end of parsing, parse tree root is null");
    const int32_t startSymbol = lang->startSymbolIndex();
    if (root->id() != startSymbol) {
        auto symbolText = [&](int32_t index) {
            return index >= 0 && static_cast<size_t>(index) < symbolTable.size()
                       ? symbolTable[index].toString()
                       : sformat("#{} (outside the symbol table)", index);
        };
        throw InternalException(
            sformat("At end of parsing, parse tree root is wrong symbol: '{}', expected '{}'",
                    symbolText(root->id()), symbolText(startSymbol)));
    }
    parseTreeX = root;
#ifdef VarnexGramForge
    // clang-format off
    parseTree = std::dynamic_pointer_cast</*+P:TOKEN_CLASSNAME_TOPNODE+*/>(parseTreeX);
    // clang-format on
#endif
    // Kept with the tree: only what is left of them.
    tokenStack.shrink_to_fit();
    stateStack.shrink_to_fit();
    rulesUsed.shrink_to_fit();
    return parseTreeX;
}

// clang-format off
} // namespace /*+S:PACKAGE+*/varnex/*+E:PACKAGE+*/
// clang-format on

#ifdef VarnexGramForge
#undef VarnexGramForge
#endif
#endif
