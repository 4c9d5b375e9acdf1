/*
 * Times loading, lexing and parsing of calculator text, each call giving one measurement whose
 * count is the table's symbols, the tokens or the tree's nodes. The lexing and parsing rows fetch
 * their language before the timed call, then hand timeOnce the work and a function that counts its
 * result. Rows on the loaded table share one language object, which keeps its latest lexer and
 * parser, so each row ends by replacing them with a tiny run.
 */
#include "engine_rows.h"

#include "samples/sumbaked/calc/all.h"
#include "varnex/all.h"

#include "kellorn/util/exception.h"

#include <filesystem>
#include <vector>

namespace bench {

namespace {

/// The language keeps the lexer and parser of its latest run. A tiny run replaces them after
/// each measurement, so that a large tree is freed here, untimed, not in the next run's time.
void releaseRuns(varnex::Language& lang) {
    lang.parseCodeX("0", "");
}

} // namespace

EngineRows::EngineRows(std::string cgtPath) : _cgtPath(std::move(cgtPath)) {}

EngineRows::~EngineRows() = default;

// The first call reads the table and later calls reuse that object, so callers must call this
// before timeOnce or the load would count as lexing or parsing.
varnex::Language& EngineRows::loaded() {
    if (!_loaded)
        _loaded = varnex::Varnex::loadCGT(_cgtPath);
    return *_loaded;
}

uint64_t countTreeNodes(const varnex::Token& root) {
    uint64_t nodes = 0;
    // An explicit stack replaces recursion, since a long chain of operators can make the tree very
    // deep. A root with two leaves pushes three pointers in all and returns 3.
    std::vector<const varnex::Token*> pending{&root};
    while (!pending.empty()) {
        const varnex::Token* token = pending.back();
        pending.pop_back();
        ++nodes;
        for (const std::shared_ptr<varnex::Token>& child : token->subX)
            pending.push_back(child.get());
    }
    return nodes;
}

std::optional<Measured> EngineRows::measureLoading() {
    return measureLoading(_cgtPath);
}

std::optional<Measured> EngineRows::measureLoading(const std::string& cgtPath) {
    if (cgtPath.empty() || !std::filesystem::is_regular_file(cgtPath))
        return std::nullopt;
    return timeOnce(
        [&] { return varnex::Varnex::loadCGT(cgtPath); },
        [](const std::shared_ptr<varnex::Language>& lang) { return lang->symbolTable().size(); });
}

std::optional<Measured> EngineRows::measureLoadedLexing(const std::string& text) {
    varnex::Language& lang = loaded();
    const Measured measured = timeOnce(
        [&] { return lang.lexCodeX(text, ""); },
        [](const std::shared_ptr<varnex::Lexer>& lexer) { return lexer->tokens().size(); });
    releaseRuns(lang);
    return measured;
}

std::optional<Measured> EngineRows::measureLoadedLexingWithErrors(const std::string& text) {
    varnex::Language& lang = loaded();
    const Measured measured = timeOnce(
        [&] {
            try {
                lang.lexCodeX(text, "");
            } catch (const varnex::LexException&) {
                // The exception leaves lexCodeX without a return value, so the lexer is taken from
                // the language, which still holds it with the tokens read so far.
                return lang.lexer;
            }
            throw kellorn::util::Exception("the text with lexical errors lexed without any");
        },
        [](const std::shared_ptr<varnex::Lexer>& lexer) { return lexer->tokens().size(); });
    releaseRuns(lang);
    return measured;
}

std::optional<Measured> EngineRows::measureLoadedParsing(const std::string& text) {
    varnex::Language& lang = loaded();
    const Measured measured = timeOnce([&] { return lang.parseCodeX(text, ""); },
                                       [](const std::shared_ptr<varnex::Parser>& parser) {
                                           return countTreeNodes(*parser->parseTreeX);
                                       });
    releaseRuns(lang);
    return measured;
}

std::optional<Measured> EngineRows::measureStaticParsing(const std::string& text) {
    const auto& lang = samples::sumbaked::calc::language_calc;
    const Measured measured =
        timeOnce([&] { return lang->parseCode(text, ""); },
                 [](const std::shared_ptr<samples::sumbaked::calc::Parser_calc>& parser) {
                     return countTreeNodes(*parser->parseTreeX);
                 });
    // The static language is shared by the whole program, so its last tree would otherwise outlive
    // this row.
    releaseRuns(*lang);
    return measured;
}

} // namespace bench
