// Form Flattener: prints the name=value lines of an INI-style file as one URL-encoded string,
// the pairs joined by "&", as they travel in a query string or a form body. The conversion is
// in formflat.cpp, where the fuzzer reaches it too.
#include "kellorn/apps/miniapps/formflat/formflat.h"
#include "kellorn/cmd/plain.h"
#include "kellorn/util/entry.h"
#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"
#include "kellorn/util/ver.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace kellorn::apps::miniapps::formflat {

util::Ver appVer = util::toVer("0.02");

namespace {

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

int main(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        printUsage();
        return 0;
    }
    flatten(readWholeFile(args[1]));
    return 0;
}

} // namespace kellorn::apps::miniapps::formflat

int main(int argc, char** argv) {
    return kellorn::util::runProgram(argc, argv, kellorn::apps::miniapps::formflat::main);
}
