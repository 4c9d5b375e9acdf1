// Whether an object's class replaces a virtual member function of one of its bases: for code
// that may take a shortcut only while a base's own behaviour is in place.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace kellorn::util {

namespace detail {

/// The function in the virtual table of `object` at `offset` bytes past its address point.
inline const void* virtualTableEntry(const void* object, std::ptrdiff_t offset) {
    const char* table = nullptr;
    std::memcpy(&table, object, sizeof table);
    const void* entry = nullptr;
    std::memcpy(&entry, table + offset, sizeof entry);
    return entry;
}

} // namespace detail

/// Whether the class of `object` overrides `member`, a virtual member function of `Base`
/// (named as `&Base::member`). Standard C++ cannot ask this; the answer is read from the
/// virtual tables as the Itanium C++ ABI of g++ and clang lays them out: a pointer to a virtual
/// member holds 1 + the byte offset of its entry, and the object's first word points to its
/// table. A pointer to a function that is not virtual counts as overridden, so that a caller
/// never takes its shortcut on a wrong answer.
template <typename Base, typename Member>
bool overrides(const std::type_identity_t<Base>& object, Member Base::*member) {
    static_assert(std::is_polymorphic_v<Base> && std::is_default_constructible_v<Base>);
    struct ItaniumMemberPointer {
        std::ptrdiff_t pointer;
        std::ptrdiff_t adjustment;
    };
    static_assert(sizeof member == sizeof(ItaniumMemberPointer),
                  "kellorn is built for the Itanium C++ ABI (g++ or clang on x86-64 Linux)");
    ItaniumMemberPointer bits;
    std::memcpy(&bits, &member, sizeof bits);
    if ((bits.pointer & 1) == 0)
        return true;
    static const Base own{};
    return detail::virtualTableEntry(&object, bits.pointer - 1) !=
           detail::virtualTableEntry(&own, bits.pointer - 1);
}

} // namespace kellorn::util
