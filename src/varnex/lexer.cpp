// The engine's own Lexer members, compiled once here rather than in every program that includes
// the header.
#include "varnex/lexer.h"

#include "kellorn/util/format.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace varnex {

// Lends a language's tables to a lexing run and reports on what the run left behind. process calls
// getTables before it reads a character, so a bad table index stops the run early. Afterwards
// errors and lineAtIndex work from the token list and line starts that process filled in.
Lexer::~Lexer() = default;

// process clears the cached flag when it completes its token list, so the next call rebuilds the
// errors. Callers get a copy and cannot alter the cached list.
std::vector<LexError> Lexer::errors() {
    if (!_errors_cached) {
        _errors_cached = true;
        _errors = _errors_gen();
    }
    return _errors;
}

std::vector<LexError> Lexer::_errors_gen() const {
    std::vector<LexError> list;
    for (const std::shared_ptr<Token>& token : _tokens) {
        if (!token || token->type() != SymbolType::Error ||
            token->commentMode() != CommentType::None)
            continue;
        const int32_t line = token->line();
        const uint32_t lineStart =
            line >= 0 && static_cast<size_t>(line) < lineIndicies.size() ? lineIndicies[line] : 0;
        const auto pos =
            static_cast<int32_t>(static_cast<uint32_t>(token->srcIndexStart()) - lineStart);
        list.emplace_back(token->file(), line, pos, token->toString(TokenToStringMode::Full));
    }
    return list;
}

uint32_t Lexer::lineAtIndex(uint32_t index) const {
    // The line starts ascend: the last one below the offset stands just before the first one
    // that is not.
    const auto firstNotBelow = std::lower_bound(lineIndicies.begin(), lineIndicies.end(), index);
    if (firstNotBelow == lineIndicies.begin())
        return 0;
    return static_cast<uint32_t>(firstNotBelow - lineIndicies.begin() - 1);
}

void Lexer::getTables(const Language& lang) {
    using kellorn::util::sformat;
    dfaTable = lang._dfaTable;
    symbolTable = lang._symbolTable;
    charSetTable = lang._charSetTable;
    // Checked once here, so that the walk below reads the tables unchecked.
    for (size_t i = 0; i < dfaTable.size(); ++i) {
        const DFAState& state = dfaTable[i];
        if (state.accept && indexOutside(state.acceptSymbolIndex, symbolTable.size()))
            throw InternalException(
                sformat("DFA state #{} accepts symbol #{}, outside the symbol table (length {})", i,
                        state.acceptSymbolIndex, symbolTable.size()));
        // A token is a terminal: the token class would refuse the symbol in mid-run.
        if (state.accept && symbolTable[state.acceptSymbolIndex].type == SymbolType::NonTerminal)
            throw InternalException(
                sformat("DFA state #{} accepts symbol #{} \"{}\", which is a nonterminal", i,
                        state.acceptSymbolIndex, symbolTable[state.acceptSymbolIndex].name));
        for (const DFAStateEdge& edge : state.edges) {
            if (indexOutside(edge.charSetIndex, charSetTable.size()))
                throw InternalException(sformat("DFA state #{} has an edge over character set "
                                                "#{}, outside the character set table (length {})",
                                                i, edge.charSetIndex, charSetTable.size()));
            if (indexOutside(edge.targetDFAStateIndex, dfaTable.size()))
                throw InternalException(
                    sformat("DFA state #{} has an edge to state #{}, outside the DFA table "
                            "(length {})",
                            i, edge.targetDFAStateIndex, dfaTable.size()));
        }
    }
    dfaIndex = &lang.dfaIndex();
}

} // namespace varnex
