/*
 * Backs the test helpers with real files on disk. tempPath only composes a name and creates
 * nothing; the constructors of the two classes then make the file or folder there. The destructors
 * remove it again through the error_code overloads, so a path that is already gone or cannot be
 * deleted raises no filesystem error out of a destructor.
 */
#include "support/tempfile.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only at that point still shows in the
    // check below.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string tempPath(std::string_view stem) {
    static std::atomic<unsigned> counter{0};
    // The process id keeps parallel test processes apart.
    const std::string name = "kellorn-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter++) + "-" + std::string(stem);
    return (std::filesystem::temp_directory_path() / name).string();
}

TempFile::TempFile(std::string_view stem, std::string_view bytes) : _path(tempPath(stem)) {
    writeFile(_path, bytes);
}

TempFile::~TempFile() {
    std::error_code ignored;
    std::filesystem::remove(_path, ignored);
}

TempFolder::TempFolder(std::string_view stem) : _path(tempPath(stem)) {
    std::filesystem::create_directories(_path);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

} // namespace testsupport
