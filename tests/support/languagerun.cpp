/*
 * Runs a language's lexer and parser over a source and renders the outcome as strings that can be
 * compared field by field. Each token is written by one function, which the tree's text uses as
 * well, and the same iterative walk serves both that text and the callback's pass over the tree. A
 * standard exception from lexing or parsing becomes the failure text, next to what the run had
 * produced until then.
 */
#include "support/languagerun.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace testsupport {

std::ostream& operator<<(std::ostream& out, const LanguageRun& run) {
    return out << "tokens: " << run.tokens << "\ntree: " << run.tree << "\nrules: " << run.rules
               << "\nlex errors: " << run.lexErrors << "\nfailure: " << run.failure;
}

std::string tokenText(const varnex::Token& token) {
    return kellorn::util::sformat("{}#{}'{}'@{}:{}-{} mode {} '{}'", token.fullName(),
                                  token.ruleId(), token.toString(varnex::TokenToStringMode::Full),
                                  token.line(), token.srcIndexStart(), token.srcIndexEnd(),
                                  static_cast<int32_t>(token.commentMode()), token.debugInfo());
}

namespace {

/// Every token of the tree, parents before children; the callback gets each token and is told
/// when the children of a nonterminal are done.
void walk(const varnex::Token& root, const std::function<void(const varnex::Token&)>& enter,
          const std::function<void()>& leave) {
    // An explicit stack instead of recursion, so a deep tree cannot exhaust the call stack. Each
    // entry holds an open nonterminal and the index of its next child.
    std::vector<std::pair<const varnex::Token*, size_t>> open;
    enter(root);
    if (root.type() == varnex::SymbolType::NonTerminal)
        open.emplace_back(&root, 0);
    while (!open.empty()) {
        auto& [token, next] = open.back();
        if (next == token->subX.size()) {
            leave();
            open.pop_back();
            continue;
        }
        // The index is advanced before emplace_back below, which may move the stack and leave both
        // references dangling. The child is not part of the stack and stays valid.
        const varnex::Token& child = *token->subX[next++];
        enter(child);
        if (child.type() == varnex::SymbolType::NonTerminal)
            open.emplace_back(&child, 0);
    }
}

} // namespace

// A nonterminal S over leaves a and b reads "S[a b ] " with each name standing for the token's
// full text; one without children reads "S[] ".
std::string treeText(const varnex::Token& token) {
    std::string text;
    walk(
        token,
        [&](const varnex::Token& each) {
            text += tokenText(each);
            if (each.type() == varnex::SymbolType::NonTerminal)
                text += "[";
            else
                text += " ";
        },
        [&] { text += "] "; });
    return text;
}

LanguageRun runLanguage(const std::shared_ptr<varnex::Language>& lang, const std::string& source,
                        const std::string& filename,
                        const std::function<void(const varnex::Token&)>& eachToken) {
    LanguageRun run;
    std::shared_ptr<varnex::Lexer> lexer;
    try {
        // If this throws, the pointer stays null, which is how the handler tells a failed lexing
        // from a failed parse.
        lexer = lang->lexCodeX(source, filename);
        for (const auto& token : lexer->tokens()) {
            run.tokens += tokenText(*token) + "\n";
            if (eachToken)
                eachToken(*token);
        }
        const auto parser = lang->parseTokensX(lexer->tokens(), filename, lexer);
        run.tree = treeText(*parser->parseTreeX);
        run.rules = kellorn::util::sformat("{}", parser->rulesUsed);
        if (eachToken)
            walk(*parser->parseTreeX, eachToken, [] {});
    } catch (const std::exception& e) {
        run.failure = kellorn::util::standardText(e);
        // Only a parse failure can carry a parser, and its pointer may be null. Without one the
        // rules stay empty.
        if (const auto* parseFailure = dynamic_cast<const varnex::ParseException*>(&e))
            if (parseFailure->parser)
                run.rules = kellorn::util::sformat("{}", parseFailure->parser->rulesUsed);
        // A lexer that failed is not handed back, but it is the language's latest.
        const bool lexed = lexer != nullptr;
        if (!lexed)
            lexer = lang->lexer;
        if (lexer) {
            // Lexical errors are collected only here, so a run that completes leaves that field
            // empty.
            for (const auto& error : lexer->errors())
                run.lexErrors += error.toString() + "\n";
            // After a successful lexing the tokens were written in the try block, and repeating
            // them would double the text and the callbacks.
            if (!lexed)
                for (const auto& token : lexer->tokens()) {
                    run.tokens += tokenText(*token) + "\n";
                    if (eachToken)
                        eachToken(*token);
                }
        }
    }
    return run;
}

} // namespace testsupport
