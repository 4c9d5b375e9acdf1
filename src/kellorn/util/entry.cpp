#include "kellorn/util/entry.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/writer.h"

#include <cstdlib>

namespace kellorn::util {

namespace {

void dropFailedWritesAtExit() {
    out().dropFailedWrites();
}

} // namespace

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
        code = 1;
    }
    // Registered after main, this exit handler runs before the destructors of the statics main
    // made and before the exit handlers it registered, which may still write when nothing is
    // left to report a failed write to.
    static const bool registered = std::atexit(dropFailedWritesAtExit) == 0;
    static_cast<void>(registered);
    return code;
}

} // namespace kellorn::util
