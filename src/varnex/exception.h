// The engine's exceptions and the record of one lexical error.
#pragma once

#include "kellorn/util/exception.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace varnex {

class Lexer;
class Parser;

/// Base of the lexing and parsing failures. `parser` and `lexer` are the objects of the failed
/// run where the thrower has them, else null.
class ParseException : public kellorn::util::Exception {
public:
    explicit ParseException(std::string message);
    /// Carries the parser and its lexer (both null for a null parser).
    ParseException(const std::shared_ptr<Parser>& parser, std::string message);
    std::string className() const override { return "varnex::ParseException"; }

    std::shared_ptr<Parser> parser;
    std::shared_ptr<Lexer> lexer;

protected:
    /// The lexer's errors, one per line, then "<count> Error(s)".
    explicit ParseException(const std::shared_ptr<Lexer>& lexer);
};

/// Lexical errors: the lexer of the failed run, whose token list is complete.
class LexException : public ParseException {
public:
    explicit LexException(const std::shared_ptr<Lexer>& lexer);
    std::string className() const override { return "varnex::LexException"; }
};

/// A consistency failure inside the engine: "Internal Varnex Error: <message>".
class InternalException : public ParseException {
public:
    explicit InternalException(const std::string& message);
    InternalException(const std::shared_ptr<Parser>& parser, const std::string& message);
    std::string className() const override { return "varnex::InternalException"; }
};

/// No action for the parser's current token: "<file>(<line>:<column>): Unexpected <name>:
/// '<text>'", the column only where the parser has a lexer.
class UnexpectedTokenException : public ParseException {
public:
    explicit UnexpectedTokenException(const std::shared_ptr<Parser>& parser);
    std::string className() const override { return "varnex::UnexpectedTokenException"; }
};

/// The token list ended inside the parse: "<file>(<line>:<column>): Unexpected EOF", or
/// "Unexpected EOF" without a parser.
class UnexpectedEofException : public ParseException {
public:
    explicit UnexpectedEofException(const std::shared_ptr<Parser>& parser);
    std::string className() const override { return "varnex::UnexpectedEofException"; }
};

/// A grammar table file that cannot be loaded: "Language '<name>'", then ": <message>" unless
/// the message is empty.
class LanguageLoadException : public kellorn::util::IOException {
public:
    LanguageLoadException(const std::string& message, const std::string& languageName,
                          std::exception_ptr cause = nullptr);
    std::string className() const override { return "varnex::LanguageLoadException"; }
};

/// A table file that cannot be opened: "Language '<name>': Not found".
class LanguageNotFoundException : public LanguageLoadException {
public:
    explicit LanguageNotFoundException(const std::string& languageName,
                                       std::exception_ptr cause = nullptr);
    std::string className() const override { return "varnex::LanguageNotFoundException"; }
};

/// One lexical error: where it is and the offending text.
struct LexError {
    std::string file;
    int32_t line = 0; ///< from 0
    int32_t pos = 0;  ///< byte offset within the line, from 0
    std::string content;

    LexError() = default;
    LexError(std::string file, int32_t line, int32_t pos, std::string content);

    /// "<file>(<line+1>:<pos+1>): Syntax Error: '<printable content>'"
    std::string toString() const;
    /// The content without its non-printable bytes, computed once per record.
    std::string printableContent() const;

private:
    std::string _printableContent_gen() const;

    mutable std::string _printableContent;
    mutable bool _printableContent_cached = false;
};

} // namespace varnex
