// The engine's front door: its version, the language folder, and loading languages by name
// or by table file.
#pragma once

#include "varnex/lang.h"

#include "kellorn/util/datainput.h"
#include "kellorn/util/ver.h"

#include <memory>
#include <string>
#include <string_view>

namespace varnex {

class Varnex {
public:
    Varnex() = delete;

    /// Where languages loaded by name are looked for; a program sets it through the reference.
    /// "<program folder>lang/" until then, made on first use, so that code that runs before
    /// main finds it as well.
    static std::string& langDir();
    static constexpr std::string_view verStr = "0.3";

    static kellorn::util::Ver ver();

    /// The extension of the file name's last component, without the dot; empty when it has
    /// none.
    static std::string inferLanguageOf(std::string_view filename);
    static std::string inferLanguageFilenameOf(std::string_view filename);
    /// langDir, "/" unless it already ends with one, the name and ".cgt".
    static std::string getLanguageFilename(std::string_view languageName);

    static std::shared_ptr<Language> loadLanguageOf(std::string_view filename);
    static std::shared_ptr<Language> loadLanguage(std::string_view languageName);
    /// LanguageNotFoundException or LanguageLoadException when the file cannot be loaded.
    static std::shared_ptr<Language> loadCGT(const std::string& path);
    /// The same from an input already open (a table held in memory); `filename` is the name
    /// the language gives for it. LanguageLoadException when it cannot be loaded.
    static std::shared_ptr<Language> loadCGT(kellorn::util::DataInput& input,
                                             const std::string& filename);
};

} // namespace varnex
