// Declarations generated when the program is built: enumerations with their member count and
// their conversions to and from text.
#pragma once

#include "kellorn/util/exception.h"

#include <cstdint>
#include <string>
#include <string_view>

// KELLORN_PP_FOR_EACH(m, context, a, b, ...) expands to m(context, a) m(context, b) ...
// Each item takes one rescan; the expanders give 341, enough for the 256 items the generators
// promise (KELLORN_PP_AT_MOST_256 keeps longer lists away from them).
#define KELLORN_PP_PARENS ()
#define KELLORN_PP_EXPAND(...)                                                                     \
    KELLORN_PP_EXPAND4(KELLORN_PP_EXPAND4(KELLORN_PP_EXPAND4(KELLORN_PP_EXPAND4(__VA_ARGS__))))
#define KELLORN_PP_EXPAND4(...)                                                                    \
    KELLORN_PP_EXPAND3(KELLORN_PP_EXPAND3(KELLORN_PP_EXPAND3(KELLORN_PP_EXPAND3(__VA_ARGS__))))
#define KELLORN_PP_EXPAND3(...)                                                                    \
    KELLORN_PP_EXPAND2(KELLORN_PP_EXPAND2(KELLORN_PP_EXPAND2(KELLORN_PP_EXPAND2(__VA_ARGS__))))
#define KELLORN_PP_EXPAND2(...)                                                                    \
    KELLORN_PP_EXPAND1(KELLORN_PP_EXPAND1(KELLORN_PP_EXPAND1(KELLORN_PP_EXPAND1(__VA_ARGS__))))
#define KELLORN_PP_EXPAND1(...) __VA_ARGS__
#define KELLORN_PP_FOR_EACH(m, context, ...)                                                       \
    __VA_OPT__(KELLORN_PP_EXPAND(KELLORN_PP_FOR_EACH_STEP(m, context, __VA_ARGS__)))
#define KELLORN_PP_FOR_EACH_STEP(m, context, first, ...)                                           \
    m(context, first)                                                                              \
        __VA_OPT__(KELLORN_PP_FOR_EACH_AGAIN KELLORN_PP_PARENS(m, context, __VA_ARGS__))
#define KELLORN_PP_FOR_EACH_AGAIN() KELLORN_PP_FOR_EACH_STEP

// Number of items, as a constant expression.
#define KELLORN_PP_PLUS_ONE(context, item) +1
#define KELLORN_PP_COUNT(...) (0 KELLORN_PP_FOR_EACH(KELLORN_PP_PLUS_ONE, ~, __VA_ARGS__))

// KELLORN_PP_AT_MOST_256(items...) is 1 for at most 256 items, otherwise 0. Behind the items come
// 256 probes: the 257th argument is a probe exactly when the items leave room for one.
// clang-format off
#define KELLORN_PP_257TH(                                                                          \
    _1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20,     \
    _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, _33, _34, _35, _36, _37, _38, _39, \
    _40, _41, _42, _43, _44, _45, _46, _47, _48, _49, _50, _51, _52, _53, _54, _55, _56, _57, _58, \
    _59, _60, _61, _62, _63, _64, _65, _66, _67, _68, _69, _70, _71, _72, _73, _74, _75, _76, _77, \
    _78, _79, _80, _81, _82, _83, _84, _85, _86, _87, _88, _89, _90, _91, _92, _93, _94, _95, _96, \
    _97, _98, _99, _100, _101, _102, _103, _104, _105, _106, _107, _108, _109, _110, _111, _112,   \
    _113, _114, _115, _116, _117, _118, _119, _120, _121, _122, _123, _124, _125, _126, _127,      \
    _128, _129, _130, _131, _132, _133, _134, _135, _136, _137, _138, _139, _140, _141, _142,      \
    _143, _144, _145, _146, _147, _148, _149, _150, _151, _152, _153, _154, _155, _156, _157,      \
    _158, _159, _160, _161, _162, _163, _164, _165, _166, _167, _168, _169, _170, _171, _172,      \
    _173, _174, _175, _176, _177, _178, _179, _180, _181, _182, _183, _184, _185, _186, _187,      \
    _188, _189, _190, _191, _192, _193, _194, _195, _196, _197, _198, _199, _200, _201, _202,      \
    _203, _204, _205, _206, _207, _208, _209, _210, _211, _212, _213, _214, _215, _216, _217,      \
    _218, _219, _220, _221, _222, _223, _224, _225, _226, _227, _228, _229, _230, _231, _232,      \
    _233, _234, _235, _236, _237, _238, _239, _240, _241, _242, _243, _244, _245, _246, _247,      \
    _248, _249, _250, _251, _252, _253, _254, _255, _256, x, ...) x
#define KELLORN_PP_PROBES_16                                                                       \
    KELLORN_PP_PROBE, KELLORN_PP_PROBE, KELLORN_PP_PROBE, KELLORN_PP_PROBE, KELLORN_PP_PROBE,      \
    KELLORN_PP_PROBE, KELLORN_PP_PROBE, KELLORN_PP_PROBE, KELLORN_PP_PROBE, KELLORN_PP_PROBE,      \
    KELLORN_PP_PROBE, KELLORN_PP_PROBE, KELLORN_PP_PROBE, KELLORN_PP_PROBE, KELLORN_PP_PROBE,      \
    KELLORN_PP_PROBE
#define KELLORN_PP_PROBES_256                                                                      \
    KELLORN_PP_PROBES_16, KELLORN_PP_PROBES_16, KELLORN_PP_PROBES_16, KELLORN_PP_PROBES_16,        \
    KELLORN_PP_PROBES_16, KELLORN_PP_PROBES_16, KELLORN_PP_PROBES_16, KELLORN_PP_PROBES_16,        \
    KELLORN_PP_PROBES_16, KELLORN_PP_PROBES_16, KELLORN_PP_PROBES_16, KELLORN_PP_PROBES_16,        \
    KELLORN_PP_PROBES_16, KELLORN_PP_PROBES_16, KELLORN_PP_PROBES_16, KELLORN_PP_PROBES_16
// clang-format on
// A probe is a function-like name, so it stays as it is while the arguments are counted; called
// afterwards it becomes "~, 1", shifting the 1 into second place. An item leaves the 0 there.
#define KELLORN_PP_PROBE() ~, 1
#define KELLORN_PP_SECOND(...) KELLORN_PP_SECOND_(__VA_ARGS__)
#define KELLORN_PP_SECOND_(first, second, ...) second
#define KELLORN_PP_PICK_257TH(...) KELLORN_PP_257TH(__VA_ARGS__)
#define KELLORN_PP_AT_MOST_256(...)                                                                \
    KELLORN_PP_SECOND(KELLORN_PP_PICK_257TH(__VA_ARGS__, KELLORN_PP_PROBES_256)(), 0, ~)

// KELLORN_PP_IF(1 or 0)(then, otherwise) is `then` or `otherwise`.
#define KELLORN_PP_IF(condition) KELLORN_PP_IF_(condition)
#define KELLORN_PP_IF_(condition) KELLORN_PP_IF_##condition
#define KELLORN_PP_IF_1(then, otherwise) then
#define KELLORN_PP_IF_0(then, otherwise) otherwise

#define KELLORN_GEN_ENUM_TO_STRING_CASE(Name, member)                                              \
    if (value == Name::member)                                                                     \
        return #member;
#define KELLORN_GEN_STRING_TO_ENUM_CASE(Name, member)                                              \
    if (text == #member)                                                                           \
        return Name::member;

// Each generator takes at most 256 members; a longer list stops the build with this message
// instead of the expanders running out part way.
#define KELLORN_GEN_TOO_MANY_MEMBERS(Name, ...)                                                    \
    static_assert(false, "genEnum and its helpers take at most 256 members (" #Name ")")
#define KELLORN_GEN_CHECKED(generator, Name, ...)                                                  \
    KELLORN_PP_IF(KELLORN_PP_AT_MOST_256(__VA_ARGS__))                                             \
    (generator, KELLORN_GEN_TOO_MANY_MEMBERS)(Name, __VA_ARGS__)

/// The to-text function of genEnum alone: enum<Name>ToString. Each generator ends in a
/// declaration, so a use reads as a statement: `genEnum(Color, Red, Green);`.
#define _genEnumToString(Name, ...)                                                                \
    KELLORN_GEN_CHECKED(KELLORN_GEN_ENUM_TO_STRING, Name, __VA_ARGS__)
#define KELLORN_GEN_ENUM_TO_STRING(Name, ...)                                                      \
    inline std::string enum##Name##ToString(Name value) {                                          \
        KELLORN_PP_FOR_EACH(KELLORN_GEN_ENUM_TO_STRING_CASE, Name, __VA_ARGS__)                    \
        throw ::kellorn::util::Exception("Internal Error: Unhandled value in enum" #Name           \
                                         "ToString");                                              \
    }                                                                                              \
    std::string enum##Name##ToString(Name value)

/// The from-text function of genEnum alone: stringToEnum<Name>, exact match only.
#define _genStringToEnum(Name, ...)                                                                \
    KELLORN_GEN_CHECKED(KELLORN_GEN_STRING_TO_ENUM, Name, __VA_ARGS__)
#define KELLORN_GEN_STRING_TO_ENUM(Name, ...)                                                      \
    inline Name stringToEnum##Name(std::string_view text) {                                        \
        KELLORN_PP_FOR_EACH(KELLORN_GEN_STRING_TO_ENUM_CASE, Name, __VA_ARGS__)                    \
        throw ::kellorn::util::Exception("'" + std::string(text) +                                 \
                                         "' is not a valid value for '" #Name "'");                \
    }                                                                                              \
    Name stringToEnum##Name(std::string_view text)

/// Declares `enum class Name : int32_t` with the members numbered from 0, the member count
/// Name_length, enum<Name>ToString and stringToEnum<Name>.
#define genEnum(Name, ...) KELLORN_GEN_CHECKED(KELLORN_GEN_ENUM, Name, __VA_ARGS__)
#define KELLORN_GEN_ENUM(Name, ...)                                                                \
    enum class Name : int32_t { __VA_ARGS__ };                                                     \
    inline constexpr uint32_t Name##_length = KELLORN_PP_COUNT(__VA_ARGS__);                       \
    KELLORN_GEN_ENUM_TO_STRING(Name, __VA_ARGS__);                                                 \
    KELLORN_GEN_STRING_TO_ENUM(Name, __VA_ARGS__)
