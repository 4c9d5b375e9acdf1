// The operating systems, and the texts that differ between them.
#pragma once

#include "kellorn/util/mixins.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace kellorn::util {

genEnum(OS, Windows, Linux, BSD, OSX);

/// The system this program is built for.
#if defined(_WIN32)
inline constexpr OS os = OS::Windows;
#elif defined(__APPLE__)
inline constexpr OS os = OS::OSX;
#elif defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__) || defined(__DragonFly__)
inline constexpr OS os = OS::BSD;
#elif defined(__linux__)
inline constexpr OS os = OS::Linux;
#else
#error "unknown operating system"
#endif

namespace detail {

// Literals keep their full length, embedded NULs included.
template <size_t N> constexpr std::string_view osParamText(const char (&text)[N]) {
    return std::string_view(text, N - 1);
}
constexpr std::string_view osParamText(std::string_view text) {
    return text;
}

constexpr std::string_view osParamAt(std::initializer_list<std::string_view> texts, size_t i) {
    return i < texts.size() ? texts.begin()[i] : std::string_view();
}

} // namespace detail

} // namespace kellorn::util

#define KELLORN_OS_PARAM_TEXT(context, text) ::kellorn::util::detail::osParamText(text),
#define KELLORN_OS_PARAM_LIST(...)                                                                 \
    { KELLORN_PP_FOR_EACH(KELLORN_OS_PARAM_TEXT, ~, __VA_ARGS__) }

/// Declares P_Windows, P_Linux, P_BSD and P_OSX from four texts in OS order, and P as the one
/// of the system this program is built for. Any other number of texts stops the build.
#define genOSParam(P, ...)                                                                         \
    static_assert(KELLORN_PP_COUNT(__VA_ARGS__) == ::kellorn::util::OS_length,                     \
                  "Wrong number of OSes provided for OS param '" #P "'");                          \
    inline constexpr std::string_view P##_Windows =                                                \
        ::kellorn::util::detail::osParamAt(KELLORN_OS_PARAM_LIST(__VA_ARGS__), 0);                 \
    inline constexpr std::string_view P##_Linux =                                                  \
        ::kellorn::util::detail::osParamAt(KELLORN_OS_PARAM_LIST(__VA_ARGS__), 1);                 \
    inline constexpr std::string_view P##_BSD =                                                    \
        ::kellorn::util::detail::osParamAt(KELLORN_OS_PARAM_LIST(__VA_ARGS__), 2);                 \
    inline constexpr std::string_view P##_OSX =                                                    \
        ::kellorn::util::detail::osParamAt(KELLORN_OS_PARAM_LIST(__VA_ARGS__), 3);                 \
    inline constexpr std::string_view P = ::kellorn::util::detail::osParamAt(                      \
        KELLORN_OS_PARAM_LIST(__VA_ARGS__), static_cast<size_t>(::kellorn::util::os))

namespace kellorn::util {

genOSParam(objExt, ".obj", ".o", ".o", ".o");
genOSParam(libExt, ".lib", ".a", ".a", ".a");
genOSParam(exeExt, ".exe", "", "", "");
genOSParam(pathSep, "\\", "/", "/", "/");
genOSParam(nlStr, "\r\n", "\n", "\n", "\n");
genOSParam(selfExeLink, "", "/proc/self/exe", "/proc/curproc/file", "/proc/curproc/file");

/// Classic Mac OS line end; no OS member stands for that system.
inline constexpr std::string_view nlStr_Mac9 = "\r";

} // namespace kellorn::util
