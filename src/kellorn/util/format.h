// Brace-placeholder formatting: sformat, sformatln and the worker _sformat.
//
// A pattern is UTF-8 text with placeholders "{index ,width :format}". Values are rendered by
// kind: texts of every width, characters, booleans, integers, reals (on long double), enums
// (as numbers), value records with a `toString()` member, objects behind pointers or shared
// pointers ("{null}" when empty), exceptions (their message) and lists of any of these.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace kellorn::util {

/// The parsed part of one placeholder that a rendering needs.
struct FormatSpec {
    enum class Align { None, Pad, Crop };
    std::string_view format; ///< text after ":" (empty when absent)
    Align align = Align::None;
    bool left = false; ///< "-" before the width
    size_t width = 0;  ///< in UTF-8 code units
};

/// One value handed to the formatter, with the function that renders its kind.
struct FormatArg {
    using Render = void (*)(const void* value, const FormatSpec& spec, std::string& out);
    const void* value = nullptr;
    Render render = nullptr;
};

/// Appends `text` aligned as the placeholder asks (pad never shortens; crop never splits UTF-8).
void appendAligned(std::string& out, std::string_view text, const FormatSpec& spec);

/// Integer rendering with a format such as "d", "X", "x8", "#b".
std::string formatSigned(int64_t value, unsigned bits, std::string_view format);
std::string formatUnsigned(uint64_t value, unsigned bits, std::string_view format);
/// Real rendering ("{:d5}", "{}" gives two decimals), computed on the 80-bit value.
std::string formatReal(long double value, std::string_view format);
/// Text of a wide text or character, converted to UTF-8 (may raise UnicodeException).
std::string formatWide(std::u16string_view text);
std::string formatWide(std::u32string_view text);
/// Demangled name of a type, for "{unhandled argument type: …}" and object class names.
std::string typeName(const std::type_info& type);

namespace detail {

template <typename T> struct IsList : std::false_type {};
template <typename T, typename A> struct IsList<std::vector<T, A>> : std::true_type {};
template <typename T, size_t N> struct IsList<std::span<T, N>> : std::true_type {};
template <typename T, size_t N> struct IsList<std::array<T, N>> : std::true_type {};
template <typename T> struct IsMap : std::false_type {};
template <typename K, typename V, typename C, typename A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <typename K, typename V, typename H, typename E, typename A>
struct IsMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};
template <typename T> struct IsSharedPtr : std::false_type {};
template <typename T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <typename T>
concept HasToString = requires(const T& value) {
    { value.toString() } -> std::convertible_to<std::string>;
};

template <typename T, typename... Units>
concept ArrayOf = std::is_array_v<T> &&
    (std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, Units> || ...);
template <typename T, typename Unit>
concept TextOf =
    std::is_same_v<T, std::basic_string<Unit>> || std::is_same_v<T, std::basic_string_view<Unit>> ||
    std::is_same_v<T, const Unit*> || std::is_same_v<T, Unit*> || ArrayOf<T, Unit>;
template <typename T>
concept Text8 = TextOf<T, char> || TextOf<T, char8_t>;
template <typename T>
concept Text16 = TextOf<T, char16_t>;
template <typename T>
concept Text32 = TextOf<T, char32_t>;

/// A text of any width as a view. A pointer's text ends at its first NUL; an array's at its
/// first NUL too, but never past its end: a fixed-size field may be filled to the last unit.
template <typename T> auto textView(const T& text) {
    if constexpr (std::is_array_v<T>) {
        using Unit = std::remove_cv_t<std::remove_extent_t<T>>;
        const std::basic_string_view<Unit> units(text, std::extent_v<T>);
        return units.substr(0, units.find(Unit{}));
    } else if constexpr (std::is_pointer_v<T>) {
        using Unit = std::remove_cv_t<std::remove_pointer_t<T>>;
        const Unit* units = text;
        return std::basic_string_view<Unit>(units);
    } else {
        return std::basic_string_view<typename T::value_type>(text);
    }
}

template <typename T> void appendValue(const T& value, const FormatSpec& spec, std::string& out);

/// Integer rendering of any integral type, character types and bool included.
template <typename T> std::string integerText(T value, std::string_view format) {
    if constexpr (std::is_signed_v<T>)
        return formatSigned(value, sizeof(T) * 8, format.empty() ? "d" : format);
    else
        return formatUnsigned(value, sizeof(T) * 8, format.empty() ? "u" : format);
}

/// Text of an object reached through a pointer: its toString, an exception's message, or its
/// class name.
template <typename T> std::string objectText(const T* object) {
    if (object == nullptr)
        return "{null}";
    if constexpr (std::is_base_of_v<std::exception, T>)
        return object->what(); // the message alone, whatever else the class can say
    else if constexpr (HasToString<T>)
        return object->toString();
    else if constexpr (std::is_polymorphic_v<T>)
        return typeName(typeid(*object));
    else
        return typeName(typeid(T));
}

/// Text of one value that is not a list.
template <typename T> std::string valueText(const T& value, std::string_view format) {
    if constexpr (std::is_pointer_v<T> && (Text8<T> || Text16<T> || Text32<T>)) {
        if (value == nullptr)
            return "{null}";
    }
    if constexpr (Text8<T>) {
        const auto view = textView(value);
        return std::string(reinterpret_cast<const char*>(view.data()), view.size());
    } else if constexpr (Text16<T> || Text32<T>) {
        return formatWide(textView(value));
    } else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, char8_t>) {
        return std::string(1, static_cast<char>(value));
    } else if constexpr (std::is_same_v<T, char16_t>) {
        return formatWide(std::u16string_view(&value, 1));
    } else if constexpr (std::is_same_v<T, char32_t> || std::is_same_v<T, wchar_t>) {
        const char32_t cp = static_cast<char32_t>(value);
        return formatWide(std::u32string_view(&cp, 1));
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
        return integerText(value, format);
    } else if constexpr (std::is_floating_point_v<T>) {
        return formatReal(static_cast<long double>(value), format);
    } else if constexpr (std::is_enum_v<T>) {
        // The number, also when the underlying type is a character type.
        return integerText(static_cast<std::underlying_type_t<T>>(value), format);
    } else if constexpr (std::is_base_of_v<std::exception, T> || HasToString<T> ||
                         std::is_polymorphic_v<T>) {
        return objectText(&value); // a record, or an object handed over by reference
    } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
        return "{null}";
    } else if constexpr (IsSharedPtr<T>::value) {
        if constexpr (std::is_class_v<typename T::element_type>)
            return objectText(value.get());
        else
            return valueText(value.get(), format);
    } else if constexpr (std::is_pointer_v<T> && std::is_class_v<std::remove_pointer_t<T>>) {
        return objectText(value);
    } else if constexpr (std::is_pointer_v<T>) {
        return formatUnsigned(reinterpret_cast<uintptr_t>(value), sizeof(void*) * 8,
                              format.empty() ? "x" : format);
    } else if constexpr (IsMap<T>::value) {
        std::string text = "{";
        bool first = true;
        for (const auto& [key, item] : value) {
            if (!first)
                text += ", ";
            first = false;
            appendValue(key, FormatSpec{}, text);
            text += " => ";
            appendValue(item, FormatSpec{}, text);
        }
        return text + "}";
    } else {
        return "{unhandled argument type: " + typeName(typeid(T)) + "}";
    }
}

/// Appends one value aligned by the spec; a list aligns each element, not its brackets.
template <typename T> void appendValue(const T& value, const FormatSpec& spec, std::string& out) {
    if constexpr (IsList<T>::value ||
                  (std::is_array_v<T> && !Text8<T> && !Text16<T> && !Text32<T>)) {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                out += ", ";
            first = false;
            appendValue<std::remove_cvref_t<decltype(element)>>(element, spec, out);
        }
        out += ']';
    } else {
        appendAligned(out, valueText(value, spec.format), spec);
    }
}

template <typename T> void render(const void* value, const FormatSpec& spec, std::string& out) {
    appendValue(*static_cast<const T*>(value), spec, out);
}

} // namespace detail

/// Largest number of values one formatting call accepts.
inline constexpr size_t maxFormatArgs = 63;

/// Formats `args` by `pattern`, appending to `out`. Text already appended stays when a value
/// raises an error part way through.
void _sformatTo(std::string& out, std::string_view pattern, std::span<const FormatArg> args);

/// Formats already collected values.
std::string _sformat(std::string_view pattern, std::span<const FormatArg> args);

/// Calls `body` with the collected values of `args` (referred to, never copied).
template <typename Body, typename... Args>
decltype(auto) withFormatArgs(Body&& body, const Args&... args) {
    static_assert(sizeof...(Args) <= maxFormatArgs, "at most 63 values per formatting call");
    if constexpr (sizeof...(Args) == 0) {
        return body(std::span<const FormatArg>());
    } else {
        const FormatArg packed[] = {FormatArg{&args, &detail::render<Args>}...};
        return body(std::span<const FormatArg>(packed));
    }
}

/// Formats the values by the pattern into a new UTF-8 text.
template <typename... Args> std::string sformat(std::string_view pattern, const Args&... args) {
    return withFormatArgs(
        [&](std::span<const FormatArg> packed) { return _sformat(pattern, packed); }, args...);
}

/// As sformat, followed by one line feed.
template <typename... Args> std::string sformatln(std::string_view pattern, const Args&... args) {
    return sformat(pattern, args...) + "\n";
}

} // namespace kellorn::util
