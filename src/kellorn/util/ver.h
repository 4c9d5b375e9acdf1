// Version numbers: dotted unsigned parts, ordered part by part.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kellorn::util {

/// A version number, most significant part first. Any list is valid, the empty one included.
struct Ver {
    std::vector<uint32_t> ver;

    /// The parts in decimal joined by "."; empty for no parts.
    std::string toString() const;
    /// Negative when this version orders first, 0 when equal, positive when it orders last.
    /// At equal leading parts the shorter version orders first (1.2 before 1.2.0).
    int32_t opCmp(const Ver& other) const;
    /// Same parts and same number of parts.
    bool opEquals(const Ver& other) const { return opCmp(other) == 0; }

    friend std::strong_ordering operator<=>(const Ver& a, const Ver& b) { return a.opCmp(b) <=> 0; }
    friend bool operator==(const Ver& a, const Ver& b) { return a.opEquals(b); }
};

/// Parses dotted text ("0.3", "2.10.3"). A part that is empty, not wholly a decimal number
/// or outside 0..4294967295 raises ConvException quoting it.
Ver toVer(std::string_view text);

} // namespace kellorn::util
