// Generated languages side by side in one program: three of one last name, made in the same
// run, and another; each keeps its own classes and instance, and every module closes the
// package's own namespace.
#include "fixture/forge/all.h"
#include "twins/varnex/calc/all.h"
#include "twins/x/calc/all.h"
#include "twins/y/calc/all.h"

#include "support/tempfile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

namespace {

TEST(TwoLanguages, MeetInOneProgram) {
    using XSum = twins::x::calc::Token_calc<"<Add Exp>", 0>;
    using YSum = twins::y::calc::Token_calc<"<Add Exp>", 0>;
    static_assert(!std::is_same_v<XSum, YSum>);
    const auto x = twins::x::calc::language_calc->parseCode("1+2", "");
    const auto y = twins::y::calc::language_calc->parseCode("3+4", "");
    EXPECT_NE(std::dynamic_pointer_cast<XSum>(x->parseTree), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<YSum>(y->parseTree), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<YSum>(x->parseTreeX), nullptr);
    EXPECT_EQ(y->parseTree->toString(), "3+4");
    EXPECT_NE(static_cast<const void*>(twins::x::calc::language_calc.get()),
              static_cast<const void*>(twins::y::calc::language_calc.get()));
    EXPECT_NE(fixture::forge::language_forge->parseCode("a;", "")->parseTree, nullptr);
}

// Inside twins::varnex::calc a plain "varnex::" would name the package's own namespace.
TEST(TwoLanguages, PackageMayHoldTheEnginesName) {
    using Sum = twins::varnex::calc::Token_calc<"<Add Exp>", 0>;
    const auto run = twins::varnex::calc::language_calc->parseCode("5+6", "");
    EXPECT_NE(std::dynamic_pointer_cast<Sum>(run->parseTree), nullptr);
    EXPECT_EQ(run->parseTree->toString(), "5+6");
    EXPECT_THROW(twins::varnex::calc::language_calc->parseCode("5##", ""), varnex::LexException);
}

TEST(TwoLanguages, ModulesNameTheirOwnPackage) {
    for (const std::string module : {"all", "lang", "lexer", "parser", "token"}) {
        const std::string text =
            testsupport::readFile(std::string(TWINS_ROOT) + "/twins/x/calc/" + module + ".h");
        EXPECT_EQ(text.find("#pragma once"), std::string::npos) << module;
        EXPECT_EQ(text.find("// namespace varnex"), std::string::npos) << module;
        EXPECT_NE(text.find("twins_x_calc_VARNEX_"), std::string::npos) << module;
        if (module != "all") {
            EXPECT_NE(text.find("} // namespace twins::x::calc\n"), std::string::npos) << module;
        }
    }
}

} // namespace
