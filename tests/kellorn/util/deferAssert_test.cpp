#include "kellorn/util/deferAssert.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/object.h"
#include "kellorn/util/ver.h"
#include "kellorn/util/writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace kellorn::util;

namespace {

// A macro on purpose: reports must show the name LIMIT as written in the check, not the 10 it
// expands to.
#define LIMIT 10

// Has to match the path under which the compiler sees this file, since the checks print it.
const std::string file = "tests/kellorn/util/deferAssert_test.cpp";

std::string at(int64_t line) {
    return file + "(" + std::to_string(line) + "): ";
}

// Declared to return int so that calls can stand in comparisons, although it never returns.
int throwIOException() {
    throw IOException("bad");
}

/// A value whose text form throws.
struct Unshowable {
    std::string toString() const { throw IOException("no text"); }
};
/// Thrown objects whose own text throws: an exception, or one of their own kind again.
struct Undescribable : Object {
    std::string toString() const override { throw IOException("no text"); }
};
struct SelfThrowing : Object {
    std::string toString() const override { throw SelfThrowing{}; }
};

class DeferAssert : public ::testing::Test {
protected:
    void SetUp() override {
        resetAssertCount();
        out().redirectTo(&_text);
    }
    void TearDown() override {
        out().redirectTo(nullptr);
        resetAssertCount();
    }
    // Flushes first because the checks leave their text in the writer's buffer, then empties the
    // string, so each call gives only what was printed since the last one.
    std::string captured() {
        out().flush();
        return std::exchange(_text, {});
    }

    std::string _text; ///< what reached standard output so far
};

} // namespace

TEST_F(DeferAssert, ChecksThatHoldPrintAndCountNothing) {
    int x = 1;
    deferAssert(x == 1);
    deferAssert(x == 1, "with a message");
    // The underscore stands for the value of the first argument, here 1 + 4.
    deferEnsure(x + 4, _ == 5);
    EXPECT_TRUE(_deferAssert(1, "f", "x", "", true));
    EXPECT_TRUE(_deferEnsure(1, "f", "x", "_ == 5", "", 5, true));
    EXPECT_EQ(captured(), "");
    EXPECT_EQ(getAssertCount(), 0u);
}

TEST_F(DeferAssert, FailedAssertionPrintsItsSiteAndCodeRunsOn) {
    int x = 2;
    bool ranOn = false;
    // The expected text counts lines from here, so the checks must stay directly below, each on
    // its own line. The third is at line + 3 because a formatter directive lies between. Its odd
    // spacing and inner comment are reduced to "x == 3" when the preprocessor turns the argument
    // into text.
    const int64_t line = __LINE__ + 1;
    deferAssert(x == 1);
    deferAssert(x == LIMIT, "; limit missed");
    // clang-format off
    deferAssert(x  ==   3 /* a comment */);
    // clang-format on
    ranOn = true;
    EXPECT_TRUE(ranOn);
    EXPECT_EQ(captured(), at(line) + "Assert Failed (x == 1)\r\n" + at(line + 1) +
                              "Assert Failed (x == LIMIT); limit missed\r\n" + at(line + 3) +
                              "Assert Failed (x == 3)\r\n");
    EXPECT_EQ(getAssertCount(), 3u);
    EXPECT_FALSE(_deferAssert(7, "f", "x == 1", "", false));
    EXPECT_EQ(captured(), "f(7): Assert Failed (x == 1)\r\n");
}

TEST_F(DeferAssert, FailedEnsurePrintsTheValueOnce) {
    int calls = 0;
    const auto next = [&calls] {
        return ++calls + 4;
    };
    // The three checks must follow directly, one per line. The first value is 1 + 4 = 5, which is
    // not below LIMIT - 5 = 5, so it fails and prints 5.
    const int64_t line = __LINE__ + 1;
    deferEnsure(next(), _ < LIMIT - 5);
    deferEnsure(std::vector<int>({1, 2}), _.empty(), "!");
    deferEnsure(toVer("0.3"), _ == toVer("0.4"));
    // The value is needed for both the condition and the report, yet the expression may run only
    // once, as it can have side effects.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(captured(),
              at(line) +
                  "Ensure Failed\nExpression 'next()':\nExpected: _ < LIMIT - 5\nActual: 5\r\n" +
                  at(line + 1) +
                  "Ensure Failed!\nExpression 'std::vector<int>({1, 2})':\nExpected: _.empty()\n"
                  "Actual: [1, 2]\r\n" +
                  at(line + 2) +
                  "Ensure Failed\nExpression 'toVer(\"0.3\")':\nExpected: _ == toVer(\"0.4\")\n"
                  "Actual: 0.3\r\n");
    EXPECT_EQ(getAssertCount(), 3u);
}

TEST_F(DeferAssert, AnEnsureWhoseValueCannotBeShownFailsOnceAndSaysWhy) {
    const std::string invalid = "could not be shown: kellorn::util::UnicodeException: "
                                "Unicode.toString : invalid dchar\r\n";
    const int64_t line = __LINE__ + 1;
    deferEnsure(char32_t(0x110000), _ == 0);
    deferEnsure(std::vector<char32_t>({U'a', char32_t(0x110000)}), _.empty());
    deferEnsure(Unshowable{}, (static_cast<void>(_), false));
    deferEnsure(char32_t(0x110000), _ != 0); // holds: nothing to show
    EXPECT_EQ(captured(),
              at(line) +
                  "Ensure Failed\nExpression 'char32_t(0x110000)':\nExpected: _ == 0\nActual: " +
                  invalid + at(line + 1) +
                  "Ensure Failed\nExpression 'std::vector<char32_t>({U'a', char32_t(0x110000)})':\n"
                  "Expected: _.empty()\nActual: " +
                  invalid + at(line + 2) +
                  "Ensure Failed\nExpression 'Unshowable{}':\nExpected: (static_cast<void>(_), "
                  "false)\nActual: could not be shown: kellorn::util::IOException: no text\r\n");
    EXPECT_EQ(getAssertCount(), 3u);
}

TEST_F(DeferAssert, ThrowingChecksDescribeWhatWasThrown) {
    struct Case {
        std::exception_ptr thrown;
        std::string description;
    };
    struct Plain {};
    struct Described : Object {
        std::string toString() const override { return "its own text"; }
    };
    const Case cases[] = {
        {std::make_exception_ptr(IOException("bad")), "kellorn::util::IOException: bad\n"},
        {std::make_exception_ptr(Exception("outer", SourceLocation{"src/a.cpp", 3},
                                           std::make_exception_ptr(IOException("inner")))),
         "kellorn::util::Exception@src/a.cpp(3): outer\n\n++++++++++++++++\n"
         "kellorn::util::IOException: inner\n"},
        {std::make_exception_ptr(std::runtime_error("boom")),
         "Object: type 'std::runtime_error': boom\r\n"},
        {std::make_exception_ptr(42), "Object: type 'int': int\r\n"},
        {std::make_exception_ptr(Plain{}),
         "Object: type 'DeferAssert_ThrowingChecksDescribeWhatWasThrown_Test::TestBody()::Plain': "
         "DeferAssert_ThrowingChecksDescribeWhatWasThrown_Test::TestBody()::Plain\r\n"},
        {std::make_exception_ptr(Described{}),
         "Object: type "
         "'DeferAssert_ThrowingChecksDescribeWhatWasThrown_Test::TestBody()::Described': "
         "its own text\r\n"},
        {std::make_exception_ptr(Undescribable{}),
         "Object: type '(anonymous namespace)::Undescribable': could not be shown: "
         "kellorn::util::IOException: no text\r\n"},
        {std::make_exception_ptr(SelfThrowing{}),
         "Object: type '(anonymous namespace)::SelfThrowing': could not be shown: "
         "(anonymous namespace)::SelfThrowing\r\n"},
        {nullptr, "{null}\r\n"},
    };
    for (const Case& c : cases) {
        _deferAssertException(7, "f", "x == 1", "", c.thrown);
        EXPECT_EQ(captured(), "f(7): Assert Threw (x == 1):\nThrew: " + c.description);
        _deferEnsureException(8, "f", "x", "_ > 0", "!", c.thrown);
        EXPECT_EQ(captured(), "f(8): Ensure Threw!:\nExpression 'x':\nExpected: _ > 0\nThrew: " +
                                  c.description);
    }
    EXPECT_EQ(getAssertCount(), 2 * std::size(cases));
}

TEST_F(DeferAssert, SitesCatchEveryThrownObject) {
    int x = 0;
    // The checks must stay on the next four lines. The throws happen in the expression, in the
    // condition and with a plain int; the extra parentheses keep the comma from splitting the
    // macro argument, and they appear in the printed text.
    const int64_t line = __LINE__ + 1;
    deferAssert(throwIOException() == 1);
    deferEnsure(throwIOException(), _ > 0);
    deferEnsure(x, (throw std::runtime_error("in condition"), _ > 0));
    deferAssert((throw 3, true));
    EXPECT_EQ(
        captured(),
        at(line) +
            "Assert Threw (throwIOException() == 1):\nThrew: "
            "kellorn::util::IOException: bad\n" +
            at(line + 1) +
            "Ensure Threw:\nExpression 'throwIOException()':\nExpected: _ > 0\nThrew: "
            "kellorn::util::IOException: bad\n" +
            at(line + 2) +
            "Ensure Threw:\nExpression 'x':\nExpected: (throw std::runtime_error(\"in "
            "condition\"), _ > 0)\nThrew: Object: type 'std::runtime_error': in condition\r\n" +
            at(line + 3) + "Assert Threw ((throw 3, true)):\nThrew: Object: type 'int': int\r\n");
    EXPECT_EQ(getAssertCount(), 4u);
}

TEST_F(DeferAssert, FlushRaisesOneFailureForAllCounted) {
    for (uint32_t count : {1u, 3u}) {
        SCOPED_TRACE(count);
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_FALSE(_deferAssert(i, "f", "x", "", false));
        // Reads the string directly, because captured() would flush and hide what this line
        // checks.
        EXPECT_EQ(_text, ""); // the checks themselves do not flush
        try {
            flushAsserts();
            ADD_FAILURE() << "no failure raised";
        } catch (const AssertError& e) {
            EXPECT_EQ(e.message(), count == 1 ? "1 Assert Failure" : "3 Assert Failures");
            ASSERT_TRUE(e.location().has_value());
            // The failure carries the place where flushAsserts raises it; the sites of the checks
            // are only in the printed lines.
            EXPECT_EQ(e.location()->file, "src/kellorn/util/deferAssert.cpp");
        }
        const std::string lines = count == 1 ? "f(0): Assert Failed (x)\r\n"
                                             : "f(0): Assert Failed (x)\r\nf(1): Assert Failed "
                                               "(x)\r\nf(2): Assert Failed (x)\r\n";
        EXPECT_EQ(std::exchange(_text, {}), lines); // out before the failure is raised
        EXPECT_EQ(getAssertCount(), 0u);
        // The count was cleared before the exception left, so a second flush finds nothing to
        // raise.
        EXPECT_NO_THROW(flushAsserts()); // reported once
    }
}

TEST_F(DeferAssert, FlushWithNothingCountedDoesNothing) {
    out().write("pending");
    EXPECT_NO_THROW(flushAsserts());
    EXPECT_EQ(_text, ""); // not flushed either

    deferAssert(false);
    deferAssert(false);
    // Drops the two failures without raising them, so the flush below has nothing to report.
    resetAssertCount();
    EXPECT_EQ(getAssertCount(), 0u);
    EXPECT_NO_THROW(flushAsserts());
}
