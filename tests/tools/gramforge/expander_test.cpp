/*
 * Pins down the marker expander, first on short literal texts and then against a plain model of
 * the same loops. The literal tests fix the resulting text, the enclosed text handed back and the
 * wording of the errors for place markers, start/end blocks, store blocks and modify blocks. A
 * refused call must throw and leave its argument unchanged, which both expectRefused and the
 * random tests check. In the random tests MarkerSoup supplies texts and values, the functions in
 * `reference` work out what should happen, and the start of an exception's message tells which
 * outcome of the model it has to match.
 */
#include "tools/gramforge/expander.h"

#include "kellorn/util/exception.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace tools::gramforge;
using kellorn::util::Exception;

// Takes the text by value, so that the in-place work of `expand` falls on a copy and the result
// can stand inside a single expectation.
std::string expanded(std::string text, std::string_view name, std::string_view value) {
    expand(text, name, value);
    return text;
}

// Runs `action` on `text`, expects it to throw a message holding `fragment`, and checks that
// the text is left as it was.
template <typename Action>
void expectRefused(std::string text, Action action, const std::string& fragment) {
    // The action edits `text` through a reference, so the original has to be kept apart, both for
    // the final comparison and for naming the input when nothing is thrown.
    const std::string before = text;
    try {
        action(text);
        // ADD_FAILURE records the failure without leaving the function, so the comparison after
        // the try block still runs and also shows what the action did to the text.
        ADD_FAILURE() << "no exception for: " << before;
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
    }
    EXPECT_EQ(text, before);
}

TEST(Expand, ReplacesPlaceMarkersAndBlocks) {
    struct Case {
        std::string text, expected;
    };
    // DUMMY is swallowed only when it follows the place marker directly. There is no word boundary
    // check, so "DUMMYish" leaves "ish", while a single space before DUMMY keeps the whole word.
    // Adjacent markers and adjacent blocks are replaced one by one, and a block loses its old
    // content together with both markers.
    const std::vector<Case> cases = {
        {"a/*+P:X+*/DUMMY b", "a[v] b"},
        {"a/*+P:X+*/DUMMYish", "a[v]ish"},
        {"a/*+P:X+*/ DUMMY", "a[v] DUMMY"},
        {"/*+P:X+*//*+P:X+*/", "[v][v]"},
        {"1/*+S:X+*/old/*+E:X+*/2/*+S:X+*/older/*+E:X+*/3", "1[v]2[v]3"},
        {"/*+S:X+*//*+E:X+*/", "[v]"},
        // Names are matched exactly: neither case nor a longer name match.
        {"/*+P:x+*/ /*+P:XY+*/ /*+S:XY+*/q/*+E:XY+*/",
         "/*+P:x+*/ /*+P:XY+*/ /*+S:XY+*/q/*+E:XY+*/"},
        // An end marker alone stays.
        {"a/*+E:X+*/b", "a/*+E:X+*/b"},
        {"no markers at all", "no markers at all"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expanded(c.text, "X", "[v]"), c.expected) << c.text;
}

TEST(Expand, TextWithoutMarkersIsLeftAloneByEveryOperation) {
    // Holds a place marker and a block that are well formed but carry another name, so an
    // operation that matched on the marker's shape alone would change the text.
    const std::string original = "plain /*+P:OTHER+*/ text /*+S:OTHER+*/x/*+E:OTHER+*/";
    std::string text = original;
    expand(text, "X", "v");
    expandPlace(text, "X", "v", placeMarkerFormat);
    EXPECT_EQ(expandStartEnd(text, "X", "v", startMarkerFormat, endMarkerFormat, true),
              std::nullopt);
    // With three rows and a finalize that returns a fixed word, a store variable that acted
    // without finding its store block would leave "never" in the text.
    expandStore(text, "X", StoreVar{.numId = 3, .finalize = [](const std::string&) {
                                        return std::string("never");
                                    }});
    // The modifier returns its input unchanged, so the text alone might not show that it was
    // called; the flag does.
    bool modifierCalled = false;
    expandModify(text, "X", [&](const std::string& inner) {
        modifierCalled = true;
        return inner;
    });
    EXPECT_EQ(text, original);
    EXPECT_FALSE(modifierCalled);
}

// After a replacement the search goes on from the first character of the inserted value, not from
// behind it. Text that the value forms with what follows is therefore expanded too.
TEST(Expand, SearchResumesAtTheInsertedValue) {
    // The value and the text after the marker form the marker again, starting inside the value.
    std::string text = "/*+P:X+*/:X+*/!";
    expandPlace(text, "X", "q/*+P", placeMarkerFormat);
    EXPECT_EQ(text, "qq/*+P!");

    // The value completes a DUMMY marker with what follows it.
    text = "/*+P:X+*/DUMMY+*/DUMMY.";
    expand(text, "X", "/*+P:X");
    EXPECT_EQ(text, "/*+P:X.");
}

TEST(ExpandStartEnd, ReturnsTheEnclosedTextOfTheLastBlockReplaced) {
    const std::string blocks = "a/*+S:B+*/one/*+E:B+*/b/*+S:B+*/two/*+E:B+*/c";

    std::string text = blocks;
    // With the last argument false the work stops after one block, so "one" is returned and the
    // second block keeps its markers.
    EXPECT_EQ(expandStartEnd(text, "B", "<>", startMarkerFormat, endMarkerFormat, false), "one");
    EXPECT_EQ(text, "a<>b/*+S:B+*/two/*+E:B+*/c");

    text = blocks;
    // With the last argument true both blocks are replaced, but a single text comes back: that of
    // the later block, "two". The text "one" is lost to the caller.
    EXPECT_EQ(expandStartEnd(text, "B", "<>", startMarkerFormat, endMarkerFormat, true), "two");
    EXPECT_EQ(text, "a<>b<>c");

    text = "x/*+S:B+*//*+E:B+*/y";
    const std::optional<std::string> empty =
        expandStartEnd(text, "B", "", startMarkerFormat, endMarkerFormat, true);
    // An empty block yields an engaged optional holding "", which differs from the nullopt given
    // when no block is found. ASSERT ends the test here, because dereferencing a disengaged
    // optional on the next line would be undefined behaviour.
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, "");
    EXPECT_EQ(text, "xy");

    // Blocks do not nest: the first end marker closes the block.
    text = "/*+S:B+*/1/*+S:B+*/2/*+E:B+*/3/*+E:B+*/";
    // The search for the end begins right behind the first start marker and takes the nearest end
    // marker. The inner start marker thus counts as plain content, and the second end marker is
    // left over in the result.
    EXPECT_EQ(expandStartEnd(text, "B", "-", startMarkerFormat, endMarkerFormat, true),
              "1/*+S:B+*/2");
    EXPECT_EQ(text, "-3/*+E:B+*/");

    // A start marker that the value forms with the text after the block opens the next one.
    text = "/*+S:B+*/a/*+E:B+*/B+*/b/*+E:B+*/c";
    EXPECT_EQ(expandStartEnd(text, "B", "/*+S:", startMarkerFormat, endMarkerFormat, true), "b");
    EXPECT_EQ(text, "/*+S:c");
}

TEST(ExpandStartEnd, UnmatchedStartMarkerIsAnError) {
    const std::string message = "Found '/*+S:B+*/' with no matching '/*+E:B+*/'";
    // The first text has an end marker, but it stands before the start and cannot close it. The
    // second has a complete block before the stray start, so a partly expanded text would fail the
    // unchanged check. The third breaks off in the middle of the end marker, which then does not
    // count as one.
    const std::vector<std::string> texts = {
        "a/*+E:B+*/b/*+S:B+*/c",
        "/*+S:B+*/x/*+E:B+*/y/*+S:B+*/z",
        "/*+S:B+*/x/*+E:B",
    };
    for (const std::string& text : texts) {
        expectRefused(
            text,
            [](std::string& t) {
                expandStartEnd(t, "B", "v", startMarkerFormat, endMarkerFormat, true);
            },
            message);
        // `expand` handles blocks as well as place markers, so it has to report the same error
        // with the same wording and also leave the text as it was.
        expectRefused(
            text, [](std::string& t) { expand(t, "B", "v"); }, message);
    }
}

TEST(ExpandPlace, EmptyMarkerIsRefused) {
    // An empty marker would match everywhere, for ever.
    std::string text = "abc";
    EXPECT_THROW(expandPlace(text, "", "v", ""), kellorn::util::IllegalArgumentException);
    // Here the format is not empty, but filling "{}" with an empty name gives an empty start
    // marker. The check therefore has to look at the finished marker and not at the format.
    EXPECT_THROW(expandStartEnd(text, "", "v", "{}", endMarkerFormat, true),
                 kellorn::util::IllegalArgumentException);
    EXPECT_EQ(text, "abc");
}

TEST(Expand, ValueThatReformsItsOwnMarkerIsRefused) {
    struct Case {
        std::string text, value;
    };
    // Since the search resumes at the start of the inserted value, a value that holds its own
    // complete marker is found again after each replacement. In the third case the marker with
    // DUMMY is gone after one step, but the plain marker it leaves behind then reproduces itself.
    // In the last case the value holds a whole block of the name being replaced.
    const std::vector<Case> cases = {
        {"a/*+P:X+*/b", "<</*+P:X+*/>>"},
        {"a/*+P:X+*/DUMMY b", "/*+P:X+*/DUMMY"},
        // Harmless in the first pass, then found again by the plain place pass.
        {"a/*+P:X+*/DUMMY b", "/*+P:X+*/"},
        {"/*+S:X+*/old/*+E:X+*/", "new/*+S:X+*/inner/*+E:X+*/"},
    };
    for (const Case& c : cases)
        expectRefused(
            c.text, [&](std::string& t) { expand(t, "X", c.value); }, "would never end");

    // Harmless where the text has no marker to start the search.
    EXPECT_EQ(expanded("none", "X", "/*+P:X+*/"), "none");
    // A value that opens a block of its own name only runs out of end markers.
    expectRefused(
        "/*+S:X+*/a/*+E:X+*/b/*+E:X+*/", [](std::string& t) { expand(t, "X", "[/*+S:X+*/"); },
        "Found '/*+S:X+*/' with no matching '/*+E:X+*/'");
}

TEST(ExpandStore, BuildsOneCopyPerAcceptedRow) {
    // The filter drops row 2 of the rows 0 to 4, so copies are made for 0, 1, 3 and 4. Each
    // accepted copy first has its row markers filled, then passes through subFinalize with its row
    // number, and the joined copies go through finalize once.
    const StoreVar var{
        .numId = 5,
        .filter = [](int32_t row) { return row != 2; },
        .subExpandMap = {{"CLASS",
                          [](int32_t row) {
                              return "C" + std::to_string(row);
                          }},
                         {"SKIPPED", nullptr}},
        .subFinalize = [](const std::string& copy,
                          int32_t row) { return std::to_string(row) + ":" + copy + ";"; },
        .finalize = [](const std::string& joined) { return "{" + joined + "}"; },
    };
    // There are two store blocks. Both vanish from the text, and the later one supplies the row
    // template, so "ignored" must not show up in the result. The ordinary block and the place
    // marker of SW are the two spots that receive the finished rows.
    std::string text = "head /*+S:SW+*/old code/*+E:SW+*/ mid /*+P:SW+*/ "
                       "/*+S:SW:STORE+*/ignored/*+E:SW:STORE+*/"
                       "/*+S:SW:STORE+*/new /*+P:SW:CLASS+*/DUMMY/*+P:SW:SKIPPED+*//*+E:SW:STORE+*/"
                       " tail";
    expandStore(text, "SW", var);
    // The null callable for SKIPPED leaves its marker standing in each copy, whereas CLASS takes
    // the DUMMY behind it along. Row 0 thus becomes "new C0" plus the SKIPPED marker, and
    // subFinalize makes "0:" and ";" stand around it.
    const std::string rows = "{0:new C0/*+P:SW:SKIPPED+*/;1:new C1/*+P:SW:SKIPPED+*/;"
                             "3:new C3/*+P:SW:SKIPPED+*/;4:new C4/*+P:SW:SKIPPED+*/;}";
    // The two spaces before "tail" are those that stood on either side of the removed store
    // blocks.
    EXPECT_EQ(text, "head " + rows + " mid " + rows + "  tail");
}

TEST(ExpandStore, EdgeCases) {
    // No store block: the variable's own markers stay.
    std::string text = "/*+P:SW+*/ /*+S:SW+*/x/*+E:SW+*/";
    const std::string noStore = text;
    // Two rows and a finalize are given on purpose: without a store block there is no row
    // template, so neither may have an effect, and "F" must not replace the markers.
    expandStore(text, "SW", StoreVar{.numId = 2, .finalize = [](const std::string&) {
                                         return std::string("F");
                                     }});
    EXPECT_EQ(text, noStore);

    // An empty store block still runs the row callables and both wrappers.
    std::vector<int32_t> rowsSeen;
    text = "/*+S:SW:STORE+*//*+E:SW:STORE+*/[/*+P:SW+*/]";
    expandStore(text, "SW",
                StoreVar{.numId = 3,
                         .subExpandMap = {{"K",
                                           [&](int32_t row) {
                                               // The template is empty and has no marker for K, yet
                                               // the callable runs for each row in ascending order.
                                               // A callable with side effects can rely on being
                                               // called even when its value is not used.
                                               rowsSeen.push_back(row);
                                               return std::string("unused");
                                           }}},
                         .subFinalize = [](const std::string& copy,
                                           int32_t row) { return copy + std::to_string(row); },
                         .finalize =
                             [](const std::string& joined) {
                                 return "<" + joined + ">";
                             }});
    // Three empty copies become "0", "1" and "2" in subFinalize; joined they are "012", and
    // finalize adds the angle brackets.
    EXPECT_EQ(text, "[<012>]");
    EXPECT_EQ(rowsSeen, (std::vector<int32_t>{0, 1, 2}));

    // No rows: finalize of the empty text, or the empty text without finalize.
    text = "/*+S:SW:STORE+*/row/*+E:SW:STORE+*/[/*+P:SW+*/]";
    // The copy has to be taken before the call below, which rewrites `text` in place and removes
    // its markers.
    std::string withoutFinalize = text;
    expandStore(text, "SW", StoreVar{.numId = 0, .finalize = [](const std::string& joined) {
                                         return "F(" + joined + ")";
                                     }});
    EXPECT_EQ(text, "[F()]");
    // With no rows and no finalize the joined text is simply empty, and the place marker is still
    // replaced by it rather than left standing.
    expandStore(withoutFinalize, "SW", StoreVar{.numId = 0});
    EXPECT_EQ(withoutFinalize, "[]");
}

TEST(ExpandModify, TransformsEachBlockOnItsOwn) {
    std::vector<std::string> seen;
    std::string text = "a/*+S:TO:UP+*/one/*+E:TO:UP+*/b/*+S:TO:UP+*//*+E:TO:UP+*/c"
                       "/*+S:TO:UP+*/three/*+E:TO:UP+*/d/*+S:TO:OTHER+*/x/*+E:TO:OTHER+*/";
    expandModify(text, "UP", [&](const std::string& inner) {
        // Records the arguments in call order, which shows that the modifier gets the bare content
        // without markers, and that the empty block is passed on as "" instead of being skipped.
        seen.push_back(inner);
        return "<" + inner + ">";
    });
    EXPECT_EQ(text, "a<one>b<>c<three>d/*+S:TO:OTHER+*/x/*+E:TO:OTHER+*/");
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "", "three"}));
}

TEST(ExpandModify, ResultThatOpensABlockIsModifiedAgain) {
    // The first result opens a block that a later end marker of the template closes.
    std::string text = "/*+S:TO:M+*/a/*+E:TO:M+*/b/*+E:TO:M+*/";
    // The first call gets "a" and returns an opening marker that pairs with the later end marker
    // around "b". The second call gets "b", so "[" from the first result is followed by "<b>".
    expandModify(text, "M", [](const std::string& inner) {
        return inner == "a" ? std::string("[/*+S:TO:M+*/") : "<" + inner + ">";
    });
    EXPECT_EQ(text, "[<b>");
}

TEST(ExpandModify, ResultHoldingItsOwnBlockIsRefused) {
    // The first modifier wraps its input in a block of the same name, so each result would be
    // modified again without end. The second returns the reserved marker, which stands in for the
    // block while its result is worked out; putting it back in its own place makes no progress
    // either.
    const std::vector<Modifier> modifiers = {
        [](const std::string& inner) { return "/*+S:TO:M+*/" + inner + "/*+E:TO:M+*/"; },
        [](const std::string&) { return std::string("/*+P:__CURR_MVAR__+*/"); },
    };
    for (const Modifier& modifier : modifiers)
        expectRefused(
            "x/*+S:TO:M+*/a/*+E:TO:M+*/y", [&](std::string& t) { expandModify(t, "M", modifier); },
            "would never end");
}

TEST(ExpandModify, ReservedMarkerIsRefused) {
    // An identity modifier cannot bring in the reserved marker itself, so the refusal must come
    // from the text as it was passed in.
    const Modifier same = [](const std::string& inner) {
        return inner;
    };
    expectRefused(
        "/*+P:__CURR_MVAR__+*/ /*+S:TO:M+*/a/*+E:TO:M+*/",
        [&](std::string& t) { expandModify(t, "M", same); }, "holds the reserved marker");
    // The result completes the marker with the text before the block, or after it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/*+P:__CURR_MVAR__/*+S:TO:M+*/a/*+E:TO:M+*/", "+*/"},
        {"/*+S:TO:M+*/a/*+E:TO:M+*/_CURR_MVAR__+*/", "/*+P:_"},
    };
    for (const auto& [text, result] : cases)
        expectRefused(
            text,
            [&](std::string& t) {
                expandModify(t, "M", [&](const std::string&) { return result; });
            },
            "forms the reserved marker");
}

// Each result is put where its block stood, not by a pass over the whole text per block.
TEST(ExpandModify, ManyBlocks) {
    std::string text, expected;
    // The size matters: rescanning or rebuilding the whole text for each of the 20000 blocks makes
    // the work grow with the square of their number.
    for (int i = 0; i < 20000; ++i) {
        text += "/*+S:TO:M+*/" + std::to_string(i) + "/*+E:TO:M+*/,";
        expected += "<" + std::to_string(i) + ">,";
    }
    expandModify(text, "M", [](const std::string& inner) { return "<" + inner + ">"; });
    EXPECT_EQ(text, expected);
}

namespace reference {

// The replacement loops written out step by step, as plainly as possible, with a step cap
// standing in for "never ends".
enum class Outcome { Done, Unmatched, Endless };
// A loop that still finds a marker after this many replacements counts as endless. The cap must
// stay well above what a finite run on the short random texts needs, or the model would report
// Endless where the expander finishes.
constexpr int stepCap = 1000;

Outcome place(std::string& text, const std::string& marker, const std::string& value) {
    size_t position = 0;
    for (int steps = 0;; ++steps) {
        const size_t at = text.find(marker, position);
        // Tested before the cap, so a run that needs exactly 1000 replacements still counts as
        // done.
        if (at == std::string::npos)
            return Outcome::Done;
        if (steps == stepCap)
            return Outcome::Endless;
        text = text.substr(0, at) + value + text.substr(at + marker.size());
        // Resumes at the start of the inserted value, the rule that lets value and following text
        // form a new marker.
        position = at;
    }
}

// `enclosed` is overwritten by each block replaced, so it ends up with the last one and stays
// untouched when there is none. For Unmatched and Endless the text is left partly expanded;
// callers then compare the outcome and not the text.
Outcome blocks(std::string& text, const std::string& startMarker, const std::string& endMarker,
               const std::string& value, bool all, std::optional<std::string>& enclosed) {
    size_t position = 0;
    for (int steps = 0;; ++steps) {
        const size_t start = text.find(startMarker, position);
        if (start == std::string::npos)
            return Outcome::Done;
        const size_t inner = start + startMarker.size();
        const size_t end = text.find(endMarker, inner);
        if (end == std::string::npos)
            return Outcome::Unmatched;
        if (steps == stepCap)
            return Outcome::Endless;
        enclosed = text.substr(inner, end - inner);
        text = text.substr(0, start) + value + text.substr(end + endMarker.size());
        position = start;
        // Leaving after the first block also means that Endless cannot occur when `all` is false.
        if (!all)
            return Outcome::Done;
    }
}

// Stops where the expander refuses: at the first result that holds a whole block, and where the
// reserved interim marker would stand anywhere but in place of the block being modified.
Outcome modify(std::string& text, const Modifier& modifier, bool& refused) {
    const std::string startMarker = "/*+S:TO:M+*/", endMarker = "/*+E:TO:M+*/";
    const std::string interim = "/*+P:__CURR_MVAR__+*/";
    refused = text.find(interim) != std::string::npos;
    if (refused)
        return Outcome::Done;
    // Each round swaps the first block for the interim marker, asks the modifier for the result
    // and puts that in the marker's place. Searching again from the beginning lets blocks opened
    // by a result be found.
    for (int steps = 0;; ++steps) {
        std::optional<std::string> inner;
        const Outcome outcome = blocks(text, startMarker, endMarker, interim, false, inner);
        // An empty `inner` together with Done means that no block was left, which is the normal
        // end of the loop.
        if (outcome != Outcome::Done || !inner)
            return outcome;
        if (steps == stepCap)
            return Outcome::Endless;
        const std::string result = modifier(*inner);
        const size_t start = result.find(startMarker);
        if (start != std::string::npos &&
            result.find(endMarker, start + startMarker.size()) != std::string::npos) {
            refused = true;
            return Outcome::Done;
        }
        const size_t at = text.find(interim);
        const std::string placed = text.substr(0, at) + result + text.substr(at + interim.size());
        // Looking at the assembled text catches both a result that holds the interim marker and
        // one that completes it with its neighbours. `text` moves on only after this test, so each
        // round starts without the marker.
        if (placed.find(interim) != std::string::npos) {
            refused = true;
            return Outcome::Done;
        }
        text = placed;
    }
}

} // namespace reference

// Random texts built from marker pieces, so that markers form across every seam.
class MarkerSoup {
public:
    std::string next(int maxPieces) {
        static const std::vector<std::string> pieces = {"/*+P:X+*/",
                                                        "/*+S:X+*/",
                                                        "/*+E:X+*/",
                                                        "/*+P:",
                                                        "/*+S:",
                                                        "/*+E:",
                                                        "X+*/",
                                                        "+*/",
                                                        "DUMMY",
                                                        "X",
                                                        "a",
                                                        "/*",
                                                        "/*+S:TO:M+*/",
                                                        "/*+E:TO:M+*/",
                                                        "/*+S:TO:M",
                                                        "TO:M+*/",
                                                        "/*+P:__CURR_MVAR__+*/"};
        std::string text;
        // The modulus is one more than the limit, so the count runs from 0 to maxPieces and empty
        // texts and values occur too.
        const int count = static_cast<int>(random() % (maxPieces + 1));
        for (int i = 0; i < count; ++i)
            text += pieces[random() % pieces.size()];
        return text;
    }

private:
    // The fixed seed makes each run repeat the same inputs, so a reported failure can be
    // reproduced. Each test has its own generator and is not affected by the other's draws.
    std::mt19937 random{20240611};
};

TEST(Expand, AgreesWithTheStepByStepLoopsOnRandomTexts) {
    MarkerSoup soup;
    for (int round = 0; round < 20000; ++round) {
        const std::string text = soup.next(7);
        const std::string value = soup.next(3);

        std::string expected = text;
        const reference::Outcome placeOutcome = reference::place(expected, "/*+P:X+*/", value);
        std::string actual = text;
        try {
            expandPlace(actual, "X", value, placeMarkerFormat);
            EXPECT_EQ(placeOutcome, reference::Outcome::Done) << text << " | " << value;
            EXPECT_EQ(actual, expected) << text << " | " << value;
        } catch (const Exception& e) {
            // A place marker has no partner that could be missing, so an exception can only stand
            // for the endless case.
            EXPECT_EQ(placeOutcome, reference::Outcome::Endless) << text << " | " << value;
            EXPECT_EQ(actual, text);
        }

        for (const bool all : {false, true}) {
            std::optional<std::string> expectedEnclosed;
            // The place check above has already rewritten `expected` and `actual`, and each value
            // of `all` has to start from the original text again.
            expected = text;
            const reference::Outcome blockOutcome =
                reference::blocks(expected, "/*+S:X+*/", "/*+E:X+*/", value, all, expectedEnclosed);
            actual = text;
            try {
                const std::optional<std::string> enclosed =
                    expandStartEnd(actual, "X", value, startMarkerFormat, endMarkerFormat, all);
                EXPECT_EQ(blockOutcome, reference::Outcome::Done) << text << " | " << value;
                EXPECT_EQ(actual, expected) << text << " | " << value;
                EXPECT_EQ(enclosed, expectedEnclosed) << text << " | " << value;
            } catch (const Exception& e) {
                // The message for a missing end marker starts with "Found '", which separates it
                // from the refusal of an endless replacement.
                const bool unmatched = std::string(e.what()).starts_with("Found '");
                EXPECT_EQ(blockOutcome,
                          unmatched ? reference::Outcome::Unmatched : reference::Outcome::Endless)
                    << text << " | " << value << " | " << e.what();
                EXPECT_EQ(actual, text);
            }
        }
    }
}

TEST(ExpandModify, AgreesWithTheStepByStepLoopOnRandomTexts) {
    MarkerSoup soup;
    for (int round = 0; round < 20000; ++round) {
        const std::string text = soup.next(6);
        // The two declarators are evaluated from left to right, so head takes its draws before
        // tail and the sequence stays reproducible.
        const std::string head = soup.next(2), tail = soup.next(2);
        // Depends on its input, so that results come and go as the loop runs.
        const Modifier modifier = [&](const std::string& inner) {
            return head + (inner.size() % 2 ? inner : std::string()) + tail;
        };
        std::string expected = text;
        bool expectRefusal = false;
        const reference::Outcome outcome = reference::modify(expected, modifier, expectRefusal);
        const std::string context = text + " | " + head + " | " + tail;
        std::string actual = text;
        try {
            expandModify(actual, "M", modifier);
            EXPECT_EQ(outcome, reference::Outcome::Done) << context;
            // The model also returns Done when it stops for a refusal, so the outcome alone does
            // not prove success and the flag has to be checked as well.
            EXPECT_FALSE(expectRefusal) << context;
            EXPECT_EQ(actual, expected) << context;
        } catch (const Exception& e) {
            const std::string message = e.what();
            if (message.starts_with("Found '"))
                EXPECT_EQ(outcome, reference::Outcome::Unmatched) << context;
            else
                EXPECT_TRUE(expectRefusal || outcome == reference::Outcome::Endless)
                    << context << " | " << message;
            EXPECT_EQ(actual, text);
        }
    }
}

} // namespace
