// A small grammar table and a text, both from the input: the first two bytes give the table's
// length (little-endian), the table follows, the text is the rest. So the lexer and the parser
// meet tables that point outside themselves, start states that accept and goto loops.
#include "fuzz_parse.h"

#include "kellorn/util/datainput.h"
#include "varnex/varnex.h"

namespace {

std::string written;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kellorn::util::out().redirectTo(&written);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ByteSource source(fuzz::asText(data, size));
    const auto tableLength = source.take<uint16_t>();
    const std::string_view rest = source.rest();
    const std::string_view table = rest.substr(0, tableLength);
    const std::string_view text = rest.substr(table.size());
    std::shared_ptr<varnex::Language> lang;
    fuzz::expectOnlyOurFailures([&] {
        auto input = kellorn::util::DataInput::fromBytes(std::string(table));
        lang = varnex::Varnex::loadCGT(input, "fuzz.cgt");
    });
    if (lang)
        fuzz::lexAndParse(lang, text);
    written.clear();
    return 0;
}
