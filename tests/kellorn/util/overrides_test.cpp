/*
 * Checks that overrides() tells, from an object and a pointer to a member of Shape, whether the
 * object's class replaces that function. The classes vary how Shape is inherited: directly,
 * through a further class, as a second base and virtually.
 */
#include "kellorn/util/overrides.h"

#include <gtest/gtest.h>

namespace {

using kellorn::util::overrides;

struct Shape {
    virtual ~Shape() = default;
    virtual int corners() const { return 0; }
    virtual int sides() const { return 0; }
    int id() const { return 1; }
};

struct Plain : Shape {};
struct Square : Shape {
    int corners() const override { return 4; }
};
// Replaces only sides itself; corners counts too, through Square.
struct BigSquare : Square {
    int sides() const override { return 4; }
};
struct Other {
    virtual ~Other() = default;
    virtual int weight() const { return 1; }
};
/// Shape is not the first base here, so its table is a secondary one.
struct Mixed : Other, Shape {
    // Replaces a function of Other, which must leave the answer for corners false.
    int weight() const override { return 2; }
    int sides() const override { return 3; }
};
struct Shared : virtual Shape {
    int corners() const override { return 5; }
};

TEST(Overrides, TellsWhichVirtualsAClassReplaces) {
    struct Case {
        // A reference, since a copy would be sliced to a plain Shape and lose the class under
        // test.
        const Shape& object;
        bool corners;
        bool sides;
    };
    const Shape shape;
    const Plain plain;
    const Square square;
    const BigSquare bigSquare;
    const Mixed mixed;
    const Shared shared;
    const Case cases[] = {
        {shape, false, false},   {plain, false, false}, {square, true, false},
        {bigSquare, true, true}, {mixed, false, true},  {shared, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(typeid(c.object).name());
        EXPECT_EQ(overrides(c.object, &Shape::corners), c.corners);
        EXPECT_EQ(overrides(c.object, &Shape::sides), c.sides);
    }
}

TEST(Overrides, AFunctionThatIsNotVirtualCountsAsReplaced) {
    EXPECT_TRUE(overrides(Shape(), &Shape::id));
}

} // namespace
