// Boxed values: a small reference object that stands for one variable, so that the
// command-line parser can write parsed values straight into a program's own fields.
#pragma once

#include "kellorn/util/overrides.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace kellorn {

/// Common base of every box, so that boxes of different value types share one list.
class RefBoxBase {
public:
    virtual ~RefBoxBase() = default;
    RefBoxBase(const RefBoxBase&) = delete;
    RefBoxBase& operator=(const RefBoxBase&) = delete;

protected:
    RefBoxBase() = default;
};

/// The value-type name of each box, as the usage texts show it.
template <typename T> struct RefBoxTypeName;
template <> struct RefBoxTypeName<int32_t> { static constexpr const char* value = "int"; };
template <> struct RefBoxTypeName<std::vector<int32_t>> {
    static constexpr const char* value = "int[]";
};
template <> struct RefBoxTypeName<bool> { static constexpr const char* value = "bool"; };
template <> struct RefBoxTypeName<std::vector<bool>> {
    static constexpr const char* value = "bool[]";
};
template <> struct RefBoxTypeName<std::string> { static constexpr const char* value = "char[]"; };
template <> struct RefBoxTypeName<std::vector<std::string>> {
    static constexpr const char* value = "char[][]";
};

/// Whether a box holds a list, and of what.
template <typename T> struct RefBoxList {
    static constexpr bool isList = false;
    using Element = T;
};
template <typename E> struct RefBoxList<std::vector<E>> {
    static constexpr bool isList = true;
    using Element = E;
};

/// Stands for one variable of type T: reading the box reads the variable, writing it writes
/// the variable. A box made without a variable uses storage of its own. The box refers to its
/// storage by address, so it is never copied or moved; `dup` makes a new box instead.
template <typename T> class RefBox : public RefBoxBase {
    static_assert(
        requires { RefBoxTypeName<T>::value; },
        "RefBox holds int32_t, bool, std::string or a std::vector of one of them");

public:
    RefBox() : val(&optionalValSrc) {}
    /// The caller keeps `variable` alive for as long as the box is used.
    explicit RefBox(T& variable) : val(&variable) {}

    virtual T opCall() const { return *val; }
    virtual void opAssign(T value) { *val = std::move(value); }
    virtual bool opEquals(const RefBox& other) const { return *val == *other.val; }
    virtual bool opEquals(const T& value) const { return *val == value; }
    /// A new box with its own storage, holding a copy of the current value.
    virtual std::shared_ptr<RefBox> dup() const {
        auto copy = std::make_shared<RefBox>();
        copy->optionalValSrc = *val;
        return copy;
    }

    /// Appends to a list box's variable in place, where reading the list and writing it back
    /// would copy it whole. A class that replaces opCall or opAssign still gets both calls.
    void append(typename RefBoxList<T>::Element element) requires RefBoxList<T>::isList {
        if (util::overrides(*this, &RefBox::opCall) || util::overrides(*this, &RefBox::opAssign)) {
            T values = opCall();
            values.push_back(std::move(element));
            opAssign(std::move(values));
            return;
        }
        val->push_back(std::move(element));
    }

    T operator()() const { return opCall(); }
    RefBox& operator=(T value) {
        opAssign(std::move(value));
        return *this;
    }
    bool operator==(const RefBox& other) const { return opEquals(other); }
    bool operator==(const T& value) const { return opEquals(value); }

private:
    T* val;
    T optionalValSrc{};
};

/// The value-type name of a box ("int", "int[]", "bool", "bool[]", "char[]", "char[][]"), or
/// "{unknown}" for anything else, a null pointer included.
std::string getRefBoxTypeName(const RefBoxBase* box);

} // namespace kellorn
