// Declarations generated when the program is built: enumerations with their member count and
// their conversions to and from text.
#pragma once

#include "kellorn/util/exception.h"

#include <cstdint>
#include <string>
#include <string_view>

// KELLORN_PP_FOR_EACH(m, context, a, b, ...) expands to m(context, a) m(context, b) ...
// (up to 256 items: each rescan of the expanders takes one more step).
#define KELLORN_PP_PARENS ()
#define KELLORN_PP_EXPAND(...)                                                                     \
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

#define KELLORN_GEN_ENUM_TO_STRING_CASE(Name, member)                                              \
    if (value == Name::member)                                                                     \
        return #member;
#define KELLORN_GEN_STRING_TO_ENUM_CASE(Name, member)                                              \
    if (text == #member)                                                                           \
        return Name::member;

/// The to-text function of genEnum alone: enum<Name>ToString. Each generator ends in a
/// declaration, so a use reads as a statement: `genEnum(Color, Red, Green);`.
#define _genEnumToString(Name, ...)                                                                \
    inline std::string enum##Name##ToString(Name value) {                                          \
        KELLORN_PP_FOR_EACH(KELLORN_GEN_ENUM_TO_STRING_CASE, Name, __VA_ARGS__)                    \
        throw ::kellorn::util::Exception("Internal Error: Unhandled value in enum" #Name           \
                                         "ToString");                                              \
    }                                                                                              \
    std::string enum##Name##ToString(Name value)

/// The from-text function of genEnum alone: stringToEnum<Name>, exact match only.
#define _genStringToEnum(Name, ...)                                                                \
    inline Name stringToEnum##Name(std::string_view text) {                                        \
        KELLORN_PP_FOR_EACH(KELLORN_GEN_STRING_TO_ENUM_CASE, Name, __VA_ARGS__)                    \
        throw ::kellorn::util::Exception("'" + std::string(text) +                                 \
                                         "' is not a valid value for '" #Name "'");                \
    }                                                                                              \
    Name stringToEnum##Name(std::string_view text)

/// Declares `enum class Name : int32_t` with the members numbered from 0, the member count
/// Name_length, enum<Name>ToString and stringToEnum<Name>.
#define genEnum(Name, ...)                                                                         \
    enum class Name : int32_t { __VA_ARGS__ };                                                     \
    inline constexpr uint32_t Name##_length = KELLORN_PP_COUNT(__VA_ARGS__);                       \
    _genEnumToString(Name, __VA_ARGS__);                                                           \
    _genStringToEnum(Name, __VA_ARGS__)
