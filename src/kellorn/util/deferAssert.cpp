#include "kellorn/util/deferAssert.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"
#include "kellorn/util/object.h"

#include <cxxabi.h>
#include <limits>
#include <string>
#include <typeinfo>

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
    } catch (const Object& object) {
        out().formatln("Object: type '{}': {}", typeName(typeid(object)), object.toString());
    } catch (const std::exception& e) {
        out().formatln("Object: type '{}': {}", dynamicTypeName(e), e.what());
    } catch (const std::string& text) {
        out().formatln("Object: type '{}': {}", typeName(typeid(text)), text);
    } catch (const char* text) {
        out().formatln("Object: type '{}': {}", typeName(typeid(text)), text);
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        const std::string name = type != nullptr ? typeName(*type) : "unknown";
        // An object without a text form of its own reads as its class name.
        out().formatln("Object: type '{}': {}", name, name);
    }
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
