// The exception classes every part of the system throws and prints.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace kellorn::util {

/// Where an exception was raised, when the thrower records it.
struct SourceLocation {
    std::string file;
    int64_t line = 0;
};

/// Base of every exception the system raises: a message, an optional cause and an optional
/// source location. Its text (`what`) is the message alone.
class Exception : public std::exception {
public:
    explicit Exception(std::string message, std::exception_ptr cause = nullptr);
    Exception(std::string message, SourceLocation location, std::exception_ptr cause = nullptr);
    ~Exception() override = default;

    const char* what() const noexcept override { return _message.c_str(); }
    const std::string& message() const noexcept { return _message; }
    const std::exception_ptr& cause() const noexcept { return _cause; }
    const std::optional<SourceLocation>& location() const noexcept { return _location; }

    /// Qualified class name, as the standard text prints it.
    virtual std::string className() const { return "kellorn::util::Exception"; }

private:
    std::string _message;
    std::exception_ptr _cause;
    std::optional<SourceLocation> _location;
};

/// Declares an exception class whose constructors are those of its base.
#define KELLORN_DECLARE_EXCEPTION(Name, Base, QualifiedName)                                       \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
        std::string className() const override { return QualifiedName; }                           \
    }

/// Input/output failures (files, the data reader).
KELLORN_DECLARE_EXCEPTION(IOException, Exception, "kellorn::util::IOException");
/// An argument that a function cannot accept (registry look-ups, wrong constructor).
KELLORN_DECLARE_EXCEPTION(IllegalArgumentException, Exception,
                          "kellorn::util::IllegalArgumentException");
/// Text-to-number conversion failures.
KELLORN_DECLARE_EXCEPTION(ConvException, Exception, "kellorn::util::ConvException");
/// Malformed UTF-8, UTF-16 or UTF-32 input.
KELLORN_DECLARE_EXCEPTION(UnicodeException, Exception, "kellorn::util::UnicodeException");
/// A failed internal assertion. It unwinds like any other exception.
KELLORN_DECLARE_EXCEPTION(AssertError, Exception, "kellorn::util::AssertError");

/// Throws AssertError carrying the caller's source location when the condition is false.
/// The builtins take the caller's place as std::source_location would; clang 14 with
/// libstdc++ 12 cannot compile std::source_location::current().
void enforce(bool condition, std::string message = {}, const char* file = __builtin_FILE(),
             int line = __builtin_LINE());

/// The standard text of an exception, as the top level prints an uncaught one:
/// class name, "@file(line): " or ": ", message, "\n", then each cause after
/// "\n++++++++++++++++\n" in the same form. Exceptions that are not ours print
/// their type name and `what()`.
std::string standardText(const std::exception& e);
/// The standard text of any thrown object held in `thrown`: a util::Object gives its class
/// name, ": ", its own text and "\n" (see describeCaught); other objects "unknown exception".
std::string standardText(const std::exception_ptr& thrown);

/// Readable class name of a thrown object's dynamic type.
std::string dynamicTypeName(const std::exception& e);

/// A caught object as reports name it.
struct CaughtObject {
    std::string className;
    /// Its own text: an exception's message, a util::Object's toString(), a thrown text;
    /// otherwise its class name again.
    std::string text;
};
/// Describes the object held in `thrown` (not null). A util::Object whose toString() throws
/// is described by unshowableText of what it threw.
CaughtObject describeCaught(const std::exception_ptr& thrown);
/// "could not be shown: " and what `why` (not null) is, for a value or object whose text form
/// threw it. Asks no object for its text, so it cannot fail the same way again.
std::string unshowableText(const std::exception_ptr& why);

} // namespace kellorn::util
