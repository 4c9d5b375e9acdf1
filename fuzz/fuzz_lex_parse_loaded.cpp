// Arbitrary bytes lexed and parsed with the calculator language loaded from lang/calc.cgt.
#include "fuzz_parse.h"

#include "varnex/varnex.h"

namespace {

std::shared_ptr<varnex::Language> calc;
std::string written;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    calc = varnex::Varnex::loadCGT(KELLORN_SOURCE_DIR "/lang/calc.cgt");
    kellorn::util::out().redirectTo(&written);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::lexAndParse(calc, fuzz::asText(data, size));
    written.clear();
    return 0;
}
