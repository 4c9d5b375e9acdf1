// Writes the generator's test grammar as a table file: forgecgt <file>
#include "forgegrammar.h"

#include "support/tempfile.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: forgecgt <file>\n";
        return 2;
    }
    testsupport::writeFile(argv[1], testsupport::writeCgt(testsupport::forgeGrammar()));
    return 0;
}
