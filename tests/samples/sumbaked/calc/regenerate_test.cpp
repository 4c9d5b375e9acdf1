// The committed calculator modules are what this build's gramforge writes, byte for byte; after
// a change to the generator or its templates, cmake --build build -t regen-sumbaked.
#include "support/programrun.h"
#include "support/tempfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

namespace {

/// Where two texts part, by line, or empty when they are equal.
std::string firstDifference(const std::string& committed, const std::string& generated) {
    if (committed == generated)
        return {};
    const size_t at = static_cast<size_t>(
        std::mismatch(committed.begin(), committed.end(), generated.begin(), generated.end())
            .first -
        committed.begin());
    auto lineAt = [at](const std::string& text) {
        // On the first line rfind gives npos, which wraps round to 0.
        const size_t start = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;
        const size_t end = text.find('\n', at);
        return text.substr(start, end == std::string::npos ? end : end - start);
    };
    return "line " +
           std::to_string(std::count(committed.begin(), committed.begin() + at, '\n') + 1) +
           "\ncommitted: " + lineAt(committed) + "\ngenerated: " + lineAt(generated);
}

TEST(GeneratedModules, AreWhatGramforgeWrites) {
    const testsupport::TempFolder root("sumbaked-regen");
    const std::string package = root.path() + "/samples/sumbaked/calc/";
    std::filesystem::create_directories(package);
    // The folder's own .clang-format, which keeps formatters away, is not the generator's.
    const std::string formatSettings = testsupport::readFile(
        std::string(KELLORN_SOURCE_DIR) + "/src/samples/sumbaked/calc/.clang-format");
    testsupport::writeFile(package + ".clang-format", formatSettings);
    const auto run = testsupport::runProgramFile(
        KELLORN_GRAMFORGE, {"lang/calc.cgt", "/dir:" + root.path(), "/pack:samples.sumbaked.calc"});
    ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(package))
        written.insert(entry.path().filename().string());
    EXPECT_EQ(written, (std::set<std::string>{".clang-format", "all.h", "lang.h", "lexer.h",
                                              "parser.h", "token.h"}));
    EXPECT_EQ(testsupport::readFile(package + ".clang-format"), formatSettings);
    for (const std::string module : {"all", "lang", "lexer", "parser", "token"}) {
        const std::string committed = testsupport::readFile(
            std::string(KELLORN_SOURCE_DIR) + "/src/samples/sumbaked/calc/" + module + ".h");
        const std::string generated = testsupport::readFile(package + module + ".h");
        EXPECT_EQ(firstDifference(committed, generated), "")
            << module << ".h differs; regenerate with: cmake --build build -t regen-sumbaked";
    }
}

} // namespace
