// The object-like macros that a program has defined once it includes a generated language. A
// package component that is one of them is replaced by the preprocessor in every namespace,
// class name and guard the headers write, so such a package compiles to nothing.
#pragma once

#include <string_view>

namespace tools::gramforge {

/// Who defines the macro of that name, as far as the generated headers bring it in.
enum class MacroOrigin { None, StandardLibrary, Compiler, Engine };

MacroOrigin macroOrigin(std::string_view name);

} // namespace tools::gramforge
