// A small grammar over large character sets, as real grammars have them for text in any
// script: names of letters of many scripts (some 43,000 code points), quoted texts of nearly
// every code point of the Basic Multilingual Plane, whitespace with wide spaces. A few of its
// sets are unsorted, hold repeats, overlap an earlier edge's set or lie at the edges of ASCII
// and of Unicode, as a table may have them:
//   <Items> ::= <Items> <Item> |
//   <Item>  ::= Name | Text | Mark
// Name is a letter and letters or digits, Text is text between single quotes, Mark one of
// U+007F, U+0080, U+00D7, U+FFFF, U+10000, U+10FFFF (U+4E00 is in the set too, but a letter).
#pragma once

#include "support/cgtwriter.h"

namespace testsupport {

/// "Wide" 1.0: the whole grammar, built once.
const Grammar& wideGrammar();

} // namespace testsupport
