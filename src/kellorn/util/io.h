// The running program's own file, and the zero-terminated texts of table files.
#pragma once

#include "kellorn/util/datainput.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kellorn::util {

/// A file path split at its last separator.
struct ExecPath {
    std::string full;   ///< the whole path
    std::string folder; ///< up to and including the last "/" (empty when there is none)
    std::string file;   ///< name and extension
};

/// Splits a path at its last "/". On this system a backslash is part of a name.
ExecPath toExecPath(std::string path);

/// The running program's file, asked anew on every call; all parts empty when the system
/// gives no name.
ExecPath getExecFilePath();
/// The full path of the running program, trimmed of surrounding white space.
std::string getExec();
/// The program's file name, trimmed.
std::string getExecName();
/// The program's folder with its trailing "/", trimmed; companions such as "../lang/" are
/// appended to it directly.
std::string getExecPath();

/// Reads code units of `Unit` (1, 2 or 4 bytes, little-endian) up to the first 0 unit and
/// returns them without it, unchecked. Raises the reader's end-of-data IOException when the
/// data ends first. The table files hold 16-bit units.
template <typename Unit = char16_t> std::basic_string<Unit> readStringz(DataInput& input) {
    static_assert(sizeof(Unit) == 1 || sizeof(Unit) == 2 || sizeof(Unit) == 4,
                  "readStringz reads units of 1, 2 or 4 bytes");
    const auto readUnit = [&input]() -> Unit {
        if constexpr (sizeof(Unit) == 1) {
            return static_cast<Unit>(static_cast<uint8_t>(input.readByte()));
        } else if constexpr (sizeof(Unit) == 2) {
            return static_cast<Unit>(static_cast<uint16_t>(input.readShort()));
        } else {
            const uint32_t low = static_cast<uint16_t>(input.readShort());
            const uint32_t high = static_cast<uint16_t>(input.readShort());
            return static_cast<Unit>(low | high << 16);
        }
    };
    std::basic_string<Unit> text;
    while (true) {
        const Unit unit = readUnit();
        if (unit == Unit{})
            return text;
        text += unit;
    }
}

} // namespace kellorn::util
