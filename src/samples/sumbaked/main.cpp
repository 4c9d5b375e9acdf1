// sumbaked: the calculator on the modules gramforge generated for the calculator grammar. Reads
// one expression per line at a prompt, parses it with the compiled-in language and evaluates the
// typed tree; it reads no table file.
#include "samples/sumbaked/calc/all.h"
#include "samples/sumbaked/calculator.h"

#include "kellorn/cmd/plain.h"
#include "kellorn/util/entry.h"
#include "kellorn/util/exception.h"
#include "kellorn/util/unicode.h"
#include "kellorn/util/writer.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace samples::sumbaked {

using kellorn::util::out;

/// "exit" in any case. A line that is not valid UTF-8 is no command; parsing it reports why.
bool isExit(const std::string& line) {
    try {
        return kellorn::util::unicode::toLower(line) == "exit";
    } catch (const kellorn::util::UnicodeException&) {
        return false;
    }
}

void printLine(std::string_view text) {
    out().write(text);
    out().newline();
}

int main(const std::vector<std::string>&) {
    printLine("Calculator");
    printLine("Enter an arithmetic expression ('exit' to exit)");
    Calculator calculator;
    for (;;) {
        out().newline();
        const std::optional<std::string> line = kellorn::cmd::cmd().prompt("calculator>");
        if (!line || isExit(*line))
            return 0;
        try {
            const std::shared_ptr<calc::Parser_calc> parser =
                calc::language_calc->parseCode(*line, "");
            out().formatln("{:d5}", calculator.valueOf(parser->parseTree));
        } catch (const std::exception& e) {
            out().formatln("{}", e);
        }
    }
}

} // namespace samples::sumbaked

int main(int argc, char** argv) {
    return kellorn::util::runProgram(argc, argv, samples::sumbaked::main);
}
