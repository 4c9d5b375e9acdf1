// Arbitrary bytes lexed and parsed with the generated calculator language, which must come to
// what the engine does with the loaded one: the same tokens, the same tree and rules, or the same
// failure.
#include "fuzz_parse.h"

#include "samples/sumbaked/calc/all.h"
#include "varnex/varnex.h"

namespace {

std::shared_ptr<varnex::Language> loaded;
std::string written;

/// What a language makes of the text, as one comparable text.
std::string outcome(const std::shared_ptr<varnex::Language>& lang, std::string_view text) {
    using kellorn::util::sformat;
    std::string result;
    try {
        for (const std::shared_ptr<varnex::Token>& token : lang->lexCodeX(text, "fuzz")->tokens())
            result +=
                sformat("{} {} {}-{} L{} M{}\n", token->id(),
                        token->toString(varnex::TokenToStringMode::Full), token->srcIndexStart(),
                        token->srcIndexEnd(), token->line(), token->commentMode());
        const std::shared_ptr<varnex::Parser> parser = lang->parseCodeX(text, "fuzz");
        result += sformat("{}\n{}\n", parser->parseTreeX->toString(varnex::TokenToStringMode::Full),
                          parser->rulesUsed);
    } catch (const kellorn::util::Exception& e) {
        result += e.className() + ": " + e.message();
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    loaded = varnex::Varnex::loadCGT(KELLORN_SOURCE_DIR "/lang/calc.cgt");
    kellorn::util::out().redirectTo(&written);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    const std::shared_ptr<varnex::Language> generated = samples::sumbaked::calc::language_calc;
    fuzz::lexAndParse(generated, text);
    fuzz::expectOnlyOurFailures([&] {
        const std::string expected = outcome(loaded, text);
        const std::string actual = outcome(generated, text);
        if (actual != expected)
            fuzz::finding("the generated language differs from the loaded one:\n" + actual +
                          "\ninstead of\n" + expected);
    });
    written.clear();
    return 0;
}
