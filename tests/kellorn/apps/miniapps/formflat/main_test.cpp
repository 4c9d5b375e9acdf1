// Runs the real formflat program on small files and compares its whole output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this; the child is started with the same environment
// as the test.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    // Stays -1 for a child that did not exit by itself, for example one ended by a signal.
    int exitCode = -1;
    std::string output;
};

// Starts the program with its standard output on a pipe, reads until the pipe ends, then collects
// the exit code. Standard error is not captured, so text expected in `output` must have gone to
// standard output.
ProgramRun formflat(const std::vector<std::string>& arguments) {
    const std::string program = std::string(KELLORN_BIN_DIR) + "/formflat";
    // posix_spawn wants pointers to non-const char. They point into `program` and `arguments`, so
    // neither may change before the call.
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    // The path is used as given, with no search through PATH. The result is an error number, with
    // 0 for success.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);

    ProgramRun run;
    char buffer[4096];
    ssize_t got;
    // The read returns 0 only once no write end is open, which is why ours was closed above.
    // Reading comes before waiting because a child that filled the pipe would block and never
    // exit.
    while ((got = ::read(fds[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, static_cast<size_t>(got));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct Fixture {
    fs::path dir;
    Fixture() {
        // mkdtemp replaces the X's in place, so it needs a writable string, which afterwards holds
        // the real name.
        std::string pattern = (fs::temp_directory_path() / "formflat-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        dir = pattern;
    }
    ~Fixture() {
        // The overload with an error code does not throw when a file can't be removed, as a
        // destructor must not.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // Each call makes a new file: input0.ini, input1.ini and so on. Binary mode keeps the bytes as
    // given, and the temporary stream is closed at the end of its statement, before the path is
    // returned.
    std::string file(const std::string& content) {
        const fs::path path = dir / ("input" + std::to_string(count++) + ".ini");
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    int count = 0;
};

TEST(Formflat, ConvertsPairs) {
    // Lines without '=' give nothing, and the first '=' splits the rest: "k=a=b" becomes k and
    // "a=b", written k=a%3Db. One pair of quotes around a value goes, so ""a"" keeps the inner
    // pair, while a lone quote and quotes around a key stay. A byte order mark counts as part of
    // the first key.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a = 1\n[s]\nb = \"x y\"\n; c\n", "a=1&b=x%20y"},
        {"k=a b\nv=x=y&z%+\xC3\xA9\n", "k=a%20b&v=x%3Dy%26z%25%2B%C3%A9"},
        {"k=a=b\n=\n  =  \n", "k=a%3Db&=&="},
        {"q=\"\nr=\"\"\ns=  \"\"a\"\"  \n", "q=%22&r=&s=%22a%22"},
        {"\"n\"=\"v\"", "%22n%22=v"},
        {"x=-_.~!*\tz\x01\x7F", "x=-_.~%21%2A%09z%01%7F"},
        {"a = 1\r\nb=2\r\n", "a=1&b=2"},
        {"\xEF\xBB\xBF"
         "a=1",
         "%EF%BB%BFa=1"},
        {"", ""},
        {"just text\n[x]\n\n", ""},
    };
    Fixture fixture;
    for (const auto& [content, expected] : cases) {
        const ProgramRun run = formflat({fixture.file(content)});
        EXPECT_EQ(run.output, expected) << content;
        EXPECT_EQ(run.exitCode, 0) << content;
    }
}

// The two names belong to no files made here: the number of arguments alone must lead to the usage
// text, with exit code 0.
TEST(Formflat, PrintsUsageUnlessGivenOneFile) {
    const std::string usage = "Form Flattener (formflat) v0.02\r\n"
                              "\r\n"
                              "Sample Usages:\r\n"
                              "  formflat input.ini\r\n"
                              "  formflat input.ini > output.txt\r\n"
                              "\r\n"
                              "See src/kellorn/apps/miniapps/formflat/main for extra "
                              "information.\r\n";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"a.ini", "b.ini"}}) {
        const ProgramRun run = formflat(arguments);
        EXPECT_EQ(run.output, usage);
        EXPECT_EQ(run.exitCode, 0);
    }
}

TEST(Formflat, ReportsFilesThatCannotBeRead) {
    Fixture fixture;
    const std::string missing = (fixture.dir / "missing.ini").string();
    const ProgramRun absent = formflat({missing});
    EXPECT_EQ(absent.output,
              "kellorn::util::IOException: " + missing + ": No such file or directory\n");
    EXPECT_EQ(absent.exitCode, 1);

    const ProgramRun folder = formflat({fixture.dir.string()});
    EXPECT_EQ(folder.output,
              "kellorn::util::IOException: " + fixture.dir.string() + ": Is a directory\n");
    EXPECT_EQ(folder.exitCode, 1);
}

} // namespace
