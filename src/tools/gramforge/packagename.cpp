/*
 * Checks a dotted package name component by component and answers with a sentence for the user, or
 * with an empty string when nothing stands against the name. The public function cuts the name at
 * its dots and hands each piece to a chain of tests that ends at the first one that fails, so one
 * call reports one problem: the leftmost bad component, with the first reason that applies to it.
 * The word lists are constant and no state is kept between calls.
 */
#include "tools/gramforge/packagename.h"

#include "tools/gramforge/headermacros.h"

#include "kellorn/util/format.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tools::gramforge {

namespace {

using kellorn::util::sformat;

// The keywords of C++20 and the alternative tokens, which no identifier may be.
constexpr std::array<std::string_view, 92> keywords = {
    "alignas",       "alignof",     "and",
    "and_eq",        "asm",         "auto",
    "bitand",        "bitor",       "bool",
    "break",         "case",        "catch",
    "char",          "char8_t",     "char16_t",
    "char32_t",      "class",       "compl",
    "concept",       "const",       "consteval",
    "constexpr",     "constinit",   "const_cast",
    "continue",      "co_await",    "co_return",
    "co_yield",      "decltype",    "default",
    "delete",        "do",          "double",
    "dynamic_cast",  "else",        "enum",
    "explicit",      "export",      "extern",
    "false",         "float",       "for",
    "friend",        "goto",        "if",
    "inline",        "int",         "long",
    "mutable",       "namespace",   "new",
    "noexcept",      "not",         "not_eq",
    "nullptr",       "operator",    "or",
    "or_eq",         "private",     "protected",
    "public",        "register",    "reinterpret_cast",
    "requires",      "return",      "short",
    "signed",        "sizeof",      "static",
    "static_assert", "static_cast", "struct",
    "switch",        "template",    "this",
    "thread_local",  "throw",       "true",
    "try",           "typedef",     "typeid",
    "typename",      "union",       "unsigned",
    "using",         "virtual",     "void",
    "volatile",      "wchar_t",     "while",
    "xor",           "xor_eq",
};

// std belongs to the standard library, and inside the package the headers' unqualified std::
// and kellorn:: would find a component of that name instead.
constexpr std::array<std::string_view, 2> namespacesTheHeadersUse = {"std", "kellorn"};

// The headers name these global types unqualified, so inside the package a component of that
// name would be found in their place; as the first component it clashes with the type itself.
constexpr std::array<std::string_view, 5> typesTheHeadersUse = {"int32_t", "int64_t", "size_t",
                                                                "uint32_t", "uint64_t"};

// Compares with fixed ranges instead of calling std::isalpha, so the answer does not depend on the
// locale, and a byte of a multi-byte UTF-8 character is simply no letter, whether char is signed
// or not.
bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isIdentifier(std::string_view word) {
    // The empty test must come first, since front() on an empty view is undefined.
    if (word.empty() || isAsciiDigit(word.front()))
        return false;
    // A leading "_" passes here; componentProblem refuses it later with a reason of its own.
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '_'; });
}

// N is deduced from the array, so lists of different lengths share this linear search. The
// comparison is exact and case-sensitive: "new" is found among the keywords, "New" is not.
template <size_t N>
bool isOneOf(std::string_view word, const std::array<std::string_view, N>& set) {
    return std::find(set.begin(), set.end(), word) != set.end();
}

// The order of the tests decides which reason is reported: "__LINE__" is called reserved before
// macroOrigin is asked about it.
std::string componentProblem(std::string_view component) {
    if (component.empty())
        return "It has an empty component.";
    if (!isIdentifier(component))
        return sformat("Its component \"{}\" is not an identifier (ASCII letters, digits and "
                       "\"_\", no digit first).",
                       component);
    if (isOneOf(component, keywords))
        return sformat("Its component \"{}\" is a C++ keyword.", component);
    if (component.front() == '_' || component.find("__") != std::string_view::npos)
        return sformat("Its component \"{}\" is reserved to the implementation (it begins with "
                       "\"_\" or holds \"__\").",
                       component);
    if (isOneOf(component, namespacesTheHeadersUse))
        return sformat("Its component \"{}\" is a namespace that the generated headers use.",
                       component);
    switch (macroOrigin(component)) {
    case MacroOrigin::StandardLibrary:
        return sformat("Its component \"{}\" is a macro of the standard library.", component);
    case MacroOrigin::Compiler:
        return sformat("Its component \"{}\" is a macro that the compiler defines.", component);
    case MacroOrigin::Engine:
        return sformat("Its component \"{}\" is a macro of the engine's headers.", component);
    // No macro of that name, so the switch is left and the last test still runs.
    case MacroOrigin::None:
        break;
    }
    if (isOneOf(component, typesTheHeadersUse))
        return sformat("Its component \"{}\" is a type that the generated headers use.", component);
    return "";
}

} // namespace

std::string packageNameProblem(const std::string& package) {
    size_t begin = 0;
    while (true) {
        const size_t dot = package.find('.', begin);
        // For "a.new.b" the second round has begin 2 and dot 5, so substr(2, 3) gives "new", whose
        // problem is returned before "b" is looked at. Without a further dot, npos takes the rest
        // of the text.
        const std::string problem = componentProblem(
            std::string_view(package).substr(begin, dot == std::string::npos ? dot : dot - begin));
        if (!problem.empty() || dot == std::string::npos)
            return problem;
        // After a trailing dot begin equals the length, which substr still accepts: "a." yields an
        // empty last component and is refused, as are "" and "a..b".
        begin = dot + 1;
    }
}

} // namespace tools::gramforge
