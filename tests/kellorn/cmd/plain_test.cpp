#include "kellorn/cmd/plain.h"

#include "kellorn/util/probe.h"
#include "kellorn/util/writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pty.h>
#include <sstream>
#include <termios.h>
#include <unistd.h>

namespace kellorn::cmd {
namespace {

namespace fs = std::filesystem;

/// A fresh folder under the system's temporary folder, removed afterwards.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kellorn-cmd-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        // Paths are compared as text below, so a doubled slash or a "." from the temporary
        // folder's name must not remain.
        path = fs::path(pattern).lexically_normal();
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    // The helper reports its folder with a slash at the end, so expected values are built from
    // this form.
    std::string folder() const { return path.string() + "/"; }
};

/// Points one of our descriptors somewhere else until the scope ends.
struct Redirect {
    int target;
    int saved;
    // Takes over `replacement`: it is copied onto the target and then closed, so the caller must
    // not close it again. The duplicate in `saved` is made first, since dup2 drops what the target
    // pointed to.
    Redirect(int target, int replacement) : target(target), saved(::dup(target)) {
        ::dup2(replacement, target);
        ::close(replacement);
    }
    ~Redirect() {
        ::dup2(saved, target);
        ::close(saved);
    }
};

/// Standard input that holds `data` and then ends.
std::unique_ptr<Redirect> stdinHolding(const std::string& data) {
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    // Nothing reads yet, so the data must fit into the pipe's buffer or this write would wait
    // forever.
    if (::write(fds[1], data.data(), data.size()) != static_cast<ssize_t>(data.size()))
        throw std::runtime_error("write failed");
    ::close(fds[1]);
    // With the write end closed, reading past the data reports the end of input instead of waiting
    // for more.
    return std::make_unique<Redirect>(STDIN_FILENO, fds[0]);
}

/// Standard output (and error) into a file while the scope lasts.
struct CapturedOutput {
    // Declared first so that it is destroyed last: both descriptors are restored before the folder
    // with the file goes away.
    TempDir dir;
    fs::path file = dir.path / "out.txt";
    std::unique_ptr<Redirect> out;
    std::unique_ptr<Redirect> err;
    CapturedOutput() {
        // Text still buffered belongs to the old standard output and would otherwise land in the
        // file.
        util::out().flush();
        out = std::make_unique<Redirect>(STDOUT_FILENO,
                                         ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
        // Duplicating standard output, already redirected here, makes both share one file
        // position. Opening the file a second time would let them overwrite each other.
        err = std::make_unique<Redirect>(STDERR_FILENO, ::dup(STDOUT_FILENO));
    }
    std::string text() {
        // Without the flush, text still held by the writer would be missing from the file.
        util::out().flush();
        std::ifstream in(file, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
};

/// The writer's output as a string while the scope lasts.
struct WriterCapture {
    std::string text;
    // The writer keeps the address of `text`, so this object must stay in place until its
    // destructor ends the redirection.
    WriterCapture() { util::out().redirectTo(&text); }
    ~WriterCapture() { util::out().redirectTo(nullptr); }
};

TEST(Cmd, PromptStripsLinesAndTellsEndOfInputApart) {
    // The lines cover blanks and several carriage returns to strip, a line of blanks that gives an
    // empty string, and a last line with no newline that still counts. Only after it does the
    // prompt give nullopt, and it keeps doing so.
    auto input = stdinHolding("  2+3 \r\n   \n a\r\r\n{x}\n1+1");
    WriterCapture output;
    Cmd helper;
    EXPECT_EQ(helper.prompt("calculator>"), "2+3");
    EXPECT_EQ(helper.prompt("calculator>"), "");
    EXPECT_EQ(helper.prompt("calculator>"), "a");
    EXPECT_EQ(helper.prompt("{}>"), "{x}");
    EXPECT_EQ(helper.prompt("calculator>"), "1+1");
    EXPECT_EQ(helper.prompt("calculator>"), std::nullopt);
    EXPECT_EQ(helper.prompt("calculator>"), std::nullopt);
    // Seven calls, seven prompts: the text is printed even when the input has already ended, and
    // "{}" in it is not filled in.
    EXPECT_EQ(output.text, "calculator>calculator>calculator>{}>calculator>calculator>"
                           "calculator>");
}

TEST(Cmd, PromptStopsAtTheEndOfTerminalInput) {
    // On a terminal the first end-of-input key hands the typed text over and the second ends
    // the input; a terminal reports the end once per press, so the helper must remember it
    // and leave what is typed later unread.
    int terminal = -1;
    int side = -1;
    ASSERT_EQ(::openpty(&terminal, &side, nullptr, nullptr, nullptr), 0);
    termios mode{};
    ::tcgetattr(side, &mode);
    // Nothing reads the terminal's other side here, so the typed text should not be echoed to it.
    mode.c_lflag &= ~ECHO;
    ::tcsetattr(side, TCSANOW, &mode);
    // The first end-of-input character hands over "1+1" without a newline, and the second makes a
    // read return nothing. Reading on after that would give "x".
    const std::string typed = "1+1" + std::string(2, static_cast<char>(mode.c_cc[VEOF])) + "x\ny\n";
    ASSERT_EQ(::write(terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    {
        // Takes over `side` and closes it, so only `terminal` is left to close after the block.
        Redirect input(STDIN_FILENO, side);
        WriterCapture output;
        Cmd helper;
        EXPECT_EQ(helper.prompt("calculator>"), "1+1");
        EXPECT_EQ(helper.prompt("calculator>"), std::nullopt);
        EXPECT_EQ(helper.prompt("calculator>"), std::nullopt);
    }
    ::close(terminal);
}

TEST(Cmd, PromptAsksAgainWhenRefused) {
    auto input = stdinHolding("x\ny\n");
    WriterCapture output;
    Cmd helper;
    const auto notX = [](std::string_view line) {
        return line != "x";
    };
    // The refused "x" fills the "{}" of the message, and then the question is asked again.
    EXPECT_EQ(helper.prompt("name?", notX, "Bad: {}"), "y");
    EXPECT_EQ(output.text, "name?\r\nBad: x\r\nname?");
}

TEST(Cmd, PauseReadsOneLineAndLeavesTheRest) {
    auto input = stdinHolding("ignored\nrest\n");
    WriterCapture output;
    Cmd helper;
    helper.pause();
    EXPECT_EQ(output.text, "Press Enter to continue...");
    // Nothing past the line was taken: a program started now would read it.
    char rest[16] = {};
    EXPECT_EQ(::read(STDIN_FILENO, rest, sizeof rest), 5);
    // The array starts zeroed, so the five bytes read are followed by a terminator.
    EXPECT_STREQ(rest, "rest\n");
}

TEST(Cmd, EchoJoinsValuesWithBlanks) {
    WriterCapture output;
    Cmd helper;
    helper.echo();
    helper.echo("a", 5);
    // The first value is printed like the others and not used as a format, so its "{}" stays.
    helper.echo("{}", std::vector<int>{1, 2}, true);
    EXPECT_EQ(output.text, "\r\na 5\r\n{} [1, 2] true\r\n");
}

TEST(Cmd, EchoStillWorksWhileTheProgramEnds) {
    // A global made before the helper echoes from its destructor, after runProgram's flush.
    const ProbeResult result = runProbe({"late-echo"});
    EXPECT_EQ(result.output, "main\r\nechoed at exit\r\n");
    EXPECT_EQ(result.exitCode, 0);
}

TEST(Cmd, StartsInTheWorkingFolder) {
    Cmd helper;
    EXPECT_EQ(helper.dir().path().string(), fs::current_path().string() + "/");
}

TEST(Cmd, DirMovesOnlyToExistingFolders) {
    TempDir temp;
    fs::create_directories(temp.path / "sub" / "other");
    fs::create_directories(temp.path / "back\\slash");
    std::ofstream(temp.path / "sub" / "file.txt") << "x";
    // The helper keeps a folder of its own; the one of the test process must be the same at the
    // end.
    const fs::path workingBefore = fs::current_path();
    const std::string sub = temp.folder() + "sub/";

    // The moves build on each other, so their order matters. From sub/other/, "../..//sub/./" goes
    // up twice and down into sub. A missing folder or a plain file leaves the helper where it was,
    // a backslash is an ordinary character in a name, and an absolute path replaces the folder.
    const std::vector<std::pair<std::string, std::string>> moves = {
        {sub, sub},
        {"..", temp.folder()},
        {"sub/other", sub + "other/"},
        {"../..//sub/./", sub},
        {"missing", sub},
        {"file.txt", sub},
        {"../back\\slash", temp.folder() + "back\\slash/"},
        {"/", "/"},
    };
    Cmd helper;
    for (const auto& [path, expected] : moves)
        EXPECT_EQ(helper.dir(path).path().string(), expected) << path;
    EXPECT_EQ(helper.dir(fs::directory_entry(temp.path / "sub")).path().string(), sub);
    EXPECT_EQ(fs::current_path(), workingBefore);
}

// The inner scope removes the folder the helper has moved to, so the next call must fail its check
// even though echo itself needs no folder.
TEST(Cmd, InvariantFailsWhenTheFolderVanishes) {
    Cmd helper;
    {
        TempDir temp;
        helper.dir(temp.path.string());
    }
    EXPECT_THROW(helper.echo("x"), util::AssertError);
}

TEST(Cmd, ExecGivesTheExitCode) {
    ::setenv("KELLORN_PROBE", "yes", 1);
    struct Case {
        std::string program;
        std::vector<std::string> arguments;
        int32_t level;
    };
    // With no separate arguments the program string is split as a command line, as in "sh -c
    // \"exit 4\"". The probe variable shows that the child inherits our environment, and a child
    // ended by a signal gives -1.
    const std::vector<Case> cases = {
        {"/bin/sh", {"-c", "exit 3"}, 3},
        {"sh -c \"exit 4\"", {}, 4},
        {"true", {}, 0},
        {"sh", {"-c", "test \"$KELLORN_PROBE\" = yes"}, 0},
        {"sh", {"-c", "kill -9 $$"}, -1},
    };
    Cmd helper;
    helper.echoing = false;
    for (const Case& c : cases) {
        // No case expects 99, so a level that was never written shows up as a failure.
        int32_t level = 99;
        helper.exec(c.program, c.arguments, level);
        EXPECT_EQ(level, c.level) << c.program;
    }
    int32_t level = 99;
    helper.exec("sh -c \"exit 5\"", level);
    EXPECT_EQ(level, 5);
}

TEST(Cmd, ExecSplitsCommandLinesWithoutAShell) {
    CapturedOutput captured;
    Cmd helper;
    // Quotes group and may join with their neighbours, so c"d e"f becomes "cd ef", and "" is an
    // empty argument. $HOME and * arrive as written, since no shell expands them. printf repeats
    // its format for each argument, which puts brackets around each one.
    helper.exec("printf [%s] \"a b\" \"\" c\"d e\"f\t$HOME *");
    // An argument passed in the list is not split again, so both blanks survive.
    helper.exec("printf", {"[%s]", "x  y"});
    EXPECT_EQ(captured.text(), "[a b][][cd ef][$HOME][*][x  y]");
}

TEST(Cmd, ExecRunsInTheHelpersFolder) {
    TempDir temp;
    Cmd helper;
    helper.dir(temp.path.string());
    // The name is relative, so where the file appears tells which folder the child ran in.
    helper.exec("touch marker");
    EXPECT_TRUE(fs::exists(temp.path / "marker"));
    EXPECT_FALSE(fs::exists("marker"));
}

TEST(Cmd, ExecSharesOrHidesTheConsole) {
    auto input = stdinHolding("data\n");
    CapturedOutput captured;
    Cmd helper;
    // Exits with 0 if standard input gives nothing and with 1 if it gives a line, so the level
    // tells whether the child could read ours.
    const std::vector<std::string> readsNothing = {"-c", "read x; test -z \"$x\""};
    int32_t level = 99;

    // Still in the writer's buffer when the child starts; exec has to flush it first or "shared"
    // would come before it.
    util::out().write("before ");
    helper.exec("sh", {"-c", "echo shared"}, level);
    EXPECT_EQ(captured.text(), "before shared\n");

    helper.echoing = false;
    // Two million bytes are more than a pipe holds by default, so a child whose hidden output
    // nobody took would block here.
    helper.exec("sh", {"-c", "yes | head -c 2000000; echo err >&2"}, level);
    EXPECT_EQ(level, 0);
    helper.exec("sh", readsNothing, level);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(captured.text(), "before shared\n");

    helper.echoing = true;
    // The hidden run above left "data" unread, so this child, which shares our input, gets it and
    // exits with 1.
    helper.exec("sh", readsNothing, level);
    EXPECT_EQ(level, 1);
}

TEST(Cmd, ExecRefusesWhatCannotStart) {
    TempDir temp;
    // Without a "#!" line the file is no program; it must not be handed to a shell.
    const fs::path script = temp.path / "script";
    std::ofstream(script) << "touch ran\n";
    // Executable on purpose: the missing "#!" line is then what stops it, not its permissions.
    fs::permissions(script, fs::perms::owner_all);
    Cmd helper;
    helper.dir(temp.path.string());
    // The names are a missing path, a name not found in PATH, two that hold no program name at
    // all, and the script. Each must throw instead of giving an exit code.
    for (const std::string& program :
         {std::string("/nonexistent/program"), std::string("kellorn-no-such-program"),
          std::string(""), std::string("  "), std::string("./script")})
        EXPECT_THROW(helper.exec(program), ProcessException) << program;
    EXPECT_FALSE(fs::exists(temp.path / "ran"));
}

} // namespace
} // namespace kellorn::cmd
