// Must not compile: the enumeration generator takes at most 256 members.
#include "kellorn/util/mixins.h"

#include "../names256.h"

genEnum(TooWide, KELLORN_TEST_NAMES_256, m256);
