/*
 * Turns thrown objects into report text. A held exception_ptr tells nothing about its type, so the
 * code rethrows it and lets the catch clauses sort it. The two standardText overloads call each
 * other to walk a chain of causes, while describeCaught and unshowableText share describe, which
 * yields a class name and a text. No state is kept between calls.
 */
#include "kellorn/util/exception.h"

#include "kellorn/util/format.h"
#include "kellorn/util/object.h"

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
    const char* mangled = typeid(e).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the deleter must be std::free; when
    // demangling fails, the mangled name is returned.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

namespace {

/// describeCaught, with util::Objects asked for their text only when `askObjects` holds: a
/// description of why a text could not be made asks none, so that an object whose toString()
/// throws another of its kind ends there.
CaughtObject describe(const std::exception_ptr& thrown, bool askObjects) {
    // Clause order matters: Exception derives from std::exception, so it must be caught first to
    // keep its own className().
    try {
        std::rethrow_exception(thrown);
    } catch (const Exception& e) {
        return {e.className(), e.message()};
    } catch (const Object& object) {
        std::string name = typeName(typeid(object));
        if (!askObjects)
            return {name, name};
        std::string text;
        try {
            text = object.toString();
        } catch (...) {
            // This calls describe again with askObjects false, so the recursion goes one level
            // deep at most.
            text = unshowableText(std::current_exception());
        }
        return {std::move(name), std::move(text)};
    } catch (const std::exception& e) {
        return {dynamicTypeName(e), e.what()};
    } catch (const std::string& text) {
        return {typeName(typeid(text)), text};
    } catch (const char* text) {
        // Building a std::string from a null pointer is undefined, hence the test.
        return {typeName(typeid(text)), text != nullptr ? text : "{null}"};
    } catch (...) {
        // The type is null for an exception that did not come from C++ code.
        const std::type_info* type = abi::__cxa_current_exception_type();
        std::string name = type != nullptr ? typeName(*type) : "unknown";
        // An object without a text form of its own reads as its class name.
        return {name, name};
    }
}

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
    // Only an Exception carries a cause, so the chain ends at the first object of another kind.
    // The text so far ends in a line feed, so a blank line precedes the separator.
    if (ours && ours->cause())
        text += "\n++++++++++++++++\n" + standardText(ours->cause());
    return text;
}

std::string standardText(const std::exception_ptr& thrown) {
    if (!thrown)
        return {};
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception& e) {
        return standardText(e);
    } catch (const Object&) {
        const CaughtObject object = describeCaught(thrown);
        return object.className + ": " + object.text + "\n";
    } catch (...) {
        // Thrown strings end up here too; describeCaught is what gives their text.
        return "unknown exception\n";
    }
}

CaughtObject describeCaught(const std::exception_ptr& thrown) {
    return describe(thrown, true);
}

std::string unshowableText(const std::exception_ptr& why) {
    const CaughtObject object = describe(why, false);
    // An object with no text of its own is named once.
    if (object.text == object.className)
        return "could not be shown: " + object.className;
    return "could not be shown: " + object.className + ": " + object.text;
}

} // namespace kellorn::util
