// Small text builders that also run at compile time: find, join, substitute, pad, repeat.
//
// Every function works on code units of its text's own width (char, char16_t or char32_t) and
// never decodes. Texts may be given as std::basic_string, std::basic_string_view, a literal or a
// NUL-terminated pointer; results are new std::basic_string values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>

namespace kellorn::util {

namespace detail {

template <typename T> struct TextUnit {};
template <typename C, typename Tr, typename A> struct TextUnit<std::basic_string<C, Tr, A>> {
    using type = C;
};
template <typename C, typename Tr> struct TextUnit<std::basic_string_view<C, Tr>> {
    using type = C;
};
template <typename C> struct TextUnit<const C*> { using type = C; };
template <typename C> struct TextUnit<C*> { using type = std::remove_const_t<C>; };
template <typename C, size_t N> struct TextUnit<C[N]> { using type = std::remove_const_t<C>; };

template <typename C>
concept SupportedUnit =
    std::is_same_v<C, char> || std::is_same_v<C, char16_t> || std::is_same_v<C, char32_t>;

/// Code unit of a text-like type; only the three widths the library supports.
template <typename Text>
requires SupportedUnit<typename TextUnit<std::remove_cvref_t<Text>>::type>
using UnitOf = typename TextUnit<std::remove_cvref_t<Text>>::type;

template <typename Text> using ViewOf = std::basic_string_view<UnitOf<Text>>;
template <typename Text> using StringOf = std::basic_string<UnitOf<Text>>;

/// Signed counts and target lengths below zero mean "nothing".
constexpr size_t nonNegative(int32_t count) {
    return count > 0 ? static_cast<size_t>(count) : 0;
}

} // namespace detail

/// Position of the first `c` at or after `start`; the text's length when there is none.
template <typename Text>
constexpr uint32_t ctfe_find(const Text& text, detail::UnitOf<Text> c, uint32_t start) {
    const detail::ViewOf<Text> view(text);
    for (size_t i = start; i < view.size(); ++i)
        if (view[i] == c)
            return static_cast<uint32_t>(i);
    return static_cast<uint32_t>(view.size());
}

/// The texts joined by `delimiter`. A delimiter goes before a text only once something has been
/// built, so leading empty texts leave no delimiter behind.
template <typename List, typename Unit = detail::UnitOf<std::ranges::range_value_t<List>>>
constexpr std::basic_string<Unit>
ctfe_join(const List& texts, std::type_identity_t<std::basic_string_view<Unit>> delimiter) {
    std::basic_string<Unit> result;
    for (const auto& text : texts) {
        if (!result.empty())
            result += delimiter;
        result += std::basic_string_view<Unit>(text);
    }
    return result;
}

/// The text with every occurrence of `match` replaced, left to right, without overlap; the
/// replacement is not searched again. An empty match leaves the text unchanged.
template <typename Text>
constexpr detail::StringOf<Text> ctfe_substitute(const Text& text, detail::ViewOf<Text> match,
                                                 detail::ViewOf<Text> replacement) {
    const detail::ViewOf<Text> view(text);
    if (match.empty() || view.size() < match.size())
        return detail::StringOf<Text>(view);
    detail::StringOf<Text> result;
    size_t i = 0;
    while (i <= view.size() - match.size()) {
        if (view.compare(i, match.size(), match) == 0) {
            result += replacement;
            i += match.size();
        } else {
            result += view[i];
            ++i;
        }
    }
    result += view.substr(i);
    return result;
}

/// For each replacement in order, the text with `match` replaced by it; all concatenated.
template <typename Text, typename List>
constexpr detail::StringOf<Text> ctfe_subMapJoin(const Text& text, detail::ViewOf<Text> match,
                                                 const List& replacements) {
    detail::StringOf<Text> result;
    for (const auto& replacement : replacements)
        result += ctfe_substitute(text, match, detail::ViewOf<Text>(replacement));
    return result;
}

/// The text repeated `count` times; zero or less gives an empty text.
template <typename Text>
constexpr detail::StringOf<Text> ctfe_repeat(const Text& text, int32_t count) {
    const detail::ViewOf<Text> view(text);
    detail::StringOf<Text> result;
    result.reserve(view.size() * detail::nonNegative(count));
    for (size_t i = 0; i < detail::nonNegative(count); ++i)
        result += view;
    return result;
}

/// The text padded to `length` on the chosen side. The pad text is repeated once per missing
/// unit whatever its own length, so a longer pad text overshoots the target.
template <typename Text>
constexpr detail::StringOf<Text> ctfe_pad(const Text& text, int32_t length, bool padLeft,
                                          detail::ViewOf<Text> padText) {
    const detail::ViewOf<Text> view(text);
    if (length < 0 || view.size() >= static_cast<size_t>(length))
        return detail::StringOf<Text>(view);
    const auto fill = ctfe_repeat(padText, length - static_cast<int32_t>(view.size()));
    detail::StringOf<Text> result;
    result.reserve(fill.size() + view.size());
    result += padLeft ? detail::ViewOf<Text>(fill) : view;
    result += padLeft ? view : detail::ViewOf<Text>(fill);
    return result;
}

/// The text padded on the left to `length`.
template <typename Text>
constexpr detail::StringOf<Text> ctfe_pad(const Text& text, int32_t length,
                                          detail::ViewOf<Text> padText) {
    return ctfe_pad(text, length, true, padText);
}

} // namespace kellorn::util
