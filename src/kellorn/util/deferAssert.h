// Checks that report a failure at once without stopping the code after them; flushAsserts
// later turns every failure counted so far into one AssertError.
//
//     deferAssert(tok.srcIndexStart <= pos);
//     deferEnsure(tok.srcIndexEnd, _ == next.srcIndexStart);
//     flushAsserts();
//
// A site prints its file as the build names it ("src/varnex/lexer.h"), its line and the texts
// of its expression and condition. The preprocessor collapses each run of blanks in those
// texts to one blank and drops comments.
#pragma once

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"
#include "kellorn/util/writer.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace kellorn::util {

/// Failures counted since the last flushAsserts or resetAssertCount.
uint32_t getAssertCount();
/// Forgets the counted failures without reporting them.
void resetAssertCount();
/// With failures counted: resets the count, flushes standard output and raises AssertError
/// "N Assert Failure[s]". Without any it does nothing at all.
void flushAsserts();

namespace detail {
void countAssertFailure();
/// Writes what a check threw: our exceptions in their standard text, anything else as
/// "Object: type '...': ..." with the object's own text where its class is a util::Object;
/// a null pointer as "{null}".
void describeThrown(const std::exception_ptr& thrown);
/// Counts and prints a failed ensure with its value already rendered.
void reportFailedEnsure(int64_t line, std::string_view file, std::string_view expression,
                        std::string_view condition, std::string_view message,
                        std::string_view shownValue);
/// The value as an empty placeholder renders it; a value whose rendering throws says so, so
/// that a failed ensure is reported, and counted, once and whole.
template <typename T> std::string shownValue(const T& value) {
    try {
        return sformat("{}", value);
    } catch (...) {
        return unshowableText(std::current_exception());
    }
}
constexpr std::string_view deferMessage() {
    return {};
}
constexpr std::string_view deferMessage(std::string_view message) {
    return message;
}
} // namespace detail

/// Counts and prints a failed assertion; returns the condition's value.
bool _deferAssert(int64_t line, std::string_view file, std::string_view expression,
                  std::string_view message, bool condition);
/// Counts and prints an assertion whose evaluation threw. Never throws.
void _deferAssertException(int64_t line, std::string_view file, std::string_view expression,
                           std::string_view message, const std::exception_ptr& thrown) noexcept;

/// Counts and prints a failed ensure with the value it computed; returns whether the
/// condition held.
template <typename T>
bool _deferEnsure(int64_t line, std::string_view file, std::string_view expression,
                  std::string_view condition, std::string_view message, const T& value, bool held) {
    if (!held)
        detail::reportFailedEnsure(line, file, expression, condition, message,
                                   detail::shownValue(value));
    return held;
}

/// Counts and prints an ensure whose evaluation threw; the value is not printed. Never throws.
void _deferEnsureException(int64_t line, std::string_view file, std::string_view expression,
                           std::string_view condition, std::string_view message,
                           const std::exception_ptr& thrown) noexcept;

} // namespace kellorn::util

// The texts are taken before any macro in them is expanded, so they read as written. A message
// is a constant like the texts: nothing about a site can throw while its failure is reported.

/// deferAssert(condition [, constant message]): counts and prints the failure when the condition is
/// false or throws; the code after it runs on in every case.
#define deferAssert(condition, ...)                                                                \
    do {                                                                                           \
        constexpr std::string_view kellornDeferMessage =                                           \
            ::kellorn::util::detail::deferMessage(__VA_ARGS__);                                    \
        try {                                                                                      \
            ::kellorn::util::_deferAssert(__LINE__, __FILE__, #condition, kellornDeferMessage,     \
                                          static_cast<bool>(condition));                           \
        } catch (...) {                                                                            \
            ::kellorn::util::_deferAssertException(__LINE__, __FILE__, #condition,                 \
                                                   kellornDeferMessage, std::current_exception()); \
        }                                                                                          \
    } while (false)

/// deferEnsure(value, condition on _ [, constant message]): computes the value once, binds it to
/// `_` and checks the condition; on failure prints the value too.
#define deferEnsure(valueExpression, condition, ...)                                               \
    do {                                                                                           \
        constexpr std::string_view kellornDeferMessage =                                           \
            ::kellorn::util::detail::deferMessage(__VA_ARGS__);                                    \
        try {                                                                                      \
            auto&& _ = (valueExpression);                                                          \
            ::kellorn::util::_deferEnsure(__LINE__, __FILE__, #valueExpression, #condition,        \
                                          kellornDeferMessage, _, static_cast<bool>(condition));   \
        } catch (...) {                                                                            \
            ::kellorn::util::_deferEnsureException(__LINE__, __FILE__, #valueExpression,           \
                                                   #condition, kellornDeferMessage,                \
                                                   std::current_exception());                      \
        }                                                                                          \
    } while (false)
