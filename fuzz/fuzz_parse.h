// What the two lexing and parsing targets do with a language and a text: lex it, check that the
// tokens cover it, parse it and render the tree in every text form and as tree nodes.
#pragma once

#include "fuzz_support.h"

#include "kellorn/treeout.h"
#include "kellorn/util/writer.h"
#include "varnex/all.h"

#include <memory>
#include <string>
#include <string_view>

namespace fuzz {

/// The tokens, whitespace, comments and errors included, are the text cut into pieces: each
/// starts where the one before it ended, and their texts joined give the text back.
inline void checkTokensCoverText(const varnex::Lexer& lexer, std::string_view text) {
    std::string joined;
    int64_t expectedStart = 0;
    for (const std::shared_ptr<varnex::Token>& token : lexer.tokens()) {
        const std::string piece = token->toString(varnex::TokenToStringMode::Full);
        if (token->srcIndexStart() != expectedStart ||
            token->srcIndexEnd() - token->srcIndexStart() != static_cast<int64_t>(piece.size()))
            finding(kellorn::util::sformat("token {} '{}' at {}..{}, expected to start at {}",
                                           token->fullName(), piece, token->srcIndexStart(),
                                           token->srcIndexEnd(), expectedStart));
        expectedStart = token->srcIndexEnd();
        joined += piece;
    }
    if (joined != text)
        finding("the tokens' texts do not give the text back");
}

/// A table without an EOF symbol lends the lexer symbol 0 for the end, which makes no token
/// for the empty text; otherwise the list ends with the EOF token.
inline void checkListEnds(const varnex::Lexer& lexer, const varnex::Language& lang) {
    const bool hasEof = lang.eofSymbol().type == varnex::SymbolType::Eof;
    if (hasEof &&
        (lexer.tokens().empty() || lexer.tokens().back()->type() != varnex::SymbolType::Eof))
        finding("the token list does not end with EOF");
}

/// The pretty forms indent every line by its depth and the pseudo tree names each node by its
/// subtree's text, so their output grows with the square of the nesting depth: they are made
/// only for short texts, where that size stays small.
inline constexpr size_t squareFormsUpTo = 512;

inline void renderTree(const varnex::Token& root, size_t textSize) {
    std::string sink;
    for (auto mode :
         {varnex::TokenToStringMode::Compact, varnex::TokenToStringMode::CompactWithSpaces,
          varnex::TokenToStringMode::Smart, varnex::TokenToStringMode::Full})
        sink += root.toString(mode);
    const std::shared_ptr<kellorn::TreeNode> node = root.toTreeNode(0);
    sink += node->format(kellorn::formatterTrimmedXML());
    sink += node->format(kellorn::formatterTrimmedJSON());
    if (textSize <= squareFormsUpTo) {
        sink += node->format(kellorn::formatterPrettyJSON());
        sink += root.toPsuedoTreeNode()->format(kellorn::formatterPrettyXML());
    }
    sink += kellorn::util::sformat("{}{}{}{}{}", root.line(), root.file(), root.srcIndexStart(),
                                   root.srcIndexEnd(), root.fullName());
    std::vector<std::string> body;
    for (const std::shared_ptr<varnex::Token>& sub : root.subX)
        body.push_back(sub->name());
    expectOnlyOurFailures([&] { root.matches(root.name(), body); });
}

/// Lexes and parses the text; every failure must be one of ours.
inline void lexAndParse(const std::shared_ptr<varnex::Language>& lang, std::string_view text) {
    expectOnlyOurFailures([&] {
        std::shared_ptr<varnex::Lexer> lexer;
        try {
            lexer = lang->lexCodeX(text, "fuzz.txt");
        } catch (const varnex::LexException& e) {
            // The run is complete all the same: the errors are in its token list.
            if (!e.lexer)
                finding("LexException without its lexer");
            checkTokensCoverText(*e.lexer, text);
            checkListEnds(*e.lexer, *lang);
            for (const varnex::LexError& error : e.lexer->errors())
                static_cast<void>(error.toString());
            throw;
        }
        checkTokensCoverText(*lexer, text);
        checkListEnds(*lexer, *lang);
    });
    expectOnlyOurFailures([&] {
        const std::shared_ptr<varnex::Parser> parser = lang->parseCodeX(text, "fuzz.txt");
        if (!parser->parseTreeX)
            finding("a parse that succeeded left no tree");
        renderTree(*parser->parseTreeX, text.size());
    });
    // The deferred checks of the lexer print to the writer.
    kellorn::util::out().flush();
}

} // namespace fuzz
