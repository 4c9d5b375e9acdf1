// map, reduce and filter over lists, texts and maps.
//
// Each helper takes the list or map first, then a seed where there is one, then a callable.
// The "expression form" fixes the operation at build time instead: the operation is a function
// object type given as the first template parameter (after the result type where there is one),
// e.g. `reduce<Concat>(texts)` or `mapAAtoATo<double, Scale>(prices)`.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kellorn::util {

/// The expression `a + b`: concatenates texts (or adds numbers).
struct Concat {
    template <typename A, typename B> auto operator()(const A& a, const B& b) const {
        return a + b;
    }
};

namespace detail {

template <typename T>
concept AssocMap = requires {
    typename T::key_type;
    typename T::mapped_type;
};

template <typename T>
concept ByteText = std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>;

template <typename T>
concept ListLike = std::ranges::sized_range<T> && !AssocMap<T> && !ByteText<T>;

template <typename List> using ElementOf = std::ranges::range_value_t<List>;

/// Result type of a callable with a fixed signature (function, pointer, non-generic lambda).
template <typename F> struct CallResult {};
template <typename F>
requires requires {
    &F::operator();
}
struct CallResult<F> : CallResult<decltype(&F::operator())> {};
template <typename R, typename... A> struct CallResult<R (*)(A...)> { using type = R; };
template <typename R, typename... A> struct CallResult<R(A...)> { using type = R; };
template <typename C, typename R, typename... A> struct CallResult<R (C::*)(A...)> {
    using type = R;
};
template <typename C, typename R, typename... A> struct CallResult<R (C::*)(A...) const> {
    using type = R;
};
template <typename C, typename R, typename... A> struct CallResult<R (C::*)(A...) noexcept> {
    using type = R;
};
template <typename C, typename R, typename... A> struct CallResult<R (C::*)(A...) const noexcept> {
    using type = R;
};

/// The given result type, or else the operation's own.
template <typename R, typename Op> struct FoldResult { using type = R; };
template <typename Op> struct FoldResult<void, Op> {
    using Signature = CallResult<std::remove_cvref_t<Op>>;
    static_assert(
        requires { typename Signature::type; },
        "reduceTo cannot tell the result type of a generic operation: name it, as in "
        "reduceTo<std::string>(list, op)");
    using type = std::remove_cvref_t<typename Signature::type>;
};

} // namespace detail

// ---- map over a list or a text ------------------------------------------------------------

/// A new list holding the operation's result for each element, in order.
template <detail::ListLike List, typename Op> auto map(const List& list, Op&& op) {
    using Result = std::remove_cvref_t<std::invoke_result_t<Op&, const detail::ElementOf<List>&>>;
    std::vector<Result> result;
    result.reserve(std::ranges::size(list)); // the only allocation
    for (const auto& element : list)
        result.push_back(std::invoke(op, element));
    return result;
}

/// A text of the same length: the operation sees one UTF-8 code unit at a time.
template <detail::ByteText Text, typename Op> std::string map(const Text& text, Op&& op) {
    std::string result(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i)
        result[i] = static_cast<char>(std::invoke(op, text[i]));
    return result;
}

// ---- map over a map -------------------------------------------------------------------------

/// A map with the same keys; each holds the operation's result for (value, key).
template <typename K, typename V, typename C, typename A, typename Op>
auto map(const std::map<K, V, C, A>& entries, Op&& op) {
    using Result = std::remove_cvref_t<std::invoke_result_t<Op&, const V&, const K&>>;
    std::map<K, Result, C> result;
    for (const auto& [key, value] : entries)
        result.emplace(key, std::invoke(op, value, key));
    return result;
}

template <typename K, typename V, typename H, typename E, typename A, typename Op>
auto map(const std::unordered_map<K, V, H, E, A>& entries, Op&& op) {
    using Result = std::remove_cvref_t<std::invoke_result_t<Op&, const V&, const K&>>;
    std::unordered_map<K, Result, H, E> result;
    result.reserve(entries.size());
    for (const auto& [key, value] : entries)
        result.emplace(key, std::invoke(op, value, key));
    return result;
}

/// One element per entry, the operation's result for (value, key), in the map's order.
template <detail::AssocMap Map, typename Op> auto mapAAtoATo(const Map& entries, Op&& op) {
    using Result = std::remove_cvref_t<
        std::invoke_result_t<Op&, const typename Map::mapped_type&, const typename Map::key_type&>>;
    std::vector<Result> result;
    result.reserve(entries.size()); // the only allocation
    for (const auto& [key, value] : entries)
        result.push_back(std::invoke(op, value, key));
    return result;
}

/// mapAAtoATo whose result is the map's own value type.
template <detail::AssocMap Map, typename Op> auto mapAAtoA(const Map& entries, Op&& op) {
    using Value = typename Map::mapped_type;
    std::vector<Value> result;
    result.reserve(entries.size());
    for (const auto& [key, value] : entries)
        result.push_back(static_cast<Value>(std::invoke(op, value, key)));
    return result;
}

// ---- reduce and reduceTo ----------------------------------------------------------------------

/// Folds from the seed, left to right: op(op(seed, x0), x1) ...
template <detail::ListLike List, typename Op>
auto reduce(const List& list, const std::type_identity_t<detail::ElementOf<List>>& seed, Op&& op) {
    detail::ElementOf<List> accumulated = seed;
    for (const auto& element : list)
        accumulated = std::invoke(op, std::move(accumulated), element);
    return accumulated;
}

/// Folds from the first element: op(op(x0, x1), x2) ...; an empty list gives the element
/// type's default value and a single element comes back as it is, both without a call.
template <detail::ListLike List, typename Op> auto reduce(const List& list, Op&& op) {
    using Element = detail::ElementOf<List>;
    auto it = std::ranges::begin(list);
    const auto end = std::ranges::end(list);
    if (it == end)
        return Element{};
    Element accumulated = *it;
    for (++it; it != end; ++it)
        accumulated = std::invoke(op, std::move(accumulated), *it);
    return accumulated;
}

/// Folds every element into the seed: op(op(seed, x0), x1) ...
template <detail::ListLike List, typename R, typename Op>
requires std::is_invocable_v < Op&, R, const detail::ElementOf<List>
& > R reduceTo(const List& list, R seed, Op&& op) {
    for (const auto& element : list)
        seed = std::invoke(op, std::move(seed), element);
    return seed;
}

/// Folds every element, the first one too, into the result type's default value. The result
/// type is the operation's; give it (`reduceTo<std::string>(list, op)`) for a generic lambda.
template <typename R = void, detail::ListLike List, typename Op>
auto reduceTo(const List& list, Op&& op) {
    using Result = typename detail::FoldResult<R, Op>::type;
    return reduceTo(list, Result{}, std::forward<Op>(op));
}

// ---- filter -------------------------------------------------------------------------------

/// The accepted elements in input order. The input is copied once and compacted in place.
template <detail::ListLike List, typename Pred> auto filter(const List& list, Pred&& accept) {
    std::vector<detail::ElementOf<List>> kept(std::ranges::begin(list), std::ranges::end(list));
    size_t count = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (!std::invoke(accept, std::as_const(kept)[i]))
            continue;
        if (count != i)
            kept[count] = std::move(kept[i]);
        ++count;
    }
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(count), kept.end());
    return kept;
}

// ---- expression forms -----------------------------------------------------------------------

/// `map<Op>(list)`: Op()(a), producing the element type.
template <typename Op, detail::ListLike List> auto map(const List& list) {
    using Element = detail::ElementOf<List>;
    return map(list, [](const Element& a) { return static_cast<Element>(Op{}(a)); });
}

template <typename Op, detail::ByteText Text> std::string map(const Text& text) {
    return map(text, [](char a) { return static_cast<char>(Op{}(a)); });
}

/// `map<Op>(entries)`: Op()(a = value, b = key), producing the value type.
template <typename Op, detail::AssocMap Map> auto map(const Map& entries) {
    using Value = typename Map::mapped_type;
    using Key = typename Map::key_type;
    return map(entries,
               [](const Value& a, const Key& b) { return static_cast<Value>(Op{}(a, b)); });
}

template <typename Op, detail::AssocMap Map> auto mapAAtoA(const Map& entries) {
    return mapAAtoA(entries, Op{});
}

template <typename R, typename Op, detail::AssocMap Map>
std::vector<R> mapAAtoATo(const Map& entries) {
    using Value = typename Map::mapped_type;
    using Key = typename Map::key_type;
    return mapAAtoATo(entries,
                      [](const Value& a, const Key& b) { return static_cast<R>(Op{}(a, b)); });
}

/// `reduce<Op>(list)` and `reduce<Op>(list, seed)`: a = accumulated value, b = element.
template <typename Op, detail::ListLike List> auto reduce(const List& list) {
    using Element = detail::ElementOf<List>;
    return reduce(
        list, [](const Element& a, const Element& b) { return static_cast<Element>(Op{}(a, b)); });
}

template <typename Op, detail::ListLike List>
auto reduce(const List& list, const std::type_identity_t<detail::ElementOf<List>>& seed) {
    using Element = detail::ElementOf<List>;
    return reduce(list, seed, [](const Element& a, const Element& b) {
        return static_cast<Element>(Op{}(a, b));
    });
}

/// `reduceTo<R, Op>(list)`: a = accumulated R, b = element, starting from R's default value.
template <typename R, typename Op, detail::ListLike List> R reduceTo(const List& list) {
    using Element = detail::ElementOf<List>;
    return reduceTo(list, R{},
                    [](const R& a, const Element& b) { return static_cast<R>(Op{}(a, b)); });
}

template <typename Pred, detail::ListLike List> auto filter(const List& list) {
    return filter(list, Pred{});
}

} // namespace kellorn::util
