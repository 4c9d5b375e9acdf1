// The engine's rows of the benchmark: loading, lexing and parsing with the loaded language,
// and parsing with the generated static language.
#pragma once

#include "timing.h"

#include <optional>
#include <string>

namespace bench {

/// Every measurement times one run and reports nothing (the table prints "n/a") while the
/// engine's lexer and parser are not in the build.
class EngineRows {
public:
    explicit EngineRows(std::string cgtPath) : _cgtPath(std::move(cgtPath)) {}

    const std::string& cgtPath() const { return _cgtPath; }

    /// Loads the table file once.
    std::optional<Measured> measureLoading();
    /// Lexes `text` with the loaded language; counts the tokens.
    std::optional<Measured> measureLoadedLexing(const std::string& text);
    /// Lexes and parses `text` into the full tree with the loaded language; counts its nodes.
    std::optional<Measured> measureLoadedParsing(const std::string& text);
    /// The same with the generated static language.
    std::optional<Measured> measureStaticParsing(const std::string& text);

private:
    std::string _cgtPath;
};

} // namespace bench
