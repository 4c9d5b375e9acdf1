// The root of classes whose objects have a text form of their own, so that code that knows
// nothing of their class can still describe them: a thrown object, a value to format.
#pragma once

#include <string>

namespace kellorn::util {

class Object {
public:
    virtual ~Object() = default;
    /// The object's own text; its class name unless the class gives another.
    virtual std::string toString() const;
};

} // namespace kellorn::util
