/*
 * Checks what runProgram makes of a main function that returns and of one that throws: the exit
 * code and the text on the output. The first two tests stay in this process and go through run(),
 * which points the shared writer out() at a string for the length of one call. The last test
 * starts the probe as a process of its own, since only there can the code reach the operating
 * system.
 */
#include "kellorn/util/entry.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/object.h"
#include "kellorn/util/probe.h"
#include "kellorn/util/writer.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kellorn::util;

namespace {

struct Described : Object {
    std::string toString() const override { return "its own text"; }
};
// Its toString throws in turn, so the failure to describe the exception has to be reported as
// well.
struct Undescribable : Object {
    std::string toString() const override { throw IOException("no text"); }
};

struct Outcome {
    int code;
    std::string output;
};

// The arguments are taken by value because argv needs writable characters that live until
// runProgram returns.
Outcome run(std::vector<std::string> args, const ProgramMain& main) {
    std::vector<char*> argv;
    // By reference: pointers into a loop copy would dangle after each round.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    std::string text;
    out().redirectTo(&text);
    const int code = runProgram(static_cast<int>(argv.size()), argv.data(), main);
    // Ends the capture before text goes out of scope, as the writer would otherwise keep a pointer
    // to a dead string.
    out().redirectTo(nullptr);
    return {code, text};
}

} // namespace

TEST(Entry, RunsMainWithItsArgumentsAndKeepsItsResult) {
    const Outcome outcome = run({"prog", "a b", "ü"}, [](const std::vector<std::string>& args) {
        out().format("{}", args);
        return 4;
    });
    EXPECT_EQ(outcome.code, 4);
    EXPECT_EQ(outcome.output, "[prog, a b, ü]"); // written out even without a line end
}

TEST(Entry, AnEscapingExceptionPrintsItsStandardTextAndGivesOne) {
    struct Case {
        // Holds exceptions of unrelated types in one table and keeps each one's own type when
        // rethrown.
        std::exception_ptr thrown;
        std::string text;
    };
    const Case cases[] = {
        {std::make_exception_ptr(IOException("no such file")),
         "kellorn::util::IOException: no such file\n"},
        {std::make_exception_ptr(AssertError("2 Assert Failures", SourceLocation{"src/x.cpp", 12})),
         "kellorn::util::AssertError@src/x.cpp(12): 2 Assert Failures\n"},
        {std::make_exception_ptr(Exception(
             "Could not load",
             std::make_exception_ptr(ConvException("bad number", SourceLocation{"src/y.cpp", 3},
                                                   std::make_exception_ptr(IOException("eof")))))),
         "kellorn::util::Exception: Could not load\n\n++++++++++++++++\n"
         "kellorn::util::ConvException@src/y.cpp(3): bad number\n\n++++++++++++++++\n"
         "kellorn::util::IOException: eof\n"},
        {std::make_exception_ptr(std::runtime_error("boom")), "std::runtime_error: boom\n"},
        {std::make_exception_ptr(Described{}), "(anonymous namespace)::Described: its own text\n"},
        {std::make_exception_ptr(Exception("outer", std::make_exception_ptr(Described{}))),
         "kellorn::util::Exception: outer\n\n++++++++++++++++\n"
         "(anonymous namespace)::Described: its own text\n"},
        {std::make_exception_ptr(Undescribable{}),
         "(anonymous namespace)::Undescribable: could not be shown: kellorn::util::IOException: "
         "no text\n"},
    };
    for (const Case& c : cases) {
        // The int is spelled out because a body without a return statement would deduce void.
        const Outcome outcome = run({"prog"}, [&](const std::vector<std::string>&) -> int {
            out().format("partial, ");
            std::rethrow_exception(c.thrown);
        });
        EXPECT_EQ(outcome.code, 1);
        // What main wrote before it threw is kept and comes ahead of the exception's text.
        EXPECT_EQ(outcome.output, "partial, " + c.text);
    }
}

TEST(Entry, TheProcessEndsWithTheProgramsCode) {
    EXPECT_EQ(runProbe({"run"}).exitCode, 5);
    const ProbeResult escaped = runProbe({"run", "escape"});
    EXPECT_EQ(escaped.exitCode, 1);
    // The 3 counts the program name, "run" and "escape", written before the throw.
    EXPECT_EQ(escaped.output, "3 kellorn::util::IOException: no such file\n");
}
