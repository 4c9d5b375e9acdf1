/*
 * Checks the text, the class name and the attached parser, lexer and cause of the engine's
 * exceptions. Some are built by hand; others come from real parses of the calculator grammar,
 * where parseFailure runs a text and hands back what it raised. The last test takes the current
 * token out of such a failure to build further exceptions, so it depends on the state a failed
 * parse leaves in its parser.
 */
#include "varnex/exception.h"

#include "varnex/lang.h"

#include "support/calcgrammar.h"
#include "varnex/varnex.h"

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
    // With no detail text the colon goes too; the next check shows the form with both.
    EXPECT_EQ(nameOnly.message(), "Language 'calc'");
    EXPECT_EQ(LanguageLoadException("Not found", "calc").message(), "Language 'calc': Not found");
    // Seen through the base class, the exception must still give its own class name, so a handler
    // for IOException can tell what it caught.
    const kellorn::util::IOException& asIO = nameOnly;
    EXPECT_EQ(asIO.className(), "varnex::LanguageLoadException");

    const auto cause = std::make_exception_ptr(kellorn::util::IOException("disk"));
    const LanguageNotFoundException notFound("x/calc.cgt", cause);
    EXPECT_EQ(notFound.message(), "Language 'x/calc.cgt': Not found");
    EXPECT_EQ(notFound.className(), "varnex::LanguageNotFoundException");
    // Equal exception_ptrs refer to the same exception object, so the cause is kept as given and
    // not wrapped again.
    EXPECT_EQ(notFound.cause(), cause);
}

TEST(LexError, MessageLineCountsFromOne) {
    // Line and column are stored from 0 and printed from 1: 0 and 2 become 1:3.
    EXPECT_EQ(LexError("calc", 0, 2, "$").toString(), "calc(1:3): Syntax Error: '$'");
    // Non-printable bytes are left out of the message.
    const LexError tab("x", 4, 0, "\ta");
    EXPECT_EQ(tab.toString(), "x(5:1): Syntax Error: 'a'");
    EXPECT_EQ(tab.printableContent(), "a");
    EXPECT_EQ(tab.content, "\ta");
    // INT32_MAX + 1 does not fit in 32 signed bits, so the sum has to be made in a wider type.
    EXPECT_EQ(LexError("", INT32_MAX, INT32_MAX, "").toString(),
              "(2147483648:2147483648): Syntax Error: ''");
}

/// The exception a parse of the text raises on the calculator grammar.
template <typename Expected> Expected parseFailure(const std::string& text) {
    const auto language = Varnex::loadCGT(testsupport::calcCgtPath());
    try {
        language->parseCodeX(text, "");
    } catch (const Expected& e) {
        // Returned by value, as the caught object ends with its handler. An exception of another
        // type passes through to the test.
        return e;
    }
    throw std::runtime_error("no failure for " + text);
}

TEST(EngineExceptions, LexErrorsListEveryError) {
    const LexException one = parseFailure<LexException>("2*x");
    EXPECT_EQ(one.message(), "(1:3): Syntax Error: 'x'\n1 Error(s)");
    ASSERT_TRUE(one.lexer);
    EXPECT_FALSE(one.parser);
    EXPECT_EQ(one.lexer->tokens().size(), 4u); // complete, EOF included
    EXPECT_EQ(parseFailure<LexException>("1.5 $\n?").message(),
              "(1:2): Syntax Error: '.'\n(1:5): Syntax Error: '$'\n(2:1): Syntax Error: '?'\n"
              "3 Error(s)");
    // No errors: the count stands alone, without a line break before it.
    EXPECT_EQ(LexException(std::make_shared<Lexer>()).message(), "0 Error(s)");
}

TEST(EngineExceptions, SyntaxErrorsNameThePlace) {
    const UnexpectedTokenException token = parseFailure<UnexpectedTokenException>("1+*2");
    EXPECT_EQ(token.message(), "(1:3): Unexpected *: '*'");
    ASSERT_TRUE(token.parser);
    // The lexer is taken over from the parser.
    EXPECT_EQ(token.lexer, token.parser->lexer);
    EXPECT_EQ(token.className(), "varnex::UnexpectedTokenException");

    // Without a lexer there is no column.
    const auto parser = std::make_shared<Parser>();
    // This parser gets a token but no lexer, so the place shrinks to the line.
    parser->currTok = token.parser->currTok;
    EXPECT_EQ(UnexpectedTokenException(parser).message(), "(1): Unexpected *: '*'");
    const InternalException internal(parser, "Unexpected Goto");
    EXPECT_EQ(internal.message(), "Internal Varnex Error: Unexpected Goto");
    EXPECT_EQ(internal.parser, parser);
    EXPECT_FALSE(internal.lexer);
    EXPECT_EQ(ParseException(token.parser, "x").lexer, token.lexer);

    const UnexpectedEofException eof(nullptr);
    EXPECT_EQ(eof.message(), "Unexpected EOF");
    EXPECT_FALSE(eof.parser);
    EXPECT_FALSE(eof.lexer);
    parser->filename = "prog.calc";
    // With a file name but no current token, the brackets stay and are empty.
    parser->currTok = nullptr;
    EXPECT_EQ(UnexpectedEofException(parser).message(), "prog.calc(): Unexpected EOF");
}

} // namespace
