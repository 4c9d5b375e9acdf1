#include "varnex/exception.h"

#include "kellorn/util/format.h"
#include "kellorn/util/text.h"

namespace varnex {

using kellorn::util::sformat;

ParseException::ParseException(std::string message)
    : kellorn::util::Exception(std::move(message)) {}

InternalException::InternalException(const std::string& message)
    : ParseException("Internal Varnex Error: " + message) {}

namespace {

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
