#include "kellorn/util/writer.h"

#include "kellorn/util/probe.h"

#include <gtest/gtest.h>

using kellorn::util::out;

namespace {

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override { out().redirectTo(&_text); }
    // The writer outlives the fixture, so it must let go of _text before that string is destroyed.
    void TearDown() override { out().redirectTo(nullptr); }
    // Flushes first, because written text is held back until then, and leaves _text empty for the
    // next capture.
    std::string captured() {
        out().flush();
        return std::exchange(_text, {});
    }
    std::string _text;
};

} // namespace

TEST_F(WriterTest, LinesEndInCarriageReturnLineFeed) {
    out().formatln("{} + {}", 1, 2);
    out().formatln("");
    out().format("no end");
    EXPECT_EQ(captured(), "1 + 2\r\n\r\nno end");
}

TEST_F(WriterTest, PrintJoinsValuesWithCommas) {
    out().print(1, "a", true, 2.5);
    out().newline();
    out().print("{braces} stay text");
    out().newline();
    out().print();
    EXPECT_EQ(captured(), "1, a, true, 2.50\r\n{braces} stay text\r\n");
}

TEST_F(WriterTest, RedirectedOutputWaitsForAFlush) {
    out().formatln("held");
    EXPECT_EQ(_text, "");
    EXPECT_EQ(captured(), "held\r\n");
}

namespace {

/// What the probe's mode "big" writes: several buffers full.
std::string bigOutput() {
    std::string big;
    for (int i = 0; i < 200003; ++i)
        big += static_cast<char>('a' + i % 26);
    return big;
}

} // namespace

TEST(WriterProcess, EverythingWrittenReachesRedirectedOutputAtExit) {
    const std::string big = bigOutput();
    struct Case {
        std::string mode;
        std::string output;
        int exitCode;
    };
    const Case cases[] = {
        {"lines", "a1\r\nb, 2\r\n", 0},
        {"big", big, 0}, // several buffer fills, in order, and the rest at exit
        {"exit", "before exit", 3},
        {"order", "Xline\r\n", 0}, // the line stayed buffered until exit
        // a global made before out() writes from its destructor, after runProgram's flush
        {"late-out", "main\r\nwritten at exit\r\n", 0},
        // an exit handler and a static that main made write before the writer's exit handler
        {"late-all",
         "echoed by an exit handler\r\nechoed by a static of main\r\n"
         "written at exit\r\nechoed at exit\r\n",
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const ProbeResult result = runProbe({c.mode});
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(result.exitCode, c.exitCode);
    }
}

TEST(WriterProcess, AFailingOutputAtExitKeepsTheExitCode) {
    struct Case {
        std::string mode;
        int exitCode;
    };
    const Case cases[] = {
        {"late-out", 1},  // runProgram's own flush failed
        {"late-echo", 1}, // the same
        {"late-all", 7},  // main's code: it wrote nothing
    };
    for (const ProbeOutput output :
         {ProbeOutput::Full, ProbeOutput::Closed, ProbeOutput::PipeWithoutReader})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.mode + " on output " + std::to_string(static_cast<int>(output)));
            EXPECT_EQ(runProbe({c.mode}, output).exitCode, c.exitCode);
        }
}

TEST(WriterProcess, ANonBlockingOutputReadSlowlyGetsEveryByte) {
    const ProbeResult result = runProbe({"big"}, ProbeOutput::SlowNonBlockingPipe);
    EXPECT_EQ(result.output, bigOutput());
    EXPECT_EQ(result.exitCode, 0);
}

TEST(WriterProcess, EachLineEndFlushesOnATerminal) {
    const ProbeResult result = runProbe({"order"}, ProbeOutput::Terminal);
    EXPECT_EQ(result.output, "line\r\nX");
    EXPECT_EQ(result.exitCode, 0);
}
