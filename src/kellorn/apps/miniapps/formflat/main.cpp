// Form Flattener: prints the name=value lines of an INI-style file as one URL-encoded string,
// the pairs joined by "&", as they travel in a query string or a form body.
//
// Names and values are taken as bytes: no byte-order mark is looked for and nothing is decoded.
// A line without "=" (a [section], a blank line) is skipped; there is no comment syntax, so a
// comment holding "=" is converted like any other pair.
#include "kellorn/cmd/plain.h"
#include "kellorn/util/entry.h"
#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"
#include "kellorn/util/ver.h"
#include "kellorn/util/writer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace kellorn::apps::miniapps::formflat {

util::Ver appVer = util::toVer("0.02");

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isSafe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

/// The whole file as bytes; the system's error when it cannot be opened or read.
std::string readWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw util::IOException(util::sformat("{}: {}", path, std::strerror(errno)));
    std::string content;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            throw util::IOException(util::sformat("{}: {}", path, std::strerror(error)));
        }
        if (got == 0)
            break;
        content.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return content;
}

void printUsage() {
    cmd::cmd().echo("Form Flattener (formflat) v0.02");
    cmd::cmd().echo();
    cmd::cmd().echo("Sample Usages:");
    cmd::cmd().echo("  formflat input.ini");
    cmd::cmd().echo("  formflat input.ini > output.txt");
    cmd::cmd().echo();
    cmd::cmd().echo("See src/kellorn/apps/miniapps/formflat/main for extra information.");
}

} // namespace

/// Writes the bytes with every one outside letters, digits and "-_.~" as "%" and two
/// upper-case hexadecimal digits.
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

int main(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        printUsage();
        return 0;
    }
    const std::string content = readWholeFile(args[1]);
    bool first = true;
    size_t start = 0;
    while (start <= content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        const std::string_view line = trimmed(std::string_view(content).substr(start, end - start));
        start = end + 1;

        const size_t equals = line.find('=');
        if (line.empty() || equals == std::string_view::npos)
            continue;
        const std::string_view name = trimmed(line.substr(0, equals));
        std::string_view value = trimmed(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);

        if (!first)
            util::out().write("&");
        first = false;
        urlEncode(name);
        util::out().write("=");
        urlEncode(value);
    }
    return 0;
}

} // namespace kellorn::apps::miniapps::formflat

int main(int argc, char** argv) {
    return kellorn::util::runProgram(argc, argv, kellorn::apps::miniapps::formflat::main);
}
