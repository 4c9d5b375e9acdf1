// The flex+bison peer of the engine for the calculator grammar.
#pragma once

#include "peer/tree.h"

#include <string_view>

namespace bench::peer {

/// Lexes and parses calculator text into a tree of the engine's shape. A lexical or syntax
/// error throws std::runtime_error with bison's message.
Tree parse(std::string_view text);

} // namespace bench::peer
