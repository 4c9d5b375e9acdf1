/*
 * Compiles token patterns into DFA tables in two stages. The factory functions build a tree of
 * patterns, and the NFA's constructor turns each token's tree into a fragment reached from one
 * shared start state. The subset construction then walks sets of NFA states and gives each
 * distinct set one DFA state. Characters are handled as positions in a sorted alphabet, which has
 * to be complete before the first fragment is built, because the membership vectors are sized and
 * indexed by it.
 */
#include "support/dfabuilder.h"

#include <algorithm>
#include <map>
#include <queue>
#include <stdexcept>

namespace testsupport {

// Each character becomes a set of one, so "if" is a sequence of two Chars patterns. Empty text
// gives an empty sequence, which matches the empty string.
Pattern Pattern::text(std::u32string_view text) {
    std::vector<Pattern> parts;
    for (char32_t c : text)
        parts.push_back(anyOf(std::u32string(1, c)));
    return sequence(std::move(parts));
}

Pattern Pattern::anyOf(std::u32string_view chars) {
    Pattern p;
    p.kind = Kind::Chars;
    p.chars = chars;
    return p;
}

Pattern Pattern::sequence(std::vector<Pattern> parts) {
    Pattern p;
    p.kind = Kind::Sequence;
    p.parts = std::move(parts);
    return p;
}

Pattern Pattern::either(std::vector<Pattern> choices) {
    Pattern p;
    p.kind = Kind::Either;
    p.parts = std::move(choices);
    return p;
}

Pattern Pattern::zeroOrMore(Pattern inner) {
    Pattern p;
    p.kind = Kind::Star;
    p.parts = {std::move(inner)};
    return p;
}

// Built as the pattern once, followed by its star. The copy is needed because the original is
// moved into the star.
Pattern Pattern::oneOrMore(Pattern inner) {
    Pattern copy = inner;
    return sequence({std::move(copy), zeroOrMore(std::move(inner))});
}

// The empty sequence is the choice that consumes no character.
Pattern Pattern::optional(Pattern inner) {
    return either({std::move(inner), sequence({})});
}

namespace {

struct NfaState {
    std::vector<int32_t> epsilon;
    int32_t charSet = -1; ///< index into the NFA's sets; -1: no character edge
    int32_t target = -1;
    int32_t token = -1; ///< index of the token this state accepts, or -1
};

class Nfa {
public:
    // Sorting and removing duplicates must come before build(), which finds characters by binary
    // search. Each fragment's last state is new, so it can carry the index of just one token.
    explicit Nfa(const std::vector<TokenPattern>& tokens) {
        for (const TokenPattern& token : tokens)
            collectAlphabet(token.pattern);
        std::sort(alphabet.begin(), alphabet.end());
        alphabet.erase(std::unique(alphabet.begin(), alphabet.end()), alphabet.end());
        start = add();
        for (size_t i = 0; i < tokens.size(); ++i) {
            const auto [from, to] = build(tokens[i].pattern);
            states[start].epsilon.push_back(from);
            states[to].token = static_cast<int32_t>(i);
        }
    }

    /// The states reachable from these by empty moves, sorted.
    std::vector<int32_t> closure(std::vector<int32_t> set) const {
        // The set is the result while the work list is a stack of states whose empty moves are
        // still to be followed. Sorting gives equal sets one form, which buildDfa() relies on when
        // it uses them as map keys. Duplicates in the argument would stay, but buildDfa() passes
        // none: each character edge has a target of its own.
        std::vector<bool> seen(states.size());
        std::vector<int32_t> work = set;
        for (int32_t s : set)
            seen[s] = true;
        while (!work.empty()) {
            const int32_t s = work.back();
            work.pop_back();
            for (int32_t next : states[s].epsilon)
                if (!seen[next]) {
                    seen[next] = true;
                    set.push_back(next);
                    work.push_back(next);
                }
        }
        std::sort(set.begin(), set.end());
        return set;
    }

    std::vector<NfaState> states;
    std::vector<std::vector<bool>> sets; ///< per set, membership by alphabet position
    std::u32string alphabet;             ///< every character any pattern names, sorted
    int32_t start = 0;

private:
    // Hands out an index, not a reference, because a later emplace_back may move the states.
    int32_t add() {
        states.emplace_back();
        return static_cast<int32_t>(states.size() - 1);
    }

    void collectAlphabet(const Pattern& p) {
        alphabet += p.chars;
        for (const Pattern& part : p.parts)
            collectAlphabet(part);
    }

    // Each pattern gets two new states: its fragment is entered at the first and left at the
    // second. The recursive calls grow the states vector, so states are looked up by index again
    // after each call.
    std::pair<int32_t, int32_t> build(const Pattern& p) {
        const int32_t from = add();
        const int32_t to = add();
        switch (p.kind) {
        case Pattern::Kind::Chars: {
            std::vector<bool> members(alphabet.size());
            // The search finds every character, since collectAlphabet() has gathered those of
            // nested patterns too.
            for (char32_t c : p.chars)
                members[std::lower_bound(alphabet.begin(), alphabet.end(), c) - alphabet.begin()] =
                    true;
            sets.push_back(std::move(members));
            states[from].charSet = static_cast<int32_t>(sets.size() - 1);
            states[from].target = to;
            break;
        }
        case Pattern::Kind::Sequence: {
            // Chains the parts end to start with empty moves. With no parts, the single move from
            // start to end makes the fragment match the empty string.
            int32_t last = from;
            for (const Pattern& part : p.parts) {
                const auto [partFrom, partTo] = build(part);
                states[last].epsilon.push_back(partFrom);
                last = partTo;
            }
            states[last].epsilon.push_back(to);
            break;
        }
        case Pattern::Kind::Either:
            for (const Pattern& part : p.parts) {
                const auto [partFrom, partTo] = build(part);
                states[from].epsilon.push_back(partFrom);
                states[partTo].epsilon.push_back(to);
            }
            break;
        // The empty moves from the outer start allow one pass or none; those from the inner end
        // allow another pass or the way out.
        case Pattern::Kind::Star: {
            const auto [innerFrom, innerTo] = build(p.parts.at(0));
            states[from].epsilon.push_back(innerFrom);
            states[from].epsilon.push_back(to);
            states[innerTo].epsilon.push_back(innerFrom);
            states[innerTo].epsilon.push_back(to);
            break;
        }
        }
        return {from, to};
    }
};

} // namespace

DfaTables buildDfa(const std::vector<TokenPattern>& tokens) {
    const Nfa nfa(tokens);
    DfaTables tables;
    std::map<std::vector<int32_t>, int32_t> stateOf;
    std::vector<std::vector<int32_t>> subsets;
    std::map<std::u32string, int32_t> charSetOf;
    // A new subset's number is its position in the list, so edges can name a state before the loop
    // below has reached it. The map keeps its own copy, which leaves the argument free to be moved
    // into the list.
    auto stateFor = [&](std::vector<int32_t> subset) {
        const auto [it, added] = stateOf.emplace(subset, static_cast<int32_t>(subsets.size()));
        if (added)
            subsets.push_back(std::move(subset));
        return it->second;
    };
    stateFor(nfa.closure({nfa.start}));
    // Breadth-first: the subsets list grows while it is walked.
    for (size_t index = 0; index < subsets.size(); ++index) {
        // Copied, because stateFor() appends to the list and may move its elements.
        const std::vector<int32_t> subset = subsets[index];
        varnex::DFAState state;
        int bestPriority = 0;
        for (int32_t s : subset) {
            const int32_t token = nfa.states[s].token;
            if (token < 0)
                continue;
            const TokenPattern& accepted = tokens[token];
            // The lower number wins in whichever order the two are met: with priorities 1 and then
            // 0 the second replaces the first. Equal priorities pass when both tokens have the
            // same symbol.
            if (!state.accept || accepted.priority < bestPriority) {
                state.accept = true;
                state.acceptSymbolIndex = accepted.symbol;
                bestPriority = accepted.priority;
            } else if (accepted.priority == bestPriority &&
                       accepted.symbol != state.acceptSymbolIndex) {
                throw std::invalid_argument("two tokens of one priority accept the same text");
            }
        }
        // The characters that lead to each target, in alphabet order.
        std::map<int32_t, std::u32string> charsTo;
        std::vector<int32_t> targetOrder;
        // Take the text "if" and one or more of "fix": the alphabet is f, i, x. From state 0, f
        // leads to state 1, i to state 2 and x to state 1 again, so the edges are {f, x} to 1 and
        // {i} to 2. A character is added to one target only, which keeps a state's sets disjoint.
        for (size_t a = 0; a < nfa.alphabet.size(); ++a) {
            std::vector<int32_t> moved;
            for (int32_t s : subset) {
                const NfaState& from = nfa.states[s];
                if (from.charSet >= 0 && nfa.sets[from.charSet][a])
                    moved.push_back(from.target);
            }
            if (moved.empty())
                continue;
            const int32_t target = stateFor(nfa.closure(std::move(moved)));
            if (!charsTo.contains(target))
                targetOrder.push_back(target);
            charsTo[target] += nfa.alphabet[a];
        }
        for (int32_t target : targetOrder) {
            const std::u32string& chars = charsTo[target];
            // Edges with the same characters share one set, across states too. The string works as
            // a key because its characters were added in alphabet order.
            const auto [it, added] =
                charSetOf.emplace(chars, static_cast<int32_t>(tables.charSets.size()));
            if (added)
                tables.charSets.emplace_back(chars);
            state.edges.emplace_back(it->second, target);
        }
        tables.states.push_back(std::move(state));
    }
    return tables;
}

} // namespace testsupport
