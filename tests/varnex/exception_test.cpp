#include "varnex/exception.h"

#include <gtest/gtest.h>

namespace {

using namespace varnex;

TEST(EngineExceptions, MessagesAndClassNames) {
    const InternalException internal("Unexpected Goto");
    EXPECT_EQ(internal.message(), "Internal Varnex Error: Unexpected Goto");
    EXPECT_EQ(internal.className(), "varnex::InternalException");
    EXPECT_FALSE(internal.parser);
    EXPECT_FALSE(internal.lexer);
    EXPECT_FALSE(internal.cause());

    const ParseException parse("bad");
    EXPECT_EQ(parse.message(), "bad");
    EXPECT_EQ(parse.className(), "varnex::ParseException");
    EXPECT_FALSE(parse.parser);
    EXPECT_FALSE(parse.lexer);
}

TEST(EngineExceptions, LoadFailuresNameTheLanguage) {
    const LanguageLoadException nameOnly("", "calc");
    EXPECT_EQ(nameOnly.message(), "Language 'calc'");
    EXPECT_EQ(LanguageLoadException("Not found", "calc").message(), "Language 'calc': Not found");
    const kellorn::util::IOException& asIO = nameOnly;
    EXPECT_EQ(asIO.className(), "varnex::LanguageLoadException");

    const auto cause = std::make_exception_ptr(kellorn::util::IOException("disk"));
    const LanguageNotFoundException notFound("x/calc.cgt", cause);
    EXPECT_EQ(notFound.message(), "Language 'x/calc.cgt': Not found");
    EXPECT_EQ(notFound.className(), "varnex::LanguageNotFoundException");
    EXPECT_EQ(notFound.cause(), cause);
}

TEST(LexError, MessageLineCountsFromOne) {
    EXPECT_EQ(LexError("calc", 0, 2, "$").toString(), "calc(1:3): Syntax Error: '$'");
    // Non-printable bytes are left out of the message.
    const LexError tab("x", 4, 0, "\ta");
    EXPECT_EQ(tab.toString(), "x(5:1): Syntax Error: 'a'");
    EXPECT_EQ(tab.printableContent(), "a");
    EXPECT_EQ(tab.content, "\ta");
    EXPECT_EQ(LexError("", INT32_MAX, INT32_MAX, "").toString(),
              "(2147483648:2147483648): Syntax Error: ''");
}

} // namespace
