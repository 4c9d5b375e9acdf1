#include "peer/peer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace bench::peer {
namespace {

// Rule numbers with the children in brackets, token texts quoted: the engine's tree shape.
std::string shape(const Node& node) {
    if (node.rule < 0)
        return "'" + node.text + "'";
    std::string text = std::to_string(node.rule) + "[";
    for (size_t i = 0; i < node.children.size(); ++i)
        text += (i > 0 ? " " : "") + shape(*node.children[i]);
    return text + "]";
}

struct ShapeCase {
    std::string text;
    std::string shape;
    size_t nodes;
};

TEST(PeerTest, BuildsTheEngineTreeShape) {
    const std::string onePlusTwo = "0[2[5[7[8['1']]]] '+' 5[7[8['2']]]]";
    const std::vector<ShapeCase> cases = {
        {"1+2", onePlusTwo, 11},
        // Whitespace, U+00A0 among it, never reaches the tree.
        {" 1\xC2\xA0+\t\v\f2\r\n", onePlusTwo, 11},
        {"8-2-1", "1[1[2[5[7[8['8']]]] '-' 5[7[8['2']]]] '-' 5[7[8['1']]]]", 17},
        {"2*(3+4)", "2[3[5[7[8['2']]] '*' 7[9['(' 0[2[5[7[8['3']]]] '+' 5[7[8['4']]]] ')']]]]", 22},
        {"-(3)", "2[5[6['-' 9['(' 2[5[7[8['3']]]] ')']]]]", 12},
        {"1--2", "1[2[5[7[8['1']]]] '-' 5[6['-' 8['2']]]]", 12},
    };
    for (const ShapeCase& c : cases) {
        const Tree tree = parse(c.text);
        ASSERT_TRUE(tree.root) << c.text;
        EXPECT_EQ(tree.root->symbol, Symbol::AddExp) << c.text;
        EXPECT_EQ(shape(*tree.root), c.shape) << c.text;
        EXPECT_EQ(tree.nodeCount, c.nodes) << c.text;
    }
}

TEST(PeerTest, RejectsWhatTheGrammarRejects) {
    for (const char* text : {"", "--1", "1+", "(1", "1)", "2*x", "1.5", "\xC2", "1\xA0+2"})
        EXPECT_THROW(parse(text), std::runtime_error) << text;
}

// The lexing row must make the nodes the parser's leaves are: same symbols, same texts.
TEST(PeerTest, LexingAloneMakesTheParsersTokenNodes) {
    const Tokens tokens = lex(" 12\xC2\xA0+\t(-3)*4/5\r\n");
    std::string seen;
    for (const std::unique_ptr<Node>& node : tokens.nodes) {
        EXPECT_EQ(node->rule, -1);
        seen += std::to_string(static_cast<int>(node->symbol)) + ":" + node->text + " ";
    }
    EXPECT_EQ(seen, "9:12 8:+ 4:( 3:- 9:3 5:) 6:* 9:4 7:/ 9:5 ");
    EXPECT_TRUE(lex("").nodes.empty());
    EXPECT_THROW(lex("1+x"), std::runtime_error);
}

// Left recursion makes a long sum as deep as it is long; building and freeing it must not
// recurse, and nesting past bison's stack limit is an error, not a crash.
TEST(PeerTest, DeepTreesNeitherOverflowNorLeak) {
    const size_t terms = 200000;
    std::string sum = "1";
    for (size_t i = 1; i < terms; ++i)
        sum += "+1";
    EXPECT_EQ(parse(sum).nodeCount, 6 * terms - 1);

    const size_t depth = 20000;
    const std::string nested = std::string(depth, '(') + "1" + std::string(depth, ')');
    EXPECT_THROW(parse(nested), std::runtime_error);
}

} // namespace
} // namespace bench::peer
