// The packages the generator refuses, checked against what the compiler really defines.
#include "tools/gramforge/packagename.h"

#include "support/calcgrammar.h"
#include "support/programrun.h"
#include "support/tempfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every object-like macro that a program has once it includes a generated language, in each
// mode the headers may be compiled in, would replace a component of that name; the generator
// must refuse each one. A new header or a new library shows up here with the names to refuse.
TEST(PackageName, RefusesEveryMacroTheHeadersBringIn) {
    const testsupport::TempFolder root("gramforge-macros");
    std::filesystem::create_directories(root.path() + "/probe/calc");
    const auto generated = testsupport::runProgramFile(
        KELLORN_GRAMFORGE, {testsupport::calcCgtPath(), "/dir:" + root.path(), "/pack:probe.calc"});
    ASSERT_EQ(generated.exitCode, 0) << generated.output;
    const testsupport::TempFile program("macros.cpp", "#include \"probe/calc/all.h\"\n");

    const std::vector<std::vector<std::string>> modes = {
        {"-std=c++20"}, {"-std=gnu++20"}, {"-std=c++20", "-fsanitize=address"}};
    for (std::vector<std::string> args : modes) {
        SCOPED_TRACE(args.back());
        args.insert(args.end(), {"-dM", "-E", "-x", "c++", "-I" KELLORN_SOURCE_DIR "/src",
                                 "-I" + root.path(), program.path()});
        const auto listed = testsupport::runProgramFile(KELLORN_CXX, args);
        ASSERT_EQ(listed.exitCode, 0) << listed.errors;

        std::istringstream lines(listed.output);
        std::string define, name, expansion, missed;
        while (lines >> define >> name && std::getline(lines, expansion)) {
            const bool objectLike = name.find('(') == std::string::npos;
            // A macro that expands to its own name leaves the component as it is, and the
            // package's own guards name no component.
            const bool harmless = expansion == " " + name || name.starts_with("probe_calc_");
            if (objectLike && !harmless &&
                tools::gramforge::packageNameProblem("p." + name).empty())
                missed += " " + name;
        }
        EXPECT_EQ(missed, "") << "macros taken as package components";
    }
}

} // namespace
