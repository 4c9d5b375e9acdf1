/*
 * Falls back to the run-time class's name, since `typeid` sees through the base reference.
 */
#include "kellorn/util/object.h"

#include "kellorn/util/format.h"

#include <typeinfo>

namespace kellorn::util {

std::string Object::toString() const {
    return typeName(typeid(*this));
}

} // namespace kellorn::util
