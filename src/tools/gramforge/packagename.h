// Whether a dotted package can name the generated headers' namespace: every component becomes
// a C++ namespace, the last one also a part of every class name and the package the include
// guards, so a component that is no plain identifier breaks the headers only when they are
// compiled.
#pragma once

#include <string>

namespace tools::gramforge {

/// The line that says why the package cannot be used ("Its component \"new\" is a C++
/// keyword."), or the empty text when it can. Components are ASCII identifiers that are no
/// keyword, that do not begin with "_" or hold "__" (reserved to the implementation), that
/// are not std or kellorn (namespaces the headers name without a leading "::"), no macro that
/// the headers bring in and no global type that they name unqualified.
std::string packageNameProblem(const std::string& package);

} // namespace tools::gramforge
