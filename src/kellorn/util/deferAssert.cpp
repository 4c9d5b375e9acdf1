#include "kellorn/util/deferAssert.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"

#include <limits>
#include <string>

namespace kellorn::util {

namespace {

// One counter for the whole process. Constant-initialised, so it is 0 before any module's
// code runs.
uint32_t assertCount = 0;

} // namespace

uint32_t getAssertCount() {
    return assertCount;
}

void resetAssertCount() {
    assertCount = 0;
}

void flushAsserts() {
    if (assertCount == 0)
        return;
    const uint32_t count = assertCount;
    assertCount = 0;
    // Every failure line is out before anything reports the failure.
    out().flush();
    throw AssertError(sformat("{} Assert Failure{}", count, count == 1 ? "" : "s"),
                      SourceLocation{__FILE__, __LINE__});
}

namespace detail {

void countAssertFailure() {
    // Saturates: a count that wrapped to 0 would let flushAsserts report success.
    if (assertCount < std::numeric_limits<uint32_t>::max())
        ++assertCount;
}

void describeThrown(const std::exception_ptr& thrown) {
    if (!thrown) {
        // Nothing to rethrow: written as the formatter writes a null object.
        out().write("{null}");
        out().newline();
        return;
    }
    try {
        std::rethrow_exception(thrown);
    } catch (const Exception& e) {
        out().write(standardText(e));
        return;
    } catch (...) {
        // Any other object: described below, by its class and its own text.
    }
    const CaughtObject object = describeCaught(thrown);
    out().formatln("Object: type '{}': {}", object.className, object.text);
}

void reportFailedEnsure(int64_t line, std::string_view file, std::string_view expression,
                        std::string_view condition, std::string_view message,
                        std::string_view shownValue) {
    countAssertFailure();
    out().formatln("{}({}): Ensure Failed{}\nExpression '{}':\nExpected: {}\nActual: {}", file,
                   line, message, expression, condition, shownValue);
}

} // namespace detail

bool _deferAssert(int64_t line, std::string_view file, std::string_view expression,
                  std::string_view message, bool condition) {
    if (!condition) {
        detail::countAssertFailure();
        out().formatln("{}({}): Assert Failed ({}){}", file, line, expression, message);
    }
    return condition;
}

void _deferAssertException(int64_t line, std::string_view file, std::string_view expression,
                           std::string_view message, const std::exception_ptr& thrown) noexcept {
    detail::countAssertFailure();
    try {
        out().format("{}({}): Assert Threw ({}){}:\nThrew: ", file, line, expression, message);
        detail::describeThrown(thrown);
    } catch (...) {
        // The check still counts; a report that cannot be written must not stop the site.
    }
}

void _deferEnsureException(int64_t line, std::string_view file, std::string_view expression,
                           std::string_view condition, std::string_view message,
                           const std::exception_ptr& thrown) noexcept {
    detail::countAssertFailure();
    try {
        out().format("{}({}): Ensure Threw{}:\nExpression '{}':\nExpected: {}\nThrew: ", file, line,
                     message, expression, condition);
        detail::describeThrown(thrown);
    } catch (...) {
        // As above: counted, never thrown on.
    }
}

} // namespace kellorn::util
