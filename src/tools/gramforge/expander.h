// The marker expander: replaces the generator's marker comments in a template text.
//
// Markers are C comments, so the engine's own build ignores them. A place marker
// "/*+P:NAME+*/" (optionally followed by the word DUMMY) is replaced by a value; a block runs
// from "/*+S:NAME+*/" to the first following "/*+E:NAME+*/". After each replacement the search
// resumes at the start of the inserted value, so markers that the insertion forms are expanded
// too; a value that would re-form its own marker for ever is refused with an exception.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tools::gramforge {

inline constexpr std::string_view placeDummyMarkerFormat = "/*+P:{}+*/DUMMY";
inline constexpr std::string_view placeMarkerFormat = "/*+P:{}+*/";
inline constexpr std::string_view startMarkerFormat = "/*+S:{}+*/";
inline constexpr std::string_view endMarkerFormat = "/*+E:{}+*/";
/// Reserved name of the interim marker that stands for the modify block being processed.
inline constexpr std::string_view currentModifyVarName = "__CURR_MVAR__";

/// A store variable: one copy of its store block per accepted row, each copy specialised by the
/// row sub-variables and wrapped, then all copies joined and wrapped again.
struct StoreVar {
    int32_t numId = 0;                     ///< rows are 0 to numId - 1
    std::function<bool(int32_t)> filter{}; ///< empty: every row is produced
    /// Row sub-variables, expanded as "NAME:KEY" in each copy; empty callables are skipped.
    std::map<std::string, std::function<std::string(int32_t)>> subExpandMap{};
    std::function<std::string(const std::string&, int32_t)> subFinalize{}; ///< wraps one row
    std::function<std::string(const std::string&)> finalize{}; ///< wraps the joined rows
};

using Modifier = std::function<std::string(const std::string&)>;

/// Replaces the DUMMY place markers, then the place markers, then every block of `name`.
void expand(std::string& text, std::string_view name, std::string_view value);

/// Replaces every marker that `markerFormat` gives for `name` by `value`.
void expandPlace(std::string& text, std::string_view name, std::string_view value,
                 std::string_view markerFormat);

/// Replaces the first block of `name` (every block when `all` is set) by `value`. Returns the
/// enclosed text of the last block replaced, or nullopt when no start marker was found.
/// Throws kellorn::util::Exception for a start marker without a following end marker; the
/// text is then left as it was.
std::optional<std::string> expandStartEnd(std::string& text, std::string_view name,
                                          std::string_view value, std::string_view startFormat,
                                          std::string_view endFormat, bool all);

/// Cuts the "NAME:STORE" blocks out of the text, builds the variable's text from the last one
/// row by row, and expands `name` with it. Without a store block the text stays as it is.
void expandStore(std::string& text, std::string_view name, const StoreVar& var);

/// Replaces every "TO:NAME" block, first to last, by the modifier's result for its enclosed
/// text.
void expandModify(std::string& text, std::string_view name, const Modifier& modifier);

} // namespace tools::gramforge
