// One lexing and parsing run of a language over a text, written out as text, so that a static
// language and the grammar it was generated from can be compared run for run.
#pragma once

#include "varnex/all.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace testsupport {

/// What a run leaves: every token with its place, the tree, the rules used (also those of a
/// parse that failed) and the lexical errors; an exception by its class and message.
struct LanguageRun {
    std::string tokens, tree, rules, lexErrors, failure;
    bool operator==(const LanguageRun&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LanguageRun& run);

/// Symbol, rule, Full text, line, offsets, comment mode and debug text of one token.
std::string tokenText(const varnex::Token& token);
/// The tokens of the tree in bracketed prefix order; any depth.
std::string treeText(const varnex::Token& token);

/// Lexes and parses `source` with `lang`. `eachToken` sees every token made: the lexer's, then
/// those of the tree.
LanguageRun runLanguage(const std::shared_ptr<varnex::Language>& lang, const std::string& source,
                        const std::string& filename,
                        const std::function<void(const varnex::Token&)>& eachToken = {});

} // namespace testsupport
