// The calculator grammar's complete tables, as C++ data: the source of lang/calc.cgt and the
// grammar the lexer, parser and generator tests run on.
#pragma once

#include "support/cgtwriter.h"

namespace testsupport {

/// "Calc" 0.01: symbols, character sets, rules, DFA and LALR states of the calculator.
const Grammar& calcGrammar();

/// Path of the committed table file, lang/calc.cgt in the source tree.
std::string calcCgtPath();

} // namespace testsupport
