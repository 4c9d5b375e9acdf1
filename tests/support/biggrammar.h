// A large grammar for the generator's benchmark: a command language of hundreds of
// keyword-led commands over shared expressions with ten precedence levels, block statements,
// identifiers, numbers, strings and comments. Its tables are built by the test-support LALR(1)
// and DFA builders, so that it is as large as a real database dialect and texts parse.
#pragma once

#include "support/cgtwriter.h"

#include <cstddef>
#include <string>

namespace testsupport {

/// "Big" 1.0: the whole grammar, built once.
const Grammar& bigGrammar();

/// A text of the language of at least `bytes` bytes that parses: every command form once,
/// then statements derived at random from a fixed seed, with line and block comments between.
/// The same size gives the same text.
std::string bigSampleText(size_t bytes);

} // namespace testsupport
