#include "wide_rows.h"

#include "support/cgtwriter.h"
#include "support/widegrammar.h"

#include "kellorn/util/datainput.h"
#include "kellorn/util/unicode.h"
#include "varnex/varnex.h"

#include <gtest/gtest.h>

namespace bench {
namespace {

std::shared_ptr<varnex::Language> wideLanguage() {
    auto input =
        kellorn::util::DataInput::fromBytes(testsupport::writeCgt(testsupport::wideGrammar()));
    return varnex::Varnex::loadCGT(input, "wide.cgt");
}

/// The symbols of the tokens, apart by spaces; throws on a lexical error.
std::string symbolsOf(varnex::Language& lang, const std::string& text) {
    std::string symbols;
    for (const std::shared_ptr<varnex::Token>& token : lang.lexCodeX(text, "")->tokens())
        symbols += token->symbol().name + " ";
    return symbols;
}

// The twin holds the same characters and tokens in ASCII letters, and both lex without error.
TEST(WideRowsTest, TextIsExactDeterministicAndLexesAsItsAsciiTwin) {
    const auto lang = wideLanguage();
    for (size_t size : {size_t{1}, size_t{100}, size_t{200}, size_t{5000}, inputSizes.front()}) {
        const std::string text = makeWideInput(size);
        ASSERT_EQ(text.size(), size);
        EXPECT_EQ(text, makeWideInput(size));
        const std::string twin = asciiTwin(text);
        EXPECT_EQ(kellorn::util::unicode::toUtf32(twin).size(),
                  kellorn::util::unicode::toUtf32(text).size());
        const std::string symbols = symbolsOf(*lang, text);
        EXPECT_EQ(symbolsOf(*lang, twin), symbols) << "size " << size;
        if (size >= 5000) {
            EXPECT_NE(symbols.find("Name"), std::string::npos);
            EXPECT_NE(symbols.find("Text"), std::string::npos);
            EXPECT_LT(twin.size() * 2, text.size()) << "mostly characters past ASCII";
        }
    }
    EXPECT_NE(makeWideInput(5000), makeWideInput(5000, defaultInputSeed + 1));
}

} // namespace
} // namespace bench
