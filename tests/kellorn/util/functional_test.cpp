/*
 * Checks the helpers that map, filter and fold containers, with the operation given either as a
 * callable argument or as a type in the template arguments. The function objects at the top serve
 * the second form, and both forms have to give equal results. Call counters and throwing
 * operations then cover empty inputs, the number of calls and failure halfway. The shared inputs
 * are const, so no test can change what another one sees.
 */
#include "kellorn/util/functional.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kellorn::util;

namespace {

const std::vector<int> oneToFive = {1, 2, 3, 4, 5};
const std::map<char, int> abc = {{'a', 1}, {'b', 2}, {'c', 3}};

// The one-argument overload serves lists, the two-argument one serves maps, where the key is
// passed along and ignored here.
struct Times10 {
    int operator()(int a) const { return a * 10; }
    int operator()(int a, char) const { return a * 10; }
};
// Returns double for int values, so the result's element type has to come from the operation.
// Halves such as 10.5 are exact in binary, which allows comparing with ==.
struct Scaled {
    double operator()(int a, char) const { return a * 10 + 0.5; }
};
struct Multiply {
    int operator()(int a, int b) const { return a * b; }
};
// The accumulated list comes in by value and goes back as the result, so the caller's seed is not
// changed through it.
struct AppendTenTimes {
    std::vector<int> operator()(std::vector<int> a, int b) const {
        a.push_back(b * 10);
        return a;
    }
};
struct IsEven {
    bool operator()(int a) const { return a % 2 == 0; }
};
struct CommaJoin {
    std::string operator()(const std::string& a, const std::string& b) const { return a + "," + b; }
};

} // namespace

TEST(Functional, MapOverList) {
    const std::vector<int> expected = {10, 20, 30, 40, 50};
    EXPECT_EQ(map(oneToFive, [](int a) { return a * 10; }), expected);
    EXPECT_EQ(map<Times10>(oneToFive), expected);
    EXPECT_EQ(map(oneToFive, [](int a) { return std::to_string(a); }),
              (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST(Functional, MapOverTextSeesEachCodeUnit) {
    const std::string text = "a\xC3\xA9z"; // "aéz": four code units
    std::vector<unsigned char> seen;
    const std::string mapped = map(text, [&](char c) {
        // Where char is signed, 0xC3 would be a negative number and would not match the expected
        // byte, hence the cast.
        seen.push_back(static_cast<unsigned char>(c));
        return c == 'a' ? 'A' : c;
    });
    EXPECT_EQ(mapped, "A\xC3\xA9z");
    EXPECT_EQ(seen, (std::vector<unsigned char>{'a', 0xC3, 0xA9, 'z'}));
}

// The result is again a map with the same keys, but its value type follows the operation: the last
// case turns int values into strings.
TEST(Functional, MapOverMapKeepsTheKeys) {
    const std::map<char, int> expected = {{'a', 10}, {'b', 20}, {'c', 30}};
    EXPECT_EQ(map(abc, [](int value, char) { return value * 10; }), expected);
    EXPECT_EQ(map<Times10>(abc), expected);
    // The key reaches the operation second.
    EXPECT_EQ(
        map(abc, [](int value, char key) { return std::string(1, key) + std::to_string(value); }),
        (std::map<char, std::string>{{'a', "a1"}, {'b', "b2"}, {'c', "c3"}}));
}

// Both drop the keys and return a plain list in the map's key order, so a, b, c give 10, 20, 30.
TEST(Functional, MapAAtoAAndMapAAtoATo) {
    EXPECT_EQ(mapAAtoA(abc, [](int value, char) { return value * 10; }),
              (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(mapAAtoA<Times10>(abc), (std::vector<int>{10, 20, 30}));
    const std::vector<double> scaled = {10.5, 20.5, 30.5};
    EXPECT_EQ(mapAAtoATo(abc, [](int value, char) { return value * 10 + 0.5; }), scaled);
    EXPECT_EQ((mapAAtoATo<double, Scaled>(abc)), scaled);
}

TEST(Functional, Reduce) {
    const auto multiply = [](int a, int b) {
        return a * b;
    };
    EXPECT_EQ(reduce(oneToFive, multiply), 120);
    EXPECT_EQ(reduce<Multiply>(oneToFive), 120);
    // The seed goes in ahead of the first element: 10 * 1 * 2 * 3 * 4 * 5 = 1200.
    EXPECT_EQ(reduce(oneToFive, 10, multiply), 1200);
    EXPECT_EQ(reduce<Multiply>(oneToFive, 10), 1200);
    EXPECT_EQ(reduce(std::vector<std::string>{"<a/>", "<b/>"}, Concat{}), "<a/><b/>");
    EXPECT_EQ(reduce<Concat>(std::vector<std::string>{"<a/>", "<b/>", "<c/>"}), "<a/><b/><c/>");
}

TEST(Functional, ReduceCallsTheOperationOnlyBetweenElements) {
    int calls = 0;
    const auto counting = [&](int a, int b) {
        // The comma operator counts the call and then yields the sum.
        return ++calls, a + b;
    };
    EXPECT_EQ(reduce(std::vector<int>{}, counting), 0);
    // Without a seed an empty list gives a zero value whatever the operation is, so a product over
    // nothing is 0 and not 1.
    EXPECT_EQ(reduce<Multiply>(std::vector<int>{}), 0);
    EXPECT_EQ(reduce(std::vector<int>{7}, counting), 7);
    EXPECT_EQ(reduce(std::vector<int>{}, 42, counting), 42);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(reduce(std::vector<int>{1, 2, 3}, counting), 6);
    // The first element is the starting value, so three elements need two calls: 1 + 2 = 3, then 3
    // + 3 = 6.
    EXPECT_EQ(calls, 2);
}

// Joining with commas depends on the order of the operands, so swapped arguments would show as
// "z,y,x". reduceTo makes one more call than reduce, because "x" is joined to the start value as
// well, and that gives the leading comma.
TEST(Functional, FoldsGetTheAccumulatedValueFirst) {
    const std::vector<std::string> xyz = {"x", "y", "z"};
    const auto join = [](const std::string& a, const std::string& b) {
        return a + "," + b;
    };
    EXPECT_EQ(reduce(xyz, join), "x,y,z");
    EXPECT_EQ(reduce<CommaJoin>(xyz), "x,y,z");
    EXPECT_EQ(reduceTo(xyz, join), ",x,y,z"); // starts from the empty text
    EXPECT_EQ((reduceTo<std::string, CommaJoin>(xyz)), ",x,y,z");
}

TEST(Functional, ReduceTo) {
    const std::vector<int> expected = {10, 20, 30, 40, 50};
    const auto append = [](std::vector<int> a, int b) {
        a.push_back(b * 10);
        return a;
    };
    EXPECT_EQ(reduceTo(oneToFive, append), expected);
    EXPECT_EQ((reduceTo<std::vector<int>, AppendTenTimes>(oneToFive)), expected);
    // The seed stays in front of the appended elements, so the 0 comes first.
    EXPECT_EQ(reduceTo(oneToFive, std::vector<int>{0}, append),
              (std::vector<int>{0, 10, 20, 30, 40, 50}));
    // A seeded fold into text, as the rule lines of the dump tool build theirs.
    EXPECT_EQ(reduceTo(std::vector<int>{3, 4}, std::string("<S> ::="),
                       [](std::string a, int b) { return a + " " + std::to_string(b); }),
              "<S> ::= 3 4");
    // A generic lambda names its result type.
    EXPECT_EQ(
        reduceTo<std::string>(oneToFive, [](auto a, auto b) { return a + std::to_string(b); }),
        "12345");
    int calls = 0;
    // With no seed and no elements the result is a default-constructed string, and the operation
    // is not called.
    EXPECT_EQ(reduceTo(std::vector<int>{}, [&](std::string a, int) { return ++calls, a; }), "");
    EXPECT_EQ(calls, 0);
}

TEST(Functional, FilterKeepsOrderAndLeavesTheInput) {
    // A copy that is not const, so the comparison with oneToFive below can show that filter left
    // its input alone.
    std::vector<int> input = oneToFive;
    EXPECT_EQ(filter(input, [](int a) { return a % 2 == 0; }), (std::vector<int>{2, 4}));
    EXPECT_EQ(filter<IsEven>(input), (std::vector<int>{2, 4}));
    EXPECT_EQ(input, oneToFive);
    EXPECT_TRUE(filter(input, [](int) { return false; }).empty());
    const std::vector<std::string> words = {"keep", "drop", "keep too", "drop"};
    EXPECT_EQ(filter(words, [](const std::string& w) { return w.starts_with("keep"); }),
              (std::vector<std::string>{"keep", "keep too"}));
    // std::vector<bool> hands out proxy objects instead of real bool references, so it needs its
    // own check.
    EXPECT_EQ(filter(std::vector<bool>{true, false, true}, [](bool b) { return b; }),
              (std::vector<bool>{true, true}));
}

TEST(Functional, EmptyInputsCallNothing) {
    // One counter is shared by all the calls below, so a single check at the end covers them
    // together.
    int calls = 0;
    EXPECT_TRUE(map(std::vector<int>{}, [&](int a) { return ++calls, a; }).empty());
    EXPECT_TRUE(map(std::string(), [&](char c) { return ++calls, c; }).empty());
    const std::map<char, int> none;
    EXPECT_TRUE(map(none, [&](int v, char) { return ++calls, v; }).empty());
    EXPECT_TRUE(mapAAtoA(none, [&](int v, char) { return ++calls, v; }).empty());
    EXPECT_TRUE(mapAAtoATo(none, [&](int v, char) { return ++calls, 0.5 * v; }).empty());
    EXPECT_EQ(calls, 0);
}

TEST(Functional, AnOperationsExceptionReachesTheCaller) {
    std::vector<int> input = oneToFive;
    const auto failAtThree = [](int a) {
        if (a == 3)
            throw std::runtime_error("three");
        return a;
    };
    EXPECT_THROW(map(input, failAtThree), std::runtime_error);
    EXPECT_THROW(filter(input, [&](int a) { return failAtThree(a) > 0; }), std::runtime_error);
    // Only the right operand is tested for 3. The first call adds 1 and 2 to an accumulated 3
    // without harm, and the next one throws on the element 3.
    EXPECT_THROW(reduce(input, [&](int a, int b) { return a + failAtThree(b); }),
                 std::runtime_error);
    // The exceptions came after some elements had been handled, and the input must still be
    // intact.
    EXPECT_EQ(input, oneToFive);
}
