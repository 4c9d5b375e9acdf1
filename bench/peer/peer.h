// The flex+bison peer of the engine for the calculator grammar.
#pragma once

#include "peer/tree.h"

#include <memory>
#include <string_view>
#include <vector>

namespace bench::peer {

/// Lexes and parses calculator text into a tree of the engine's shape. A lexical or syntax
/// error throws std::runtime_error with bison's message.
Tree parse(std::string_view text);

/// The token nodes of a text, in order, as the scanner makes them for the parser.
struct Tokens {
    std::vector<std::unique_ptr<Node>> nodes;
};

/// Lexes calculator text with the parser's scanner alone, making the same token nodes as
/// `parse`. A byte no token starts with throws std::runtime_error.
Tokens lex(std::string_view text);

} // namespace bench::peer
