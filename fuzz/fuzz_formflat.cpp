// formflat's conversion on an arbitrary file content. Whatever the content, the output holds
// only the safe bytes, "%" escapes, "=" and "&".
#include "fuzz_support.h"

#include "kellorn/apps/miniapps/formflat/formflat.h"
#include "kellorn/util/writer.h"

namespace {

std::string written;

bool isOutputByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_.~%=&").find(c) != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kellorn::util::out().redirectTo(&written);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::expectOnlyOurFailures(
        [&] { kellorn::apps::miniapps::formflat::flatten(fuzz::asText(data, size)); });
    kellorn::util::out().flush();
    for (char c : written)
        if (!isOutputByte(c))
            fuzz::finding("formflat wrote a byte outside its alphabet: " + written);
    written.clear();
    return 0;
}
