// The console dialogue both calculators share: after their title lines, an empty line and the
// prompt "calculator>" per expression, `exit` (any case) or the end of input to stop, and one
// result or error message per line.
#pragma once

#include "kellorn/cmd/plain.h"
#include "kellorn/util/exception.h"
#include "kellorn/util/unicode.h"
#include "kellorn/util/writer.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace samples {

/// Writes one fixed line, without placeholder interpretation.
inline void printLine(std::string_view text) {
    kellorn::util::out().write(text);
    kellorn::util::out().newline();
}

/// "exit" in any case. A line that is not valid UTF-8 is no command; parsing it reports why.
inline bool isExit(const std::string& line) {
    try {
        return kellorn::util::unicode::toLower(line) == "exit";
    } catch (const kellorn::util::UnicodeException&) {
        return false;
    }
}

/// Prints the hint, then evaluates line after line with `evaluate` (line → long double) until
/// `exit` or the end of console input; returns the exit code.
template <typename Evaluate> int runDialogue(Evaluate&& evaluate) {
    using kellorn::util::out;
    printLine("Enter an arithmetic expression ('exit' to exit)");
    for (;;) {
        out().newline();
        const std::optional<std::string> line = kellorn::cmd::cmd().prompt("calculator>");
        if (!line || isExit(*line))
            return 0;
        try {
            const long double value = evaluate(*line);
            out().formatln("{:d5}", value);
        } catch (const std::exception& e) {
            out().formatln("{}", e);
        }
    }
}

} // namespace samples
