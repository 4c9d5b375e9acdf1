/*
 * Checks the Varnex front door: how it turns a language name or source filename into a table path,
 * and how it loads tables from disk or from memory. Two values are computed during static
 * initialisation and only compared later, inside tests. The language folder is one mutable string
 * shared by the whole process, so the fixture copies it before each test body and writes it back
 * afterwards.
 */
#include "varnex/varnex.h"

#include "kellorn/util/datainput.h"
#include "kellorn/util/format.h"
#include "kellorn/util/io.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using varnex::Varnex;

// Asked while the program starts, before main and in no known order with the engine's own
// start-up code.
const std::string calcBeforeMain = Varnex::getLanguageFilename("calc");
// An exception leaving this initialiser would end the program before any test ran, so its text is
// kept and shows up as a mismatch in TablesLoadBeforeMain.
const std::string nameLoadedBeforeMain = [] {
    try {
        return Varnex::loadCGT("lang/calc.cgt")->name(); // tests run in the repository root
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}();

/// Puts langDir back as it was, whatever a test does to it.
class FrontDoor : public ::testing::Test {
protected:
    void TearDown() override { Varnex::langDir() = saved; }
    // Must be a copy: a reference would follow the test's own changes and restore nothing.
    const std::string saved = Varnex::langDir();
};

TEST_F(FrontDoor, DefaultLanguageFolderIsBesideTheProgram) {
    // Sees the default only because every earlier test restored the folder.
    EXPECT_EQ(saved, kellorn::util::getExecPath() + "lang/");
    EXPECT_EQ(calcBeforeMain, kellorn::util::getExecPath() + "lang/calc.cgt");
}

TEST_F(FrontDoor, TablesLoadBeforeMain) {
    EXPECT_EQ(nameLoadedBeforeMain, "Calc");
}

TEST_F(FrontDoor, LanguageFilenames) {
    // A slash is added only when the folder lacks one, so an empty folder gives "/calc.cgt", a
    // path at the root.
    const struct {
        const char* langDir;
        const char* language;
        const char* path;
    } cases[] = {
        {"/x/lang/", "calc", "/x/lang/calc.cgt"},
        {"/x/lang", "calc", "/x/lang/calc.cgt"},
        {"/opt/bin/../lang/", "calc", "/opt/bin/../lang/calc.cgt"},
        {"", "calc", "/calc.cgt"},
        {"lang/", "", "lang/.cgt"},
    };
    for (const auto& c : cases) {
        Varnex::langDir() = c.langDir;
        EXPECT_EQ(Varnex::getLanguageFilename(c.language), c.path) << c.langDir;
    }
    Varnex::langDir() = "/x/lang/";
    EXPECT_EQ(Varnex::inferLanguageFilenameOf("src/prog.calc"), "/x/lang/calc.cgt");
}

// Only a dot after the last slash or backslash counts, and not one that starts the name:
// ".profile" has no language, "dir/.x.calc" has "calc".
TEST_F(FrontDoor, LanguageOfAFileIsItsExtension) {
    const struct {
        const char* filename;
        const char* language;
    } cases[] = {
        {"prog.calc", "calc"}, {"x.tar.gz", "gz"}, {"/a.b/prog", ""}, {"C:\\a.b\\prog", ""},
        {"prog", ""},          {"prog.", ""},      {".profile", ""},  {"dir/.x.calc", "calc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Varnex::inferLanguageOf(c.filename), c.language) << c.filename;
}

TEST_F(FrontDoor, LoadsByNameAndBySourceFile) {
    Varnex::langDir() = "lang"; // tests run in the repository root
    EXPECT_EQ(Varnex::loadLanguage("calc")->filename(), "lang/calc.cgt");
    EXPECT_EQ(Varnex::loadLanguageOf("sums/prog.calc")->name(), "Calc");
    try {
        Varnex::loadLanguage("nosuch");
        // Reached only if nothing was thrown.
        ADD_FAILURE();
    } catch (const varnex::LanguageNotFoundException& e) {
        EXPECT_EQ(e.message(), "Language 'lang/nosuch.cgt': Not found");
    }
}

TEST_F(FrontDoor, LoadsATableHeldInMemory) {
    const std::shared_ptr<varnex::Language> fromFile = Varnex::loadCGT("lang/calc.cgt");
    std::ifstream file("lang/calc.cgt", std::ios::binary);
    // The empty braces make the end-of-stream iterator, so the whole file is read.
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    auto input = kellorn::util::DataInput::fromBytes(bytes);
    const std::shared_ptr<varnex::Language> fromMemory = Varnex::loadCGT(input, "calc.cgt");
    EXPECT_EQ(fromMemory->filename(), "calc.cgt");
    // Compares the tables as printed text; filenames are left out because they differ.
    EXPECT_EQ(kellorn::util::sformat("{}{}{}", fromMemory->symbolTable(), fromMemory->dfaTable(),
                                     fromMemory->lalrTable()),
              kellorn::util::sformat("{}{}{}", fromFile->symbolTable(), fromFile->dfaTable(),
                                     fromFile->lalrTable()));

    // A table cut short must raise the load error, carrying the name passed in, not the not-found
    // one.
    auto cut = kellorn::util::DataInput::fromBytes(bytes.substr(0, 100));
    try {
        Varnex::loadCGT(cut, "cut.cgt");
        ADD_FAILURE();
    } catch (const varnex::LanguageLoadException& e) {
        EXPECT_EQ(e.message(), "Language 'cut.cgt': Problem loading GOLD .cgt file");
    }
}

TEST_F(FrontDoor, EngineVersion) {
    EXPECT_EQ(kellorn::util::sformat("{}", Varnex::ver()), "0.3");
    EXPECT_EQ(Varnex::verStr, "0.3");
}

} // namespace
