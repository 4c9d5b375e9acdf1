// The marker expander on an arbitrary template. The input is cut at 0 bytes into the template
// and the values of the variables, so values may hold markers too: of their own name, of the
// next pass, of the modify block. Every run must end, with a result or our exception.
#include "fuzz_support.h"

#include "tools/gramforge/expander.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string_view> parts = fuzz::split(fuzz::asText(data, size), '\0', 5);
    auto part = [&](size_t i) {
        return i < parts.size() ? parts[i] : std::string_view();
    };
    const std::string_view placeValue = part(1);
    const std::string rowValue(part(2));
    const std::string modifyBefore(part(3));
    const std::string modifyAfter(part(4));

    std::string text(part(0));
    fuzz::expectOnlyOurFailures([&] { tools::gramforge::expand(text, "PLACE", placeValue); });
    fuzz::expectOnlyOurFailures(
        [&] { tools::gramforge::expand(text, "BLOCK", "{" + text.substr(0, 8) + "}"); });
    fuzz::expectOnlyOurFailures([&] {
        tools::gramforge::StoreVar rows;
        rows.numId = 3;
        rows.filter = [](int32_t row) {
            return row != 1;
        };
        rows.subExpandMap["ID"] = [](int32_t row) {
            return std::to_string(row);
        };
        rows.subExpandMap["VALUE"] = [&](int32_t) {
            return rowValue;
        };
        rows.subExpandMap["NONE"] = nullptr;
        rows.subFinalize = [](const std::string& copy, int32_t row) {
            return copy + (row == 0 ? "," : "");
        };
        rows.finalize = [](const std::string& joined) {
            return "[" + joined + "]";
        };
        tools::gramforge::expandStore(text, "STORE", rows);
    });
    fuzz::expectOnlyOurFailures([&] {
        tools::gramforge::expandModify(text, "MODIFY", [&](const std::string& inner) {
            return modifyBefore + inner + modifyAfter;
        });
    });
    // The template alone through each pass, so that a failing earlier pass hides nothing.
    for (const auto& name : {"PLACE", "STORE", "MODIFY"}) {
        std::string again(part(0));
        fuzz::expectOnlyOurFailures([&] {
            tools::gramforge::expandStartEnd(again, name, placeValue,
                                             tools::gramforge::startMarkerFormat,
                                             tools::gramforge::endMarkerFormat, false);
        });
    }
    return 0;
}
