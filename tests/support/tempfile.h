// Files for tests: whole-file reads and writes, and temporary files that remove themselves.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

/// Writes bytes to a file, replacing it; raises std::runtime_error when that fails.
void writeFile(const std::string& path, std::string_view bytes);
/// The whole file; raises std::runtime_error when it cannot be read.
std::string readFile(const std::string& path);

/// A fresh path in the system's temporary folder, unique within this machine's runs.
std::string tempPath(std::string_view stem);

/// A temporary file holding the given bytes, removed when the object goes away.
class TempFile {
public:
    TempFile(std::string_view stem, std::string_view bytes);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& path() const { return _path; }

private:
    std::string _path;
};

/// A fresh temporary folder, removed with everything in it when the object goes away.
class TempFolder {
public:
    explicit TempFolder(std::string_view stem);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// The folder, without a trailing "/".
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

} // namespace testsupport
