// Writes the calculator's tables with a DFA that accepts the nonterminal <Value> where "+"
// ends: a broken table that the generator still makes a language of. brokencgt <file>
#include "support/calcgrammar.h"
#include "support/tempfile.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: brokencgt <file>\n";
        return 2;
    }
    testsupport::Grammar grammar = testsupport::calcGrammar();
    grammar.dfaStates.at(7).acceptSymbolIndex = 13;
    testsupport::writeFile(argv[1], testsupport::writeCgt(grammar));
    return 0;
}
