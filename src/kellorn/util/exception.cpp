/*
 * Builds exceptions and renders them as text. The two standardText overloads call each other along
 * the chain of causes, one link per round, while oneText formats a single link.
 */
#include "kellorn/util/exception.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace kellorn::util {

Exception::Exception(std::string message, std::exception_ptr cause)
    : _message(std::move(message)), _cause(std::move(cause)) {}

Exception::Exception(std::string message, SourceLocation location, std::exception_ptr cause)
    : _message(std::move(message)), _cause(std::move(cause)), _location(std::move(location)) {}

void enforce(bool condition, std::string message, const char* file, int line) {
    if (!condition)
        throw AssertError(std::move(message), SourceLocation{file, line});
}

std::string dynamicTypeName(const std::exception& e) {
    // typeid on a polymorphic reference yields the dynamic type, so a derived class shows its own
    // name.
    const char* mangled = typeid(e).name();
    int status = 0;
    // The demangler allocates with malloc, hence std::free; if it fails, the mangled name is
    // returned.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

namespace {

std::string oneText(const std::exception& e) {
    if (auto* ours = dynamic_cast<const Exception*>(&e)) {
        std::string text = ours->className();
        if (ours->location())
            text +=
                "@" + ours->location()->file + "(" + std::to_string(ours->location()->line) + "): ";
        else
            text += ": ";
        return text + ours->message() + "\n";
    }
    return dynamicTypeName(e) + ": " + e.what() + "\n";
}

} // namespace

std::string standardText(const std::exception& e) {
    std::string text = oneText(e);
    auto* ours = dynamic_cast<const Exception*>(&e);
    if (ours && ours->cause())
        text += "\n++++++++++++++++\n" + standardText(ours->cause());
    return text;
}

std::string standardText(const std::exception_ptr& thrown) {
    // Rethrowing a null pointer is undefined, so it yields empty text.
    if (!thrown)
        return {};
    try {
        // An exception_ptr cannot be inspected directly; rethrowing gives access to the object.
        std::rethrow_exception(thrown);
    } catch (const std::exception& e) {
        return standardText(e);
    } catch (...) {
        // Objects outside std::exception offer no text or cause here, so the chain ends.
        return "unknown exception\n";
    }
}

} // namespace kellorn::util
