// Names of symbols, taken from the source when the program is built.
#pragma once

#include "kellorn/util/mixins.h"

#include <array>
#include <string_view>

#define KELLORN_REFLECT_NAME(context, symbol) std::string_view(#symbol),

/// The names of the symbols passed, as written: templateArgsToStrings(i, func1) gives the
/// texts "i" and "func1".
#define templateArgsToStrings(...)                                                                 \
    (std::array<std::string_view, KELLORN_PP_COUNT(__VA_ARGS__)>{                                  \
        KELLORN_PP_FOR_EACH(KELLORN_REFLECT_NAME, ~, __VA_ARGS__)})
