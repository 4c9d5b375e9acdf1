#include "kellorn/util/io.h"

#include "kellorn/util/os.h"

#include <unistd.h>

namespace kellorn::util {

namespace {

std::string trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

ExecPath toExecPath(std::string path) {
    ExecPath result;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        result.folder = path.substr(0, slash + 1);
        result.file = path.substr(slash + 1);
    } else {
        result.file = path;
    }
    result.full = std::move(path);
    return result;
}

ExecPath getExecFilePath() {
    char buffer[4096];
    const ssize_t size = ::readlink(std::string(selfExeLink).c_str(), buffer, sizeof buffer - 1);
    return toExecPath(size > 0 ? std::string(buffer, static_cast<size_t>(size)) : std::string());
}

std::string getExec() {
    return trimmed(getExecFilePath().full);
}
std::string getExecName() {
    return trimmed(getExecFilePath().file);
}
std::string getExecPath() {
    return trimmed(getExecFilePath().folder);
}

std::u16string readStringz(DataInput& input) {
    std::u16string text;
    while (true) {
        const auto unit = static_cast<char16_t>(static_cast<uint16_t>(input.readShort()));
        if (unit == 0)
            return text;
        text += unit;
    }
}

} // namespace kellorn::util
