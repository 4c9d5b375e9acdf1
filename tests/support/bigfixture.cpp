// Test-support tool: writes the large benchmark grammar's table file and sample texts.
//   bigfixture-cgt <table file> [<sample file> <bytes>]...
#include "support/biggrammar.h"
#include "support/cgtwriter.h"
#include "support/tempfile.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The table file plus pairs makes an odd count: one or three arguments pass, while two would
    // leave a sample file without its size.
    if (args.empty() || args.size() % 2 != 1) {
        std::cerr << "usage: bigfixture-cgt <table file> [<sample file> <bytes>]...\n";
        return 2;
    }
    try {
        const testsupport::Grammar& g = testsupport::bigGrammar();
        // The table is written before any sample, so it stays on disk when a later size cannot be
        // read.
        testsupport::writeFile(args[0], testsupport::writeCgt(g));
        size_t actions = 0;
        for (const varnex::LALRState& state : g.lalrStates)
            actions += state.actions.size();
        std::cout << args[0] << ": " << g.symbols.size() << " symbols, " << g.charSets.size()
                  << " character sets, " << g.rules.size() << " rules, " << g.dfaStates.size()
                  << " DFA states, " << g.lalrStates.size() << " LALR states, " << actions
                  << " actions\n";
        // The odd count checked above guarantees that args[i + 1] exists. A size that is no number
        // makes stoull throw, which ends in exit code 1.
        for (size_t i = 1; i < args.size(); i += 2)
            testsupport::writeFile(args[i], testsupport::bigSampleText(std::stoull(args[i + 1])));
    } catch (const std::exception& e) {
        std::cerr << "bigfixture-cgt: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
