// A small program for the writer and entry tests: what it writes shows what a real process
// gets on its standard output at exit.
#include "kellorn/cmd/plain.h"
#include "kellorn/util/entry.h"
#include "kellorn/util/exception.h"
#include "kellorn/util/writer.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

using kellorn::cmd::cmd;
using kellorn::util::out;

namespace {

// Made before main, so before the program first uses out() or cmd(); it is destroyed after
// everything that is made later.
struct WritesAtExit {
    std::string mode;
    ~WritesAtExit() {
        if (mode == "late-out" || mode == "late-all")
            out().formatln("written at {}", "exit");
        if (mode == "late-echo" || mode == "late-all")
            cmd().echo("echoed at", "exit");
    }
} writesAtExit;

// Made while main runs, after out(): destroyed before the writer's own exit handler runs.
struct EchoesAtExit {
    ~EchoesAtExit() { cmd().echo("echoed by a static of main"); }
};

void echoFromAnExitHandler() {
    cmd().echo("echoed by an exit handler");
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "late-out" || mode == "late-echo") {
        writesAtExit.mode = mode;
        // runProgram's own flush comes before the late lines.
        return kellorn::util::runProgram(argc, argv, [&](const std::vector<std::string>&) {
            if (mode == "late-out")
                out().formatln("main");
            else
                cmd().echo("main");
            return 0;
        });
    }
    if (mode == "late-all") {
        // Writes only at exit, so that the exit code is main's whatever the output does.
        writesAtExit.mode = mode;
        return kellorn::util::runProgram(argc, argv, [](const std::vector<std::string>&) {
            out().flush(); // makes the writer before what follows
            static EchoesAtExit echoesAtExit;
            std::atexit(echoFromAnExitHandler);
            return 7;
        });
    }
    if (mode == "lines") {
        out().formatln("a{}", 1);
        out().print("b", 2);
        out().newline();
        return 0;
    }
    if (mode == "big") {
        for (int i = 0; i < 200003; ++i)
            out().write(std::string(1, static_cast<char>('a' + i % 26)));
        return 0;
    }
    if (mode == "order") {
        // Goes round the writer: shows whether the line was flushed before it.
        out().formatln("line");
        (void)::write(STDOUT_FILENO, "X", 1);
        return 0;
    }
    if (mode == "exit") {
        out().format("before exit");
        std::exit(3);
    }
    return kellorn::util::runProgram(argc, argv, [](const std::vector<std::string>& args) -> int {
        out().format("{} ", args.size());
        if (args.size() > 2 && args[2] == "escape")
            throw kellorn::util::IOException("no such file");
        return 5;
    });
}
