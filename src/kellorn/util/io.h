// The running program's own file, and the zero-terminated 16-bit texts of table files.
#pragma once

#include "kellorn/util/datainput.h"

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

/// Reads 16-bit units up to the first 0 unit and returns them without it, unchecked.
/// Raises the reader's end-of-data IOException when the data ends first.
std::u16string readStringz(DataInput& input);

} // namespace kellorn::util
