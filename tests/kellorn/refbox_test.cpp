#include "kellorn/refbox.h"

#include <gtest/gtest.h>

namespace kellorn {
namespace {

TEST(RefBox, ReadsAndWritesTheBoundVariable) {
    int32_t x = 0;
    RefBox<int32_t> box(x);
    box.opAssign(5);
    EXPECT_EQ(x, 5);
    x = 7;
    EXPECT_EQ(box.opCall(), 7);
    EXPECT_EQ(box(), 7);
    box = 9;
    EXPECT_EQ(x, 9);
}

TEST(RefBox, DupKeepsItsOwnCopy) {
    std::string text = "seven";
    RefBox<std::string> box(text);
    const auto copy = box.dup();
    text = "eight";
    EXPECT_EQ(copy->opCall(), "seven");
    copy->opAssign("nine");
    EXPECT_EQ(text, "eight");
    EXPECT_TRUE(RefBox<std::string>().opEquals(std::string()));
}

TEST(RefBox, EqualityIsByValue) {
    std::vector<std::string> a = {"x", "y"};
    std::vector<std::string> b = {"x", "y"};
    RefBox<std::vector<std::string>> boxA(a);
    RefBox<std::vector<std::string>> boxB(b);
    EXPECT_TRUE(boxA.opEquals(boxB));
    EXPECT_TRUE(boxA == boxB);
    // boxB refers to b rather than to a snapshot, so growing b after the boxes are made is enough
    // to turn the same comparison false.
    b.push_back("z");
    EXPECT_FALSE(boxA.opEquals(boxB));
    EXPECT_TRUE(boxA.opEquals(std::vector<std::string>{"x", "y"}));

    // std::vector<bool> packs its elements and hands out proxies instead of references, so it gets
    // a case apart from ordinary vectors.
    std::vector<bool> flags = {true, false};
    RefBox<std::vector<bool>> flagBox(flags);
    EXPECT_TRUE(flagBox == std::vector<bool>({true, false}));
    EXPECT_FALSE(flagBox == std::vector<bool>({true, true}));
}

/// A box that sees every write of its list.
struct CountingBox : RefBox<std::vector<int32_t>> {
    using RefBox::RefBox;
    void opAssign(std::vector<int32_t> value) override {
        ++writes;
        RefBox::opAssign(std::move(value));
    }
    int writes = 0;
};

TEST(RefBox, AppendsInPlaceUnlessTheBoxReplacesItsAccess) {
    std::vector<std::string> texts;
    texts.reserve(4);
    const std::string* const storage = texts.data();
    RefBox<std::vector<std::string>> box(texts);
    box.append("a");
    box.append("b");
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(texts.data(), storage); // the list was neither copied nor written back

    std::vector<int32_t> numbers;
    CountingBox counting(numbers);
    counting.append(1);
    counting.append(2);
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(counting.writes, 2);
}

// Derives from the base without being a RefBox, to reach the fallback name that a null pointer
// also gets.
struct NotABox : RefBoxBase {};

TEST(RefBox, TypeNames) {
    const std::vector<std::pair<std::shared_ptr<RefBoxBase>, std::string>> cases = {
        {std::make_shared<RefBox<int32_t>>(), "int"},
        {std::make_shared<RefBox<std::vector<int32_t>>>(), "int[]"},
        {std::make_shared<RefBox<bool>>(), "bool"},
        {std::make_shared<RefBox<std::vector<bool>>>(), "bool[]"},
        {std::make_shared<RefBox<std::string>>(), "char[]"},
        {std::make_shared<RefBox<std::vector<std::string>>>(), "char[][]"},
        {std::make_shared<NotABox>(), "{unknown}"},
        {nullptr, "{unknown}"},
    };
    for (const auto& [box, name] : cases)
        EXPECT_EQ(getRefBoxTypeName(box.get()), name);
}

} // namespace
} // namespace kellorn
