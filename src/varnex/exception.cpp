/*
 * Builds the texts of the lexing, parsing and grammar loading failures and of single lexical
 * errors. The parse exceptions compute their message from the parser or lexer while they are
 * constructed, then keep shared pointers to those objects. Each text helper accepts a null pointer
 * and falls back to a shorter message, so reporting a failure does not depend on a complete run.
 * Lines, columns and positions are held from 0 and printed from 1.
 */
#include "varnex/exception.h"

#include "varnex/parser.h"

#include "kellorn/util/format.h"
#include "kellorn/util/functional.h"
#include "kellorn/util/text.h"

namespace varnex {

using kellorn::util::sformat;

ParseException::ParseException(std::string message)
    : kellorn::util::Exception(std::move(message)) {}

// The lexer is taken from the parser at this moment; a null parser leaves both members null.
ParseException::ParseException(const std::shared_ptr<Parser>& parser, std::string message)
    : kellorn::util::Exception(std::move(message)), parser(parser),
      lexer(parser ? parser->lexer : nullptr) {}

namespace {

// A null lexer counts as one without errors and gives "0 Error(s)".
std::string lexErrorsText(const std::shared_ptr<Lexer>& lexer) {
    const std::vector<LexError> errors = lexer ? lexer->errors() : std::vector<LexError>();
    const std::string lines =
        kellorn::util::reduceTo(errors, [](std::string text, const LexError& error) {
            return std::move(text) + error.toString() + "\n";
        });
    return lines + sformat("{} Error(s)", errors.size());
}

/// ":<column>" of the token, counted in bytes from its line's start, or nothing when the
/// parser has no lexer (or the lexer does not know the token's line).
std::string columnPart(const Parser& parser, const Token& token) {
    if (!parser.lexer)
        return {};
    const int32_t line = token.line();
    const std::vector<uint32_t>& lines = parser.lexer->lineIndicies;
    // The line comes from the token and the table from the lexer, so the index is checked before
    // use; a miss drops the column but keeps the rest of the message.
    if (line < 0 || static_cast<size_t>(line) >= lines.size())
        return {};
    // A token starting at byte 45 on a line that starts at byte 40 gives ":6".
    return sformat(":{}", static_cast<uint32_t>(token.srcIndexStart()) - lines[line] + 1);
}

// The text gets poorer as less is known: without a parser only the bare phrase, without a current
// token the parser's file name with empty parentheses, otherwise the token's own file and
// position.
std::string unexpectedTokenText(const std::shared_ptr<Parser>& parser) {
    if (!parser)
        return "Unexpected token";
    const std::shared_ptr<Token>& token = parser->currTok;
    if (!token)
        return sformat("{}(): Unexpected token", parser->filename);
    // The line is widened before adding 1, so the largest 32-bit line number does not overflow.
    return sformat("{}({}{}): Unexpected {}: '{}'", token->file(), int64_t{token->line()} + 1,
                   columnPart(*parser, *token), token->name(),
                   token->toString(TokenToStringMode::Full));
}

std::string unexpectedEofText(const std::shared_ptr<Parser>& parser) {
    if (!parser)
        return "Unexpected EOF";
    const std::shared_ptr<Token>& token = parser->currTok;
    if (!token)
        return sformat("{}(): Unexpected EOF", parser->filename);
    return sformat("{}({}{}): Unexpected EOF", token->file(), int64_t{token->line()} + 1,
                   columnPart(*parser, *token));
}

} // namespace

ParseException::ParseException(const std::shared_ptr<Lexer>& lexer)
    : kellorn::util::Exception(lexErrorsText(lexer)), lexer(lexer) {}

LexException::LexException(const std::shared_ptr<Lexer>& lexer) : ParseException(lexer) {}

InternalException::InternalException(const std::string& message)
    : ParseException("Internal Varnex Error: " + message) {}

InternalException::InternalException(const std::shared_ptr<Parser>& parser,
                                     const std::string& message)
    : ParseException(parser, "Internal Varnex Error: " + message) {}

// The text describes the parser's current token, so the exception must be constructed before the
// parser moves on.
UnexpectedTokenException::UnexpectedTokenException(const std::shared_ptr<Parser>& parser)
    : ParseException(parser, unexpectedTokenText(parser)) {}

UnexpectedEofException::UnexpectedEofException(const std::shared_ptr<Parser>& parser)
    : ParseException(parser, unexpectedEofText(parser)) {}

namespace {

// An empty message leaves out the colon too: "Language 'calc'" instead of "Language 'calc': Not
// found".
std::string loadFailureText(const std::string& message, const std::string& languageName) {
    std::string text = sformat("Language '{}'", languageName);
    if (!message.empty())
        text += ": " + message;
    return text;
}

} // namespace

LanguageLoadException::LanguageLoadException(const std::string& message,
                                             const std::string& languageName,
                                             std::exception_ptr cause)
    : kellorn::util::IOException(loadFailureText(message, languageName), std::move(cause)) {}

LanguageNotFoundException::LanguageNotFoundException(const std::string& languageName,
                                                     std::exception_ptr cause)
    : LanguageLoadException("Not found", languageName, std::move(cause)) {}

LexError::LexError(std::string file, int32_t line, int32_t pos, std::string content)
    : file(std::move(file)), line(line), pos(pos), content(std::move(content)) {}

std::string LexError::toString() const {
    // Widened so that a line or position at the top of the range still prints one past it.
    return sformat("{}({}:{}): Syntax Error: '{}'", file, int64_t{line} + 1, int64_t{pos} + 1,
                   printableContent());
}

std::string LexError::printableContent() const {
    // A separate flag marks the text as computed, because content made only of non-printable bytes
    // has an empty result that would otherwise look like one not yet computed.
    if (!_printableContent_cached) {
        _printableContent_cached = true;
        _printableContent = _printableContent_gen();
    }
    return _printableContent;
}

std::string LexError::_printableContent_gen() const {
    return kellorn::util::stripNonPrintable(content);
}

} // namespace varnex
