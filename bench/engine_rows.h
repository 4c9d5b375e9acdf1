// The engine's rows of the benchmark: loading, lexing and parsing with the loaded language,
// and parsing with the generated static language.
#pragma once

#include "timing.h"

#include <memory>
#include <optional>
#include <string>

namespace varnex {
class Language;
class Token;
} // namespace varnex

namespace bench {

/// Each measurement times one run; the lexing and parsing rows load the language once, on
/// first use, outside their timed run.
class EngineRows {
public:
    explicit EngineRows(std::string cgtPath);
    ~EngineRows();

    const std::string& cgtPath() const { return _cgtPath; }

    /// Loads the table file once.
    std::optional<Measured> measureLoading();
    /// Loads another table file once; nothing when there is no such file.
    static std::optional<Measured> measureLoading(const std::string& cgtPath);
    /// Lexes `text` with the loaded language; counts the tokens.
    std::optional<Measured> measureLoadedLexing(const std::string& text);
    /// The same for a text with lexical errors, the LexException that ends the run included.
    std::optional<Measured> measureLoadedLexingWithErrors(const std::string& text);
    /// Lexes and parses `text` into the full tree with the loaded language; counts its nodes.
    std::optional<Measured> measureLoadedParsing(const std::string& text);
    /// The same with the generated static language.
    std::optional<Measured> measureStaticParsing(const std::string& text);

private:
    varnex::Language& loaded();

    std::string _cgtPath;
    std::shared_ptr<varnex::Language> _loaded;
};

/// Terminals and nonterminals of the tree below `root`, the root included.
uint64_t countTreeNodes(const varnex::Token& root);

} // namespace bench
