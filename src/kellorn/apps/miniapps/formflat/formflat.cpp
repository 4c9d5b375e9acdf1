// Names and values are taken as bytes: no byte-order mark is looked for and nothing is decoded.
// There is no comment syntax, so a comment holding "=" is converted like any other pair.
#include "kellorn/apps/miniapps/formflat/formflat.h"

#include "kellorn/util/format.h"
#include "kellorn/util/text.h"
#include "kellorn/util/writer.h"

#include <cstdint>
#include <string>

namespace kellorn::apps::miniapps::formflat {

namespace {

bool isSafe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

} // namespace

void urlEncode(std::string_view text) {
    std::string encoded;
    for (char c : text) {
        if (isSafe(c)) {
            encoded += c;
            continue;
        }
        const std::string hex = util::sformat("{:X}", static_cast<uint8_t>(c));
        encoded += hex.size() == 1 ? "%0" + hex : "%" + hex;
    }
    util::out().write(encoded);
}

void flatten(std::string_view content) {
    bool first = true;
    size_t start = 0;
    while (start <= content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos)
            end = content.size();
        const std::string_view line = util::stripBlanks(content.substr(start, end - start));
        start = end + 1;

        const size_t equals = line.find('=');
        if (line.empty() || equals == std::string_view::npos)
            continue;
        const std::string_view name = util::stripBlanks(line.substr(0, equals));
        std::string_view value = util::stripBlanks(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);

        if (!first)
            util::out().write("&");
        first = false;
        urlEncode(name);
        util::out().write("=");
        urlEncode(value);
    }
}

} // namespace kellorn::apps::miniapps::formflat
