/*
 * Turns a source file's name or a language's name into a table path and loads a Language from it.
 * Loading by file name takes the extension as the language name, builds the path under the shared
 * folder, and ends in the path overload of loadCGT.
 */
#include "varnex/varnex.h"

#include "varnex/file.h"

#include "kellorn/util/io.h"
#include "kellorn/util/text.h"

namespace varnex {

std::string& Varnex::langDir() {
    static std::string folder = kellorn::util::getExecPath() + "lang/";
    return folder;
}

kellorn::util::Ver Varnex::ver() {
    static const kellorn::util::Ver parsed = kellorn::util::toVer(verStr);
    return parsed;
}

std::string Varnex::inferLanguageOf(std::string_view filename) {
    // Both separators end a folder part, so Windows paths name their file as well.
    const size_t folderEnd = filename.find_last_of("/\\");
    const std::string_view file =
        folderEnd == std::string_view::npos ? filename : filename.substr(folderEnd + 1);
    const size_t dot = file.rfind('.');
    // The last dot counts: "a.tar.gz" gives "gz" and "a." gives an empty name. A dot in front, as
    // in ".profile", starts no extension.
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return std::string(file.substr(dot + 1));
}

std::string Varnex::inferLanguageFilenameOf(std::string_view filename) {
    return getLanguageFilename(inferLanguageOf(filename));
}

std::string Varnex::getLanguageFilename(std::string_view languageName) {
    // A copy, so the slash added below never reaches the shared folder setting.
    std::string path = langDir();
    if (!kellorn::util::endsWith(path, "/"))
        path += "/";
    return path + std::string(languageName) + ".cgt";
}

std::shared_ptr<Language> Varnex::loadLanguageOf(std::string_view filename) {
    return loadLanguage(inferLanguageOf(filename));
}

std::shared_ptr<Language> Varnex::loadLanguage(std::string_view languageName) {
    return loadCGT(getLanguageFilename(languageName));
}

std::shared_ptr<Language> Varnex::loadCGT(const std::string& path) {
    return std::shared_ptr<Language>(new Language(path));
}

std::shared_ptr<Language> Varnex::loadCGT(kellorn::util::DataInput& input,
                                          const std::string& filename) {
    // The CGTFile is a temporary that is gone after this statement, so the Language must not keep
    // references into it.
    return std::shared_ptr<Language>(new Language(CGTFile(input, filename), filename));
}

} // namespace varnex
