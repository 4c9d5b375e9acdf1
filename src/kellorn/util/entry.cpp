#include "kellorn/util/entry.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/writer.h"

namespace kellorn::util {

int runProgram(int argc, char** argv, const ProgramMain& main) {
    // Linux hands the arguments over as bytes, which the system takes as UTF-8.
    std::vector<std::string> args(argv, argv + argc);
    int code = 1;
    try {
        code = main(args);
    } catch (...) {
        try {
            out().write(standardText(std::current_exception()));
        } catch (...) {
            // The report itself failed; the exit code still says what happened.
        }
        code = 1;
    }
    try {
        out().flush();
    } catch (...) {
        return 1;
    }
    return code;
}

} // namespace kellorn::util
