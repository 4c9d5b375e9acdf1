// sumbaked: the calculator on the modules gramforge generated for the calculator grammar. Reads
// one expression per line at a prompt, parses it with the compiled-in language and evaluates the
// typed tree; it reads no table file.
#include "samples/sumbaked/calc/all.h"
#include "samples/sumbaked/calculator.h"

#include "samples/dialogue.h"

#include "kellorn/util/entry.h"

#include <memory>
#include <string>
#include <vector>

namespace samples::sumbaked {

int main(const std::vector<std::string>&) {
    printLine("Calculator");
    Calculator calculator;
    return runDialogue([&](const std::string& line) {
        const std::shared_ptr<calc::Parser_calc> parser = calc::language_calc->parseCode(line, "");
        return calculator.valueOf(parser->parseTree);
    });
}

} // namespace samples::sumbaked

int main(int argc, char** argv) {
    return kellorn::util::runProgram(argc, argv, samples::sumbaked::main);
}
