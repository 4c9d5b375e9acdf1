// Must not compile: templateArgsToStrings takes at most 256 symbols.
#include "kellorn/util/reflect.h"

#include "../names256.h"

constexpr auto names = templateArgsToStrings(KELLORN_TEST_NAMES_256, m256, m257);
