#include "tools/gramforge/sourcetext.h"

#include "kellorn/util/text.h"

#include <algorithm>

namespace tools::gramforge {

std::string guardMarkers(std::string text) {
    static constexpr std::string_view opener = "/*+";
    for (size_t at = text.find(opener); at != std::string::npos; at = text.find(opener, at + 3))
        text.replace(at + 2, 1, "\\053");
    return text;
}

std::string quoted(std::string_view text) {
    return guardMarkers(kellorn::util::escapeDDQS(text));
}

std::string quotedInner(std::string_view text) {
    const std::string literal = quoted(text);
    return literal.substr(1, literal.size() - 2);
}

std::vector<std::string> sortedByBytes(std::vector<std::string> names) {
    auto signedLess = [](char a, char b) {
        return static_cast<signed char>(a) < static_cast<signed char>(b);
    };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), signedLess);
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace tools::gramforge
