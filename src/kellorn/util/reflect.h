// Names of symbols, taken from the source when the program is built.
#pragma once

#include "kellorn/util/mixins.h"

#include <array>
#include <string_view>

#define KELLORN_REFLECT_NAME(context, symbol) std::string_view(#symbol),

/// The names of the symbols passed, as written: templateArgsToStrings(i, func1) gives the
/// texts "i" and "func1".
#define templateArgsToStrings(...)                                                                 \
    KELLORN_PP_IF(KELLORN_PP_AT_MOST_256(__VA_ARGS__))                                             \
    (KELLORN_REFLECT_NAMES, KELLORN_REFLECT_TOO_MANY)(__VA_ARGS__)
#define KELLORN_REFLECT_NAMES(...)                                                                 \
    (std::array<std::string_view, KELLORN_PP_COUNT(__VA_ARGS__)>{                                  \
        KELLORN_PP_FOR_EACH(KELLORN_REFLECT_NAME, ~, __VA_ARGS__)})
// More than 256 symbols stop the build with this message instead of the expanders running out.
#define KELLORN_REFLECT_TOO_MANY(...)                                                              \
    ([] {                                                                                          \
        static_assert(false, "templateArgsToStrings takes at most 256 symbols");                   \
        return std::array<std::string_view, 0>{};                                                  \
    }())
