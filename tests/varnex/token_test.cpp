/*
 * Checks tokens alone and as trees: what a terminal stores, how a nonterminal gets its place from
 * its leaves, rule matching, the text forms and the conversion to tree nodes. Helpers build tokens
 * by hand without a language, while matching and tree nodes use real calculator parses. A
 * nonterminal stores its leaves when first asked, so the order of questions and changes to subX
 * matters in several tests. The last tests let the language go before the tree and walk a tree
 * 100,000 levels deep.
 */
#include "varnex/token.h"

#include "kellorn/treeout.h"

#include "grammars.h"

#include <gtest/gtest.h>

namespace {

using namespace enginetest;
using varnex::CommentType;
using varnex::Token;
using varnex::TokenToStringMode;
using TokenPtr = std::shared_ptr<Token>;

const Symbol word("Word", SymbolType::Terminal, 1);
const Symbol node("<Node>", SymbolType::NonTerminal, 2);

// The end is the start plus the length in bytes, so terminal("ab", 10, 2) covers 10 up to but not
// including 12. Tokens made here have no language.
TokenPtr terminal(const std::string& text, int32_t start = 0, int32_t line = 0,
                  const Symbol& symbol = word) {
    return std::make_shared<Token>(symbol, nullptr, text, "f", line, start,
                                   start + static_cast<int32_t>(text.size()), CommentType::None,
                                   "");
}

TokenPtr nonterminal(std::vector<TokenPtr> children) {
    return std::make_shared<Token>(node, std::move(children), nullptr, 0);
}

/// A nonterminal over terminals with these texts.
TokenPtr pieces(const std::vector<std::string>& texts) {
    std::vector<TokenPtr> children;
    for (const std::string& text : texts)
        children.push_back(terminal(text));
    return nonterminal(std::move(children));
}

TEST(Token, TerminalKeepsWhatItWasGiven) {
    const auto language = calc();
    const Token token(Symbol("Number", SymbolType::Terminal, 9), language, "12", "calc", 4, 3, 5,
                      CommentType::Block, "note");
    EXPECT_EQ(token.ruleId(), -1);
    EXPECT_TRUE(token.subX.empty());
    EXPECT_EQ(token.line(), 4);
    EXPECT_EQ(token.file(), "calc");
    EXPECT_EQ(token.srcIndexStart(), 3);
    EXPECT_EQ(token.srcIndexEnd(), 5);
    EXPECT_EQ(token.srcLength(), 2);
    EXPECT_EQ(token.commentMode(), CommentType::Block);
    EXPECT_EQ(token.debugInfo(), "note");
    EXPECT_EQ(token.typeName(), "Terminal");
    EXPECT_EQ(token.fullName(), "Terminal.Number");
    EXPECT_EQ(token.symbol(), Symbol("Number", SymbolType::Terminal, 9));
    EXPECT_EQ(token.lang(), language);
}

TEST(Token, WrongConstructorForTheKind) {
    // The constructor must agree with the symbol's type: text for a terminal, children for a
    // nonterminal. Even an empty child list is refused for a terminal.
    EXPECT_EQ(failureOf([] { terminal("x", 0, 0, node); }),
              "Called wrong constructor for NonTerminal");
    EXPECT_EQ(failureOf([] { Token(word, std::vector<TokenPtr>{}, nullptr, 0); }),
              "Called wrong constructor for token that isn't a NonTerminal");
    EXPECT_THROW(terminal("x", 0, 0, node), kellorn::util::IllegalArgumentException);
}

TEST(Token, NonterminalTakesItsPlaceFromItsLeaves) {
    const TokenPtr first = terminal("ab", 10, 2);
    const TokenPtr last = terminal("cde", 14, 3);
    // Empty nonterminals stand before, between and after the real leaves and must be passed over.
    // The place then runs from the start of "ab" at 10 to the end of "cde" at 14 + 3 = 17, so the
    // length of 7 includes the gap from 12 to 14.
    const TokenPtr inner =
        nonterminal({nonterminal({}), first, nonterminal({}), last, nonterminal({})});
    const TokenPtr outer = nonterminal({inner});
    for (const TokenPtr& token : {inner, outer}) {
        EXPECT_EQ(token->line(), 2);
        EXPECT_EQ(token->file(), "f");
        EXPECT_EQ(token->srcIndexStart(), 10);
        EXPECT_EQ(token->srcIndexEnd(), 17);
        EXPECT_EQ(token->srcLength(), 7);
        EXPECT_EQ(token->firstLeaf(), first);
        EXPECT_EQ(token->lastLeaf(), last);
        EXPECT_EQ(token->fullName(), "NonTerminal.<Node>");
    }
    // Without leaves: no place, and its own first and last leaf.
    for (const TokenPtr& token : {nonterminal({}), nonterminal({nonterminal({})})}) {
        EXPECT_EQ(token->line(), 0);
        EXPECT_EQ(token->file(), "");
        EXPECT_EQ(token->srcIndexStart(), 0);
        EXPECT_EQ(token->srcIndexEnd(), 0);
        EXPECT_EQ(token->firstLeaf(), token);
        EXPECT_EQ(token->lastLeaf(), token);
    }
    // Derived once: later changes of the children do not show.
    const TokenPtr changed = nonterminal({terminal("x", 5, 1)});
    EXPECT_EQ(changed->line(), 1);
    changed->subX = {terminal("y", 9, 7)};
    EXPECT_EQ(changed->line(), 1);
    // Asked for the first time, but from the first leaf stored when the line was derived.
    EXPECT_EQ(changed->srcIndexStart(), 5);
}

TEST(Token, StoredLeavesOutliveTheChildrenTheyCameFrom) {
    TokenPtr old = terminal("x", 5, 1);
    const Token* oldLeaf = old.get();
    const TokenPtr holder = nonterminal({old, terminal("z", 6, 1)});
    // These two calls make the holder find and store its leaves; without them it would first look
    // after the replacement and find "y". Once old is reset, the stored leaves are what keeps "x"
    // and "z" alive.
    ASSERT_EQ(holder->firstLeaf().get(), oldLeaf);
    ASSERT_EQ(holder->lastLeaf()->toStringFull(), "z");
    holder->subX = {terminal("y", 9, 7)};
    old.reset();
    // The leaves stay as they were first found, even with the children replaced and released.
    EXPECT_EQ(holder->firstLeaf().get(), oldLeaf);
    EXPECT_EQ(holder->firstLeaf()->toStringFull(), "x");
    EXPECT_EQ(holder->lastLeaf()->toStringFull(), "z");
}

TEST(Token, Matches) {
    Grammar g = testsupport::calcGrammar();
    const auto language = load(g);
    const auto tree = language->parseCodeX("1+2", "")->parseTreeX;
    const TokenPtr value = tree->subX[2]->subX[0]->subX[0]; // <Value> ::= Number
    const TokenPtr number = value->subX[0];
    EXPECT_TRUE(number->matches("Number"));
    EXPECT_FALSE(number->matches("Number", {"Number"}));
    EXPECT_FALSE(number->matches("+"));
    EXPECT_FALSE(number->matches("<Value>", {"Number"}));
    EXPECT_TRUE(value->matches("<Value>", {"Number"}));
    // The grammar has this rule, but the token was made by the other <Value> rule, so the answer
    // is false. Names and rules the grammar lacks throw instead, so a misspelled one cannot pass
    // for a mismatch.
    EXPECT_FALSE(value->matches("<Value>", {"(", "<Add Exp>", ")"}));
    EXPECT_FALSE(value->matches("Number"));
    EXPECT_TRUE(tree->matches("<Add Exp>", {"<Add Exp>", "+", "<Mult Exp>"}));
    EXPECT_EQ(failureOf([&] { number->matches("Nope"); }), "'Nope' is not a valid symbol name");
    EXPECT_EQ(failureOf([&] {
                  value->matches("<Value>", {"Number", "Number"});
              }),
              "Rule does not exist: <Value> ::= [Number, Number]");

    // A second symbol of the same name makes the lookup by name ambiguous, even though the token
    // asked is itself a Terminal.
    g.symbols.emplace_back("Number", SymbolType::CommentLine, 14);
    const auto ambiguous = load(g);
    const auto token = ambiguous->lexCodeX("7", "")->tokens()[0];
    EXPECT_EQ(failureOf([&] { token->matches("Number"); }),
              "Symbol 'Number' is ambiguous, it could be any of the following types: Terminal, "
              "CommentLine\nVarnex does not yet support disambiguation of symbol names at "
              "runtime.");
}

TEST(Token, TextForms) {
    const auto tree = calc()->parseCodeX("1+2", "")->parseTreeX;
    EXPECT_EQ(tree->toString(TokenToStringMode::Compact), "1+2");
    EXPECT_EQ(tree->toString(TokenToStringMode::CompactWithSpaces), "1 + 2");
    EXPECT_EQ(tree->toString(TokenToStringMode::Smart), "1+2");
    EXPECT_EQ(tree->toString(TokenToStringMode::Full), "1+2");
    EXPECT_EQ(tree->toString(), "1+2");

    struct Case {
        std::vector<std::string> pieces;
        std::string smart;
        std::string spaced;
    };
    // Smart puts a space only where two word characters (letters, digits, _) would otherwise run
    // together, and looks past empty pieces. CompactWithSpaces puts one at each join, so an empty
    // piece between a and b gives two.
    const std::vector<Case> cases = {
        {{"a", "b"}, "a b", "a b"},
        {{"1", "_x"}, "1 _x", "1 _x"},
        {{"x", "("}, "x(", "x ("},
        {{"a", "", "b"}, "a b", "a  b"},
        {{"", "a", ""}, "a", " a "},
        // A byte above ASCII is judged as the code point of its value: the lead byte of "é"
        // as the letter "Ã", its last byte as "©".
        {{"a", "\xc3\xa9"}, "a \xc3\xa9", "a \xc3\xa9"},
        {{"\xc3\xa9", "a"},
         "\xc3\xa9"
         "a",
         "\xc3\xa9 a"},
    };
    for (const Case& c : cases) {
        const TokenPtr token = pieces(c.pieces);
        EXPECT_EQ(token->toStringSmart(), c.smart);
        EXPECT_EQ(token->toStringCompactWithSpaces(), c.spaced);
    }
    // The Smart rule looks at where pieces meet, whatever their depth.
    EXPECT_EQ(nonterminal({pieces({"x", "("}), pieces({"a"}), pieces({"b", ")"})})->toStringSmart(),
              "x(a b)");

    // These types have text but print nothing in the compact forms; Full returns the text whatever
    // the type.
    for (const SymbolType type : {SymbolType::Error, SymbolType::Whitespace, SymbolType::Eof}) {
        const TokenPtr token = terminal("$ ", 0, 0, Symbol("S", type, 1));
        EXPECT_EQ(token->toString(), "");
        EXPECT_EQ(token->toStringCompact(), "");
        EXPECT_EQ(token->toStringCompactWithSpaces(), "");
        EXPECT_EQ(token->toStringFull(), "$ ");
    }
    for (const TokenToStringMode mode :
         {TokenToStringMode::Compact, TokenToStringMode::CompactWithSpaces,
          TokenToStringMode::Smart, TokenToStringMode::Full})
        EXPECT_EQ(nonterminal({})->toString(mode), "");

    EXPECT_EQ(failureOf([&] { tree->toString(TokenToStringMode{4}); }),
              "Internal Varnex Error: Unknown TokenToStringMode: #4");
    // Smart has to judge the type before printing and so fails on an unknown one, while Full still
    // works.
    const TokenPtr odd = terminal("?", 0, 0, Symbol("Odd", SymbolType{9}, 1));
    EXPECT_EQ(failureOf([&] { nonterminal({odd})->toStringSmart(); }),
              "Internal Varnex Error: Unknown SymbolType: #9");
    EXPECT_EQ(odd->toStringFull(), "?");
}

/// A tree node as one line: name, attributes, then the children in parentheses.
std::string outline(const kellorn::TreeNode& treeNode) {
    std::string text = treeNode.name + "[";
    for (const auto& [name, value] : treeNode.attributes)
        text += name + "=" + value + ";";
    text += "]";
    if (!treeNode.subNodes.empty()) {
        text += "(";
        for (const auto& sub : treeNode.subNodes)
            text += outline(static_cast<const kellorn::TreeNode&>(*sub)) + " ";
        // Each child leaves a space behind it, and the last one turns into the closing
        // parenthesis: "(a b " becomes "(a b)".
        text.back() = ')';
    }
    return text;
}

TEST(Token, TreeNodes) {
    const auto language = calc();
    // tokens() keeps whitespace, so index 3 is the 12, after 1, + and the space. The node gives
    // the line counted from 1, whereas line() counts from 0.
    const TokenPtr number = language->lexCodeX("1+ 12", "")->tokens()[3];
    EXPECT_EQ(outline(*number->toTreeNode(0)),
              "0: Number[srcIndexStart=3;srcLength=2;line=1;type=Terminal;symbol=Number;"
              "debugInfo=commentMode: 0;]");

    const TokenPtr tree = language->parseCodeX("1+\n2", "")->parseTreeX->subX[2];
    EXPECT_EQ(outline(*tree->toTreeNode(7)),
              "7: <Mult Exp>[srcIndexStart=3;srcLength=1;line=2;type=NonTerminal;symbol=<Mult "
              "Exp>;](0: <Negate Exp>[srcIndexStart=3;srcLength=1;line=2;type=NonTerminal;"
              "symbol=<Negate Exp>;](0: <Value>[srcIndexStart=3;srcLength=1;line=2;type="
              "NonTerminal;symbol=<Value>;](0: Number[srcIndexStart=3;srcLength=1;line=2;type="
              "Terminal;symbol=Number;debugInfo=commentMode: 0;])))");

    const TokenPtr sum = language->parseCodeX("(1) +2", "")->parseTreeX->subX[0];
    EXPECT_EQ(outline(*sum->toPsuedoTreeNode()),
              "(1)[symbol=NonTerminal.<Add Exp>;]((1)[symbol=NonTerminal.<Mult Exp>;]((1)["
              "symbol=NonTerminal.<Negate Exp>;]((1)[symbol=NonTerminal.<Value>;](([symbol="
              "Terminal.(;] 1[symbol=NonTerminal.<Add Exp>;](1[symbol=NonTerminal.<Mult Exp>;]("
              "1[symbol=NonTerminal.<Negate Exp>;](1[symbol=NonTerminal.<Value>;](1[symbol="
              "Terminal.Number;])))) )[symbol=Terminal.);]))))");
}

TEST(Token, TreeOutlivesItsLanguage) {
    auto language = calc();
    const TokenPtr tree = language->parseCodeX("1+2", "")->parseTreeX;
    // Drops the last owner, since tokens refer to their language without owning it. Text and
    // places come from the tokens alone, but matching a rule needs the language and so fails.
    language.reset();
    EXPECT_EQ(tree->lang(), nullptr);
    EXPECT_EQ(tree->toString(), "1+2");
    EXPECT_EQ(tree->srcLength(), 3);
    EXPECT_EQ(failureOf([&] { tree->matches("<Add Exp>", {"<Mult Exp>"}); }),
              "The language of token '<Add Exp>' no longer exists");
}

TEST(Token, DeepTreesStayOffTheCallStack) {
    // Deeper than a call per level could go; every walk over it keeps its own stack.
    TokenPtr tree = terminal("x", 5, 3);
    // Each round wraps the tree in one more nonterminal, which puts the leaf 100,000 levels down;
    // its end is 5 + 1 = 6.
    for (int i = 0; i < 100000; ++i)
        tree = nonterminal({tree});
    EXPECT_EQ(tree->line(), 3);
    EXPECT_EQ(tree->srcIndexEnd(), 6);
    EXPECT_EQ(tree->subX[0]->subX[0]->srcIndexStart(), 5);
    for (const TokenToStringMode mode :
         {TokenToStringMode::Compact, TokenToStringMode::CompactWithSpaces,
          TokenToStringMode::Smart, TokenToStringMode::Full})
        EXPECT_EQ(tree->toString(mode), "x");
    // Only the root is read here and below, because outline calls itself once per level and could
    // not go this deep.
    std::shared_ptr<kellorn::TreeNode> treeNode = tree->toTreeNode(0);
    EXPECT_EQ(*treeNode->attributes.find("srcIndexStart"), "5");
    treeNode = tree->toPsuedoTreeNode();
    EXPECT_EQ(treeNode->name, "x");
}

} // namespace
