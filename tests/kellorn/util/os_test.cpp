/*
 * Exercises the generators for enumerations and per-system texts, and the helper that turns
 * symbols into their names. The generators are also expanded here for test-only names, which shows
 * that they do not depend on the OS type. Counts and underlying values are asserted at compile
 * time, while conversions run as ordinary expectations. Failing conversions go through one helper
 * that turns the thrown Exception into its message.
 */
#include "kellorn/util/os.h"

#include "kellorn/util/reflect.h"

#include "names256.h"

#include <gtest/gtest.h>

#include <array>

using namespace kellorn::util;

namespace {

genEnum(Shade, Dark, Light);
genEnum(Wide, KELLORN_TEST_NAMES_256);

// Texts with quotes, line ends and an embedded NUL come through unchanged.
genOSParam(oddText, "say \"hi\"", "two\nlines", std::string_view("a\0b", 3), "");

// A call that does not throw yields "(no error)", which matches none of the expected messages, so
// a missing exception fails the comparison.
template <typename Fn> std::string messageOf(Fn&& fn) {
    try {
        fn();
    } catch (const Exception& e) {
        return e.message();
    }
    return "(no error)";
}

// Only the name of this function is used, by the Reflect test, hence the attribute against an
// unused warning.
[[maybe_unused]] int func1() {
    return 0;
}

} // namespace

TEST(OS, MembersAndTheirNames) {
    static_assert(OS_length == 4);
    static_assert(static_cast<int32_t>(OS::Windows) == 0 && static_cast<int32_t>(OS::OSX) == 3);
    static_assert(std::is_same_v<std::underlying_type_t<OS>, int32_t>);
    const std::array<std::pair<OS, const char*>, 4> members = {
        {{OS::Windows, "Windows"}, {OS::Linux, "Linux"}, {OS::BSD, "BSD"}, {OS::OSX, "OSX"}}};
    for (const auto& [member, name] : members) {
        EXPECT_EQ(enumOSToString(member), name);
        EXPECT_EQ(stringToEnumOS(name), member);
    }
}

TEST(OS, ConversionFailures) {
    // The valid values are 0 to 3, so 4 and -1 lie just outside on either side.
    EXPECT_EQ(messageOf([] { enumOSToString(static_cast<OS>(4)); }),
              "Internal Error: Unhandled value in enumOSToString");
    EXPECT_EQ(messageOf([] { enumOSToString(static_cast<OS>(-1)); }),
              "Internal Error: Unhandled value in enumOSToString");
    // Matching is exact: other case, a trailing blank or line end and the empty text are refused,
    // and the message quotes the text unchanged.
    for (const char* text : {"osx", "Windows ", "", "Linux\n"})
        EXPECT_EQ(messageOf([&] { stringToEnumOS(text); }),
                  "'" + std::string(text) + "' is not a valid value for 'OS'");
}

TEST(OS, GeneratorServesOtherEnumerations) {
    static_assert(Shade_length == 2);
    EXPECT_EQ(enumShadeToString(Shade::Light), "Light");
    EXPECT_EQ(stringToEnumShade("Dark"), Shade::Dark);
    EXPECT_EQ(messageOf([] { enumShadeToString(static_cast<Shade>(2)); }),
              "Internal Error: Unhandled value in enumShadeToString");
    EXPECT_EQ(messageOf([] { stringToEnumShade("dark"); }),
              "'dark' is not a valid value for 'Shade'");
}

TEST(OS, GeneratorTakes256Members) {
    static_assert(Wide_length == 256);
    static_assert(static_cast<int32_t>(Wide::m255) == 255);
    EXPECT_EQ(enumWideToString(Wide::m255), "m255");
    EXPECT_EQ(stringToEnumWide("m128"), Wide::m128);
    EXPECT_EQ(messageOf([] { enumWideToString(static_cast<Wide>(256)); }),
              "Internal Error: Unhandled value in enumWideToString");
}

TEST(OS, PerSystemTexts) {
    // The names without a suffix are expected to hold the Linux texts, so on another system the
    // build stops here.
    static_assert(os == OS::Linux);
    EXPECT_EQ(pathSep, "/");
    EXPECT_EQ(nlStr, "\n");
    EXPECT_EQ(exeExt, "");
    EXPECT_EQ(objExt, ".o");
    EXPECT_EQ(libExt, ".a");
    EXPECT_EQ(selfExeLink, "/proc/self/exe");
    // The other systems' texts stay declared beside them.
    EXPECT_EQ(pathSep_Windows, "\\");
    EXPECT_EQ(nlStr_Windows, "\r\n");
    EXPECT_EQ(exeExt_Windows, ".exe");
    EXPECT_EQ(selfExeLink_Windows, "");
    EXPECT_EQ(selfExeLink_BSD, "/proc/curproc/file");
    EXPECT_EQ(selfExeLink_OSX, "/proc/curproc/file");
    EXPECT_EQ(objExt_Windows, ".obj");
    EXPECT_EQ(libExt_OSX, ".a");
    EXPECT_EQ(nlStr_Mac9, "\r");

    EXPECT_EQ(oddText_Windows, "say \"hi\"");
    EXPECT_EQ(oddText_Linux, "two\nlines");
    // The arguments of genOSParam go to Windows, Linux, BSD and OSX in that order; the plain name
    // takes the second here.
    EXPECT_EQ(oddText, "two\nlines");
    // The explicit length 3 keeps the NUL and the "b", which a view of the bare literal would
    // drop.
    EXPECT_EQ(oddText_BSD, std::string_view("a\0b", 3));
    EXPECT_EQ(oddText_OSX, "");
}

TEST(Reflect, NamesOfTheSymbolsPassed) {
    int i = 0;
    (void)i;
    // The variable i is no constant, so this compiles only because its name is used and its value
    // is not read.
    constexpr auto names = templateArgsToStrings(i, func1);
    static_assert(names.size() == 2);
    EXPECT_EQ(names[0], "i");
    EXPECT_EQ(names[1], "func1");
    EXPECT_TRUE(templateArgsToStrings().empty());
}

TEST(Reflect, TakesUpTo256Symbols) {
    constexpr auto names = templateArgsToStrings(KELLORN_TEST_NAMES_256);
    static_assert(names.size() == 256);
    EXPECT_EQ(names[0], "m0");
    EXPECT_EQ(names[255], "m255");
}
