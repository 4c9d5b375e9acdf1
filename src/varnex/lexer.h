// The table-driven lexer: cuts UTF-8 text into the terminal tokens of a language by walking its
// DFA, longest match first, with Error tokens for text no token can be read from. One header on
// purpose: the generator reads it as the template of a generated lexer.
//
// The comments that open with "/*+" are the generator's markers. What stands in a REM block is
// left out of a generated module, and what stands under VarnexGramForge is compiled only there.
#include "varnex/lang.h"
/*+S:REM+*/
#if 0
/*+E:REM+*/
#include "token.h"
#include "varnex/lexer.h"
/*+S:REM+*/
#endif
/*+E:REM+*/

// A generated lexer module includes this one, so the guard bears the whole package's name.
// clang-format off
#ifndef /*+S:TO:PACKAGE_GUARD+*/VARNEX_LEXER_H/*+E:TO:PACKAGE_GUARD+*/
#define /*+S:TO:PACKAGE_GUARD+*/VARNEX_LEXER_H/*+E:TO:PACKAGE_GUARD+*/
// clang-format on

#include "varnex/arena.h"
#include "varnex/base.h"
#include "varnex/dfaindex.h"
#include "varnex/exception.h"
#include "varnex/token.h"

#include "kellorn/util/deferAssert.h"
#include "kellorn/util/format.h"
#include "kellorn/util/unicode.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

/*+P:SET_VERSION+*/
namespace /*+S:PACKAGE+*/ varnex /*+E:PACKAGE+*/ {

/// What one lexing run leaves behind: the source, its tokens and line starts, and on request
/// its lexical errors. Always held by std::shared_ptr: a LexException refers to it.
/*+S:LEXER_INHERIT+*/ class Lexer
    : public std::enable_shared_from_this<Lexer> /*+E:LEXER_INHERIT+*/ {
public:
    /*+S:REM+*/
    // Defined in lexer.cpp: as the first virtual member, it puts the class's virtual table
    // (and so its other members) in the library alone.
    virtual ~Lexer();

    /// One per Error token outside comments of the last run; built on the first request.
    virtual std::vector<LexError> errors();
    /// The lexer's own list, not a copy: a parser reads a long list without touching each
    /// token's count.
    virtual const std::vector<std::shared_ptr<Token>>& tokens() const { return _tokens; }
    /// The line whose start lies last strictly before the offset; 0 when none does.
    virtual uint32_t lineAtIndex(uint32_t index) const;
    /*+E:REM+*/
    /// Lexes the whole text, the EOF token last, and returns the lexer's own list. Error tokens
    /// outside comments raise LexException once the list is complete; malformed UTF-8 raises
    /// UnicodeException, and tables that point outside themselves InternalException.
    virtual const std::vector<std::shared_ptr<Token>>&
    process(std::string_view sourceText, const std::shared_ptr<Language>& lang,
            const std::string& filename);
    /*+S:REM+*/

    std::string source;
    /// Byte offset at which each line starts: 0, then the offset after each line break.
    std::vector<uint32_t> lineIndicies;

protected:
    virtual void tokens(std::vector<std::shared_ptr<Token>> list) { _tokens = std::move(list); }
    /// Borrows the language's DFA, symbol and character-set tables for a run, once every index
    /// in them has been found inside the tables.
    virtual void getTables(const Language& lang);

    std::vector<LexError> _errors;
    bool _errors_cached = false;
    std::vector<std::shared_ptr<Token>> _tokens;
    std::span<const DFAState> dfaTable;
    std::span<const Symbol> symbolTable;
    std::span<const CharSet> charSetTable;
    /// The language's look-up of the DFA's edges, lent with the tables.
    const DFAIndex* dfaIndex = nullptr;

private:
    std::vector<LexError> _errors_gen() const;
    /*+E:REM+*/
};

// clang-format off
inline const std::vector<std::shared_ptr<Token>>&
/*+S:TO:LANG_IDENT+*/Lexer/*+E:TO:LANG_IDENT+*/::process(std::string_view sourceText,
                                                        const std::shared_ptr<Language>& lang,
                                                        const std::string& filename) {
    // clang-format on
    using kellorn::util::sformat;
    if (!lang)
        throw kellorn::util::IllegalArgumentException("Lexer.process: no language");
    source.assign(sourceText.data(), sourceText.size());
    if (source.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw ParseException(sformat("A source text of {} bytes is too long: token offsets are "
                                     "signed 32-bit",
                                     source.size()));
    getTables(*lang);
    // The tables stay the language's; they are lent for this run only.
    struct ReturnTables {
        // clang-format off
        /*+S:TO:LANG_IDENT+*/Lexer/*+E:TO:LANG_IDENT+*/& lexer;
        // clang-format on
        ~ReturnTables() {
            lexer.dfaTable = {};
            lexer.symbolTable = {};
            lexer.charSetTable = {};
            lexer.dfaIndex = nullptr;
        }
    } returnTables{*this};
    _tokens.clear();
    // Room for a token per byte and the EOF token, so that a long list is not moved again and
    // again into fresh memory as it grows; pages never reached cost no memory. Bounded, as an
    // address range too large may be refused.
    _tokens.reserve(std::min(source.size() + 1, size_t{1} << 24));
    lineIndicies.assign(1, 0);

    const int32_t initialState = lang->initialDFAState();
    if (initialState < 0 || static_cast<size_t>(initialState) >= dfaTable.size())
        throw InternalException(
            sformat("Initial DFA state #{} lies outside the DFA table (length {})", initialState,
                    dfaTable.size()));
    // An accepting start state would take the empty text as a token, over and over.
    if (dfaTable[initialState].accept)
        throw InternalException(
            sformat("Initial DFA state #{} accepts, so a token could be empty", initialState));
    // The run's tokens share blocks of memory that live as long as the last of them, and
    // with them what the tokens refer to: no token counts a reference to its symbol or file.
    const TokenArenaHandle arena;
    const Token::SharedSymbol errorSymbol =
        arena.lend(std::make_shared<const Symbol>(lang->errorSymbol()));
    const Token::SharedSymbol eofSymbol =
        arena.lend(std::make_shared<const Symbol>(lang->eofSymbol()));
    const Token::SharedText file = arena.lend(std::make_shared<const std::string>(filename));
    /*+S:REM+*/
    // One copy of each symbol serves all the tokens of the run.
    const auto symbols = arena.lend(
        std::make_shared<const std::vector<Symbol>>(symbolTable.begin(), symbolTable.end()));
    /*+E:REM+*/

    // The token read so far is the source from here up to the scan position: its text is cut
    // from the source once, when it is made.
    size_t tokenStart = 0;
    size_t scanPos = 0;
    int32_t state = initialState;
    bool endReached = false;
    bool errorFound = false; // an Error token outside comments
    CommentType commentMode = CommentType::None;
    // The mode in force when the token's first character was read: text in a line comment
    // stays in it even when the longest match runs past the line break and falls back.
    CommentType tokenMode = CommentType::None;
    // The last accepting state since the last token, and the whole scan state just past it.
    struct FallBack {
        bool reached = false;
        int32_t state = 0;
        size_t offset = 0;
        size_t lineCount = 0;
        CommentType commentMode = CommentType::None;
    } fallBack;
    // (state, offset) pairs from which the walk was seen to read on into a dead end without
    // another accepting state. A later walk that reaches one with an accepting state behind it
    // would only fall back to that state too, so it falls back at once: without this, a token
    // whose longer form fails far ahead (an "a" where "a...ab" is a token too) makes lexing take
    // time growing with the square of the text's length.
    // Only pairs at checkpoints are kept: a walk that meets a dead end's path follows it from
    // there, so it stops at the path's next checkpoint, a few bytes on. That bounds the extra
    // reading per token while the memo holds a pair per block of text, not per character.
    std::unordered_set<uint64_t> deadEnds;
    std::vector<uint64_t> sinceAccept; // the checkpoint pairs since the walk's last accepting state
    auto walkKey = [](int32_t walkState, size_t offset) {
        return static_cast<uint64_t>(static_cast<uint32_t>(walkState)) << 32 | offset;
    };
    // A checkpoint is the first character boundary in a block of deadEndBlock bytes, so that
    // every walk has the same ones. The text before the offset has been decoded: a character
    // starts at most 3 bytes before it.
    constexpr size_t deadEndBlock = 16;
    auto isCheckpoint = [&](size_t offset) {
        const size_t intoBlock = offset % deadEndBlock;
        if (intoBlock >= 4)
            return false;
        for (size_t i = offset - intoBlock; i < offset; ++i)
            if ((static_cast<unsigned char>(source[i]) & 0xC0) != 0x80)
                return false; // a character starts earlier in the block
        return true;
    };
    bool charRead = false; // in this step
    char32_t ch = 0;
    size_t chSize = 0;
    bool passed = false; // the scan position moves past the character read in this step

    auto isNewline = [&] {
        if (scanPos >= source.size())
            return false;
        const char c = source[scanPos];
        return c == '\n' ||
               (c == '\r' && scanPos + 1 < source.size() && source[scanPos + 1] != '\n');
    };

    // The first edge of the state whose character set holds the character, as found by
    // searching the edges in table order.
    auto advanceState = [&](char32_t c) {
        const int32_t target = dfaIndex->target(state, c);
        if (target == DFAIndex::noEdge)
            return false;
        state = target;
        return true;
    };

    // A run of Error tokens of one comment mode: its first token stands last in the list, and
    // each Error token after it only moves the run's end, so that the merged token is made once,
    // when the run ends, with its text cut from the source.
    struct ErrorRun {
        bool open = false;
        bool merged = false;
        int32_t id = 0; ///< of the token the run stands for so far
        int32_t start = 0;
        int32_t end = 0;
        CommentType mode = CommentType::None;
    } errorRun;

    // The checks of merging the run so far with the next token, of the symbol `id` of type
    // `type` from start to end; false when one failed.
    auto mergeErrors = [&](::varnex::SymbolType type, int32_t id, int32_t start, int32_t end) {
        {
            // The checks print their texts as written; these views let them read as the
            // engine's documentation names the values.
            const struct {
                ::varnex::SymbolType type;
                int32_t id, srcIndexStart, srcIndexEnd;
            } tok1{::varnex::SymbolType::Error, errorRun.id, errorRun.start, errorRun.end},
                tok2{type, id, start, end};
            const struct {
                struct {
                    int32_t id;
                } errorSymbol;
            } lang{{errorSymbol->id}};
            constexpr struct {
                ::varnex::SymbolType Error = ::varnex::SymbolType::Error;
            } SymbolType{};
            deferAssert(tok1.type == SymbolType.Error);
            deferAssert(tok2.type == SymbolType.Error);
            deferAssert(tok1.id == lang.errorSymbol.id);
            deferAssert(tok2.id == lang.errorSymbol.id);
            deferEnsure(tok1.srcIndexStart, _ < tok2.srcIndexStart);
            deferEnsure(tok1.srcIndexEnd, _ < tok2.srcIndexEnd);
            deferEnsure(tok1.srcIndexEnd, _ == tok2.srcIndexStart);
        }
        return kellorn::util::getAssertCount() == 0;
    };

    // Ends the open run: its merged token takes the place of its first token.
    auto closeErrorRun = [&] {
        errorRun.open = false;
        if (!errorRun.merged)
            return;
        errorRun.merged = false;
        const Token& first = *_tokens.back();
        const int32_t line = first.line();
        const CommentType mode = first.commentMode();
        const std::string debugInfo = first.debugInfo();
        std::string text = source.substr(static_cast<size_t>(errorRun.start),
                                         static_cast<size_t>(errorRun.end - errorRun.start));
        /*+S:REM+*/
        _tokens.back() = std::allocate_shared<Token>(arena.allocator<Token>(), errorSymbol, lang,
                                                     std::move(text), file, line, errorRun.start,
                                                     errorRun.end, mode, debugInfo);
        /*+E:REM+*/
#ifdef VarnexGramForge
        // clang-format off
        using ErrorToken = /*+P:TOKEN_CLASSNAME_ERROR+*/;
        _tokens.back() = std::allocate_shared<ErrorToken>(
            arena.allocator<ErrorToken>(), lang, std::move(text), file, line, errorRun.start,
            errorRun.end, mode, debugInfo);
        // clang-format on
#endif
    };
    // A failure in mid-run leaves the list holding what was read, an open run merged. Only the
    // failure on its way counts: one in making the merged token is dropped.
    struct CloseErrorRunOnExit {
        decltype(closeErrorRun)& close;
        const ErrorRun& run;
        ~CloseErrorRunOnExit() {
            try {
                if (run.open)
                    close();
            } catch (...) {
            }
        }
    } closeErrorRunOnExit{closeErrorRun, errorRun};

    // Makes the token read so far, up to the end of this step, and starts the next one there.
    auto addToken = [&](const Token::SharedSymbol& symbol) {
        const size_t tokenEnd = scanPos + (passed ? chSize : 0);
        const std::string_view text =
            std::string_view(source).substr(tokenStart, tokenEnd - tokenStart);
        if (!text.empty() || symbol->type == SymbolType::Eof) {
            const auto start = static_cast<int32_t>(tokenStart);
            const auto end = static_cast<int32_t>(tokenEnd);
            // Only errors of one comment mode merge: an error outside comments after one that
            // ends a line comment is reported with its own place.
            const bool merges =
                errorRun.open && symbol->type == SymbolType::Error && tokenMode == errorRun.mode;
            if (merges && mergeErrors(symbol->type, symbol->id, start, end)) {
                errorRun.merged = true;
                errorRun.id = errorSymbol->id;
                errorRun.end = end;
                // The run goes on while the merged token is an Error token too.
                if (errorSymbol->type != SymbolType::Error)
                    closeErrorRun();
            } else {
                if (errorRun.open)
                    closeErrorRun();
                // The line holding the first byte: the scan passes only the lines the token
                // spans.
                size_t lineIndex = lineIndicies.size() - 1;
                while (lineIndex > 0 && lineIndicies[lineIndex] > static_cast<uint32_t>(start))
                    --lineIndex;
                const auto line = static_cast<int32_t>(lineIndex);
                const std::string_view debugInfo = Token::commentModeDebugInfo(tokenMode);
                /*+S:ACCEPT_TERM+*/
                _tokens.push_back(std::allocate_shared<Token>(arena.allocator<Token>(), symbol,
                                                              lang, std::string(text), file, line,
                                                              start, end, tokenMode, debugInfo));
                /*+E:ACCEPT_TERM+*/
                /*+S:REM+*/
#if 0
                // clang-format off
                /*+E:REM+*//*+S:ACCEPT_TERM:STORE+*/
					_tokens.push_back(/*+S:TO:LANG_IDENT+*/makeToken/*+E:TO:LANG_IDENT+*/</*+P:ACCEPT_TERM:TOKEN_CLASSNAME+*/>(arena, lang, std::string(text), file, line, start, end, tokenMode, debugInfo));
				/*+E:ACCEPT_TERM:STORE+*//*+S:REM+*/
                // clang-format on
#endif
                /*+E:REM+*/
                // A failed check raises once both tokens stand in the list.
                if (merges)
                    kellorn::util::flushAsserts();
                // Judged on the token as it stands in the list, by its own mode; a merge
                // leaves the run's first token there, which was judged when it was made.
                const Token& made = *_tokens.back();
                if (made.type() == SymbolType::Error) {
                    errorRun = {true, false, made.id(), start, end, made.commentMode()};
                    if (errorRun.mode == CommentType::None)
                        errorFound = true;
                }
            }
        }
        switch (symbol->type) {
        case SymbolType::CommentStart:
            if (commentMode == CommentType::None)
                commentMode = CommentType::Block;
            break;
        case SymbolType::CommentLine:
            if (commentMode == CommentType::None)
                commentMode = CommentType::Line;
            break;
        case SymbolType::CommentEnd:
            if (commentMode == CommentType::Block)
                commentMode = CommentType::None;
            break;
        default:
            break;
        }
        fallBack.reached = false;
        sinceAccept.clear();
        tokenStart = tokenEnd;
    };

    if (isNewline())
        lineIndicies.push_back(1);
    while (!source.empty()) { // one step per pass
        charRead = scanPos < source.size();
        if (!charRead) {
            endReached = true;
        } else {
            if (scanPos == tokenStart)
                tokenMode = commentMode;
            const auto lead = static_cast<unsigned char>(source[scanPos]);
            if (lead < 0x80) {
                ch = lead;
                chSize = 1;
            } else {
                ch = kellorn::util::unicode::decodeUtf8(source, scanPos, chSize);
            }
        }
        const bool knownDeadEnd = fallBack.reached && !deadEnds.empty() && isCheckpoint(scanPos) &&
                                  deadEnds.contains(walkKey(state, scanPos));
        const bool moved = charRead && !knownDeadEnd && advanceState(ch);
        passed = moved;
        if (!moved) {
            if (!dfaTable[state].accept && fallBack.reached) {
                for (uint64_t key : sinceAccept)
                    deadEnds.insert(key);
                // Back to the end of the longest token seen; what follows is read again.
                state = fallBack.state;
                scanPos = fallBack.offset;
                endReached = false;
                lineIndicies.resize(fallBack.lineCount);
                commentMode = fallBack.commentMode;
            }
            if (dfaTable[state].accept) {
                /*+S:REM+*/
                addToken(
                    Token::SharedSymbol(symbols, &(*symbols)[dfaTable[state].acceptSymbolIndex]));
                /*+E:REM+*/
#ifdef VarnexGramForge
                // The typed tokens hold symbols of their own, so the accepted one is only read
                // here: it is lent from the language's table without counting references.
                addToken(Token::SharedSymbol(Token::SharedSymbol(),
                                             &symbolTable[dfaTable[state].acceptSymbolIndex]));
#endif
            } else {
                // The character that does not continue the token ends up in the Error token.
                passed = charRead;
                addToken(errorSymbol);
            }
            state = initialState;
        }
        if (passed) {
            scanPos += chSize;
            if (isNewline()) {
                lineIndicies.push_back(static_cast<uint32_t>(scanPos + 1));
                if (commentMode == CommentType::Line)
                    commentMode = CommentType::None;
            }
        }
        if (moved && dfaTable[state].accept) {
            fallBack = {true, state, scanPos, lineIndicies.size(), commentMode};
            sinceAccept.clear();
        } else if (moved && fallBack.reached && isCheckpoint(scanPos)) {
            sinceAccept.push_back(walkKey(state, scanPos));
        }
        if (endReached)
            break;
    }

    passed = false;
    tokenMode = commentMode;
    addToken(eofSymbol);
    _tokens.shrink_to_fit();
    _errors_cached = false;
    if (errorFound)
        throw LexException(shared_from_this());
    return _tokens;
}

// clang-format off
} // namespace /*+S:PACKAGE+*/varnex/*+E:PACKAGE+*/
// clang-format on

#ifdef VarnexGramForge
#undef VarnexGramForge
#endif
#endif
