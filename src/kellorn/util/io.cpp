/*
 * Reads the running program's path from a symbolic link and splits it; the getters each trim one
 * part.
 */
#include "kellorn/util/io.h"

#include "kellorn/util/os.h"
#include "kellorn/util/text.h"

#include <unistd.h>

namespace kellorn::util {

ExecPath toExecPath(std::string path) {
    ExecPath result;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        result.folder = path.substr(0, slash + 1);
        result.file = path.substr(slash + 1);
    } else {
        result.file = path;
    }
    // Moved last because the branches above still read path.
    result.full = std::move(path);
    return result;
}

ExecPath getExecFilePath() {
    char buffer[4096];
    // readlink writes no terminating NUL, so its result gives the length; -1 on failure leads to
    // an empty path.
    const ssize_t size = ::readlink(std::string(selfExeLink).c_str(), buffer, sizeof buffer - 1);
    return toExecPath(size > 0 ? std::string(buffer, static_cast<size_t>(size)) : std::string());
}

std::string getExec() {
    return std::string(stripBlanks(getExecFilePath().full));
}
std::string getExecName() {
    return std::string(stripBlanks(getExecFilePath().file));
}
std::string getExecPath() {
    return std::string(stripBlanks(getExecFilePath().folder));
}

} // namespace kellorn::util
