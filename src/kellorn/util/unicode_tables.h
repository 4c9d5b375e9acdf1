// The generated Unicode data behind the character properties of unicode.h.
#pragma once

#include "kellorn/util/unicode.h"

#include <cstddef>

namespace kellorn::util::unicode::tables {

struct CategoryRange {
    char32_t first;
    GeneralCategory category;
};

struct CaseMapping {
    char32_t from;
    char32_t to;
};

extern const char unicodeVersion[];
/// Sorted by first code point; together they cover U+0000 to U+10FFFF.
extern const CategoryRange categoryRanges[];
extern const size_t categoryRangeCount;
/// Simple (one-to-one) case mappings, sorted by the code point mapped.
extern const CaseMapping lowerMappings[];
extern const size_t lowerMappingsCount;
extern const CaseMapping upperMappings[];
extern const size_t upperMappingsCount;

} // namespace kellorn::util::unicode::tables
