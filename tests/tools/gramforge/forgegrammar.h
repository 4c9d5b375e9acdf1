// The second grammar the generator is tested on: a block comment and a line comment, a name
// borne by a comment symbol and a terminal, a name with a quote and a backslash, and an empty
// rule; its Error symbol is named "Fault", and an unused terminal and character set hold a
// bidirectional control, other control characters and "??=". A list of items, each an
// identifier and ";" or a "!":
//   <Items> ::= <Items> <Item> |
//   <Item>  ::= Id q"\ | Comment        (q"\ is ";", the terminal Comment is "!")
// "/*" ... "*/" is a block comment and "#" a line comment.
#pragma once

#include "support/cgtwriter.h"

namespace testsupport {

const Grammar& forgeGrammar();

} // namespace testsupport
