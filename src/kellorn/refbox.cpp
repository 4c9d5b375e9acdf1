#include "kellorn/refbox.h"

namespace kellorn {

namespace {

template <typename T> bool isBoxOf(const RefBoxBase* box) {
    return dynamic_cast<const RefBox<T>*>(box) != nullptr;
}

template <typename... Ts> std::string boxTypeName(const RefBoxBase* box) {
    std::string name = "{unknown}";
    // The fold stops at the first type that fits; its value itself is not needed.
    static_cast<void>(
        ((isBoxOf<Ts>(box) ? (name = RefBoxTypeName<Ts>::value, true) : false) || ...));
    return name;
}

} // namespace

std::string getRefBoxTypeName(const RefBoxBase* box) {
    return boxTypeName<int32_t, std::vector<int32_t>, bool, std::vector<bool>, std::string,
                       std::vector<std::string>>(box);
}

} // namespace kellorn
