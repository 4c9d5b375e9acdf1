// Builds a lexer's DFA table from token patterns: each pattern becomes a piece of an NFA
// (Thompson's construction), and the subset construction turns the whole into a DFA whose
// edges have disjoint character sets. Fixed texts win over patterns of a lower priority, as
// keywords over identifiers.
#pragma once

#include "varnex/base.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

/// A regular expression over code points, made by the functions below.
class Pattern {
public:
    /// Exactly this text.
    static Pattern text(std::u32string_view text);
    /// One of these characters.
    static Pattern anyOf(std::u32string_view chars);
    static Pattern sequence(std::vector<Pattern> parts);
    static Pattern either(std::vector<Pattern> choices);
    static Pattern zeroOrMore(Pattern inner);
    static Pattern oneOrMore(Pattern inner);
    static Pattern optional(Pattern inner);

    enum class Kind { Chars, Sequence, Either, Star };
    Kind kind = Kind::Chars;
    std::u32string chars;       ///< Chars: the set
    std::vector<Pattern> parts; ///< Sequence, Either: the parts; Star: the one inner pattern
};

/// One token: the symbol it accepts, and a priority where two patterns accept the same text
/// (the lower number wins; equal priorities with different symbols are an error).
struct TokenPattern {
    int32_t symbol = 0;
    Pattern pattern;
    int priority = 0;
};

struct DfaTables {
    std::vector<varnex::CharSet> charSets;
    std::vector<varnex::DFAState> states; ///< state 0 is the initial one
};

/// The DFA of all tokens, states in breadth-first order from the initial one and each state's
/// edges ordered by their sets' first characters, so that the same patterns give the same
/// tables. Raises std::invalid_argument on an ambiguous accepting state.
DfaTables buildDfa(const std::vector<TokenPattern>& tokens);

} // namespace testsupport
