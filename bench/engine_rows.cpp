#include "engine_rows.h"

namespace bench {

// Once the engine is in, each measurement below wraps its call in timeOnce (timing.h), which
// frees what the call made after the clock stops. A tree's node count is its nonterminals
// (`parser->rulesUsed.size()`) plus its terminals (the lexer's tokens of type Terminal); it
// must equal the peer's count for the same text. The language keeps the lexer and parser of
// its latest run, so each measurement parses "0" untimed afterwards: freeing a 4 MB tree
// must not land in the next run's time.

std::optional<Measured> EngineRows::measureLoading() {
    // timeOnce over varnex::Varnex::loadCGT(_cgtPath). The lexing and parsing rows load the
    // language on first use (outside their timed run) and keep it.
    return std::nullopt;
}

std::optional<Measured> EngineRows::measureLoadedLexing(const std::string&) {
    // timeOnce over lang->lexCodeX(text, ""); count lexer->tokens().size().
    return std::nullopt;
}

std::optional<Measured> EngineRows::measureLoadedParsing(const std::string&) {
    // timeOnce over lang->parseCodeX(text, ""); count the nodes of parser->parseTreeX.
    return std::nullopt;
}

std::optional<Measured> EngineRows::measureStaticParsing(const std::string&) {
    // timeOnce over samples::sumbaked::calc::language_calc->parseCode(text, ""); count as above.
    return std::nullopt;
}

} // namespace bench
