#include "support/residentmemory.h"
#include "varnex/all.h"
#include "varnex/arena.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varnex {
namespace {

const std::string calcTable = std::string(KELLORN_SOURCE_DIR) + "/lang/calc.cgt";

// Pieces of every size and alignment, far more than one block holds, and one larger than any
// block: each stays where it was put and holds what was written into it.
TEST(TokenArena, PiecesKeepTheirPlaceAndAlignmentAcrossBlocks) {
    std::vector<std::shared_ptr<std::string>> texts;
    std::vector<std::shared_ptr<std::vector<char>>> large;
    {
        const TokenArenaHandle arena;
        for (int i = 0; i < 50000; ++i)
            texts.push_back(std::allocate_shared<std::string>(arena.allocator<std::string>(),
                                                              std::to_string(i)));
        large.push_back(std::allocate_shared<std::vector<char>>(
            arena.allocator<std::vector<char>>(), 3 << 20, 'x'));
        struct alignas(64) Wide {
            char byte = 'w';
        };
        auto wide = std::allocate_shared<Wide>(arena.allocator<Wide>());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide.get()) % 64, 0u);
        // Given back while the run lasts: counted by the run, not freed early.
        texts.erase(texts.begin(), texts.begin() + 100);
    }
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(*texts[i], std::to_string(i + 100));
    EXPECT_EQ(large.front()->at((3 << 20) - 1), 'x');
}

#if defined(VARNEX_ARENA_ASAN)
// The arena must not hide a use after the last reference from AddressSanitizer: the arena is
// still alive here, so only the poisoned piece can tell.
TEST(TokenArena, APieceGivenBackIsReportedWhenUsed) {
    const TokenArenaHandle arena;
    auto text = std::allocate_shared<std::string>(arena.allocator<std::string>(), "x");
    const volatile char* raw = reinterpret_cast<const volatile char*>(text.get());
    text.reset();
    EXPECT_DEATH(static_cast<void>(*raw), "use-after-poison");
}
#endif

// A run's tokens keep its memory and what they borrow from it (symbols, file name) after the
// lexer, the parser, the tree above them and the language are gone.
TEST(TokenArena, TokensOutliveEverythingOfTheirRun) {
    std::shared_ptr<Token> number;
    std::shared_ptr<Token> sum;
    {
        auto language = Varnex::loadCGT(calcTable);
        const auto parser = language->parseCodeX("1 +\n23", "calc.txt");
        sum = parser->parseTreeX;
        number = parser->lexer->tokens()[4];
        language->parseCodeX("0", "");
    }
    const std::shared_ptr<Token> leaf = sum->lastLeaf();
    sum.reset();
    EXPECT_EQ(number->toString(), "23");
    EXPECT_EQ(number->name(), "Number");
    EXPECT_EQ(number->file(), "calc.txt");
    EXPECT_EQ(number->line(), 1);
    EXPECT_EQ(leaf.get(), number.get());
    EXPECT_EQ(number->lang(), nullptr);
}

// A nonterminal that asks for its file takes a name of its own, so that it may keep it after
// its leaves, which borrow theirs from another run, have been replaced and are gone.
TEST(TokenArena, ANonterminalKeepsItsFileAfterItsLeavesGo) {
    auto language = Varnex::loadCGT(calcTable);
    std::shared_ptr<Token> sum = language->parseCodeX("1+2", "sum.txt")->parseTreeX;
    EXPECT_EQ(sum->file(), "sum.txt");
    sum->subX.clear();
    language->parseCodeX("0", "");
    EXPECT_EQ(sum->file(), "sum.txt");
}

// Each nonterminal names the file of its own first leaf, whichever run its leaves come from,
// also when first asked after its run, lexers and language are gone; one without leaves names
// none.
TEST(TokenArena, NonterminalsNameTheFileOfTheirFirstLeaf) {
    std::shared_ptr<Token> tree;
    std::shared_ptr<Token> leafless;
    {
        auto language = Varnex::loadCGT(calcTable);
        const auto left = std::make_shared<Lexer>();
        left->process("1+", language, "left.txt");
        const auto right = std::make_shared<Lexer>();
        right->process("2*3", language, "right.txt");
        std::vector<std::shared_ptr<Token>> tokens(left->tokens().begin(),
                                                   left->tokens().end() - 1);
        tokens.insert(tokens.end(), right->tokens().begin(), right->tokens().end());
        tree = std::make_shared<Parser>()->process(tokens, language, "parser.txt", right);
        leafless = tree->subX[2]->subX[0];
        leafless->subX.clear();
    }
    // Children first, so that the names asked for alternate.
    std::vector<std::string> files;
    std::vector<std::pair<const Token*, size_t>> pending{{tree.get(), 0}};
    while (!pending.empty()) {
        auto& [token, next] = pending.back();
        if (next < token->subX.size()) {
            pending.emplace_back(token->subX[next++].get(), 0);
            continue;
        }
        if (token->type() == SymbolType::NonTerminal)
            files.push_back(token->name() + " " + token->file());
        pending.pop_back();
    }
    EXPECT_EQ(files, (std::vector<std::string>{
                         "<Value> left.txt", "<Negate Exp> left.txt", "<Mult Exp> left.txt",
                         "<Add Exp> left.txt", "<Mult Exp> ", "<Value> right.txt",
                         "<Negate Exp> right.txt", "<Mult Exp> right.txt", "<Add Exp> left.txt"}));
    EXPECT_EQ(leafless->file(), "");
}

#if defined(__GLIBC__) && !defined(VARNEX_ARENA_ASAN)
// The nonterminals of one run share one copy of their file's name: asking every node of a
// large tree for its file keeps nothing per node. (AddressSanitizer's heap keeps no counts.)
TEST(TokenArena, NonterminalsOfOneRunShareOneFileName) {
    auto language = Varnex::loadCGT(calcTable);
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "(12+3)*4-5/6+\n";
    text += "7";
    const auto tree = language->parseCodeX(text, std::string(100, 'f'))->parseTreeX;
    std::vector<const Token*> nodes;
    for (std::vector<const Token*> pending{tree.get()}; !pending.empty();) {
        nodes.push_back(pending.back());
        pending.pop_back();
        for (const auto& child : nodes.back()->subX)
            pending.push_back(child.get());
    }
    // The leaves each nonterminal keeps come first: they are no part of the name.
    for (const Token* node : nodes)
        node->firstLeaf();
    const size_t before = mallinfo2().uordblks;
    for (const Token* node : nodes)
        ASSERT_EQ(node->file().size(), 100u);
    const size_t kept = mallinfo2().uordblks - before;
    EXPECT_LT(kept, size_t{1024}) << "over " << nodes.size() << " nodes";
}
#endif

// A parser's lists of children lie in its run's memory. A list may still grow after the run
// and outlive its token and its tree; a copy lives on the heap and keeps nothing of the run.
TEST(TokenArena, ListsOfChildrenGrowAndOutliveTheirRun) {
    SubTokenList kept;
    SubTokenList copy;
    std::shared_ptr<Token> extra;
    {
        auto language = Varnex::loadCGT(calcTable);
        const auto parser = language->parseCodeX("1+2", "");
        std::shared_ptr<Token> sum = parser->parseTreeX;
        extra = parser->lexer->tokens()[0];
        language->parseCodeX("0", "");
        ASSERT_NE(sum->subX.get_allocator().arena(), nullptr);
        for (int i = 0; i < 100; ++i)
            sum->subX.push_back(extra);
        EXPECT_EQ(sum->toString(TokenToStringMode::Compact), "1+2" + std::string(100, '1'));
        copy = sum->subX;
        kept = std::move(sum->subX);
    }
    EXPECT_EQ(copy.get_allocator().arena(), nullptr);
    ASSERT_EQ(kept.size(), 103u);
    EXPECT_EQ(kept[1]->toString(), "+");
    // Emptied, the list holds no piece of the run, yet may still take memory from it.
    kept.clear();
    kept.shrink_to_fit();
    extra.reset();
    copy.clear();
    kept.push_back(std::make_shared<Token>(Symbol{"x", SymbolType::Terminal, 1}, nullptr, "x", "",
                                           0, 0, 1, CommentType::None, ""));
    EXPECT_EQ(kept.front()->toString(), "x");
}

std::shared_ptr<Token> terminal(const std::string& text) {
    return std::make_shared<Token>(Symbol{"x", SymbolType::Terminal, 1}, nullptr, text, "", 0, 0, 1,
                                   CommentType::None, "");
}

// Once a list has taken memory after the run, a list given back leaves its piece to a later
// list of a size that fits, whether the piece was made during the run or after it; lists alive
// at once never share one.
TEST(TokenArena, ListsReuseWhatListsGaveBackAfterTheRun) {
    struct Case {
        size_t duringRun;
        size_t later;
    };
    const std::vector<Case> cases = {{1, 1}, {3, 3}, {16, 16}, {17, 20}, {40, 60}};
    const std::shared_ptr<Token> inRun = terminal("r");
    const std::shared_ptr<Token> later = terminal("l");
    std::vector<SubTokenList> lists;
    std::optional<TokenListAllocator<std::shared_ptr<Token>>> allocator;
    {
        const TokenArenaHandle arena;
        allocator.emplace(arena.listAllocator<std::shared_ptr<Token>>());
        for (const Case& c : cases)
            lists.emplace_back(c.duringRun, inRun, *allocator);
    }
    const SubTokenList first(2, later, *allocator);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].duringRun);
        for (int round = 0; round < 2; ++round) {
            const std::shared_ptr<Token>* piece = lists[i].data();
            lists[i].clear();
            lists[i].shrink_to_fit();
            lists[i] = SubTokenList(cases[i].later, later, *allocator);
            EXPECT_EQ(lists[i].data(), piece);
            const SubTokenList alongside(cases[i].later, inRun, *allocator);
            EXPECT_NE(alongside.data(), lists[i].data());
            EXPECT_EQ(std::count(lists[i].begin(), lists[i].end(), later), cases[i].later);
        }
    }
    EXPECT_EQ(std::count(first.begin(), first.end(), later), 2);
}

#if defined(VARNEX_ARENA_ASAN)
// A list's piece kept for reuse is poisoned until a list takes it again.
TEST(TokenArena, AListPieceKeptForReuseIsReportedWhenUsed) {
    std::optional<TokenListAllocator<std::shared_ptr<Token>>> allocator;
    {
        const TokenArenaHandle arena;
        allocator.emplace(arena.listAllocator<std::shared_ptr<Token>>());
    }
    SubTokenList list(3, terminal("x"), *allocator);
    const volatile char* raw = reinterpret_cast<const volatile char*>(list.data());
    list.clear();
    list.shrink_to_fit();
    EXPECT_DEATH(static_cast<void>(raw[8]), "use-after-poison");
}
#endif

#if !defined(VARNEX_ARENA_ASAN)
using testsupport::residentBytes;

// Once a large tree is gone, its memory goes back to the system but for a small cache for the
// next run. AddressSanitizer keeps freed memory for a while on purpose, so only a build without
// it can tell.
TEST(TokenArena, AFreedTreeGivesItsMemoryBack) {
    auto language = Varnex::loadCGT(calcTable);
    std::string text;
    while (text.size() < (std::size_t{512} << 10))
        text += "(12+3)*4-5/6+";
    text += "7";
    const uint64_t before = residentBytes();
    uint64_t withTree = 0;
    {
        const auto parser = language->parseCodeX(text, "");
        language->parser.reset();
        language->lexer.reset();
        withTree = residentBytes();
    }
    const uint64_t after = residentBytes();
    const uint64_t tree = withTree - before;
    ASSERT_GT(tree, uint64_t{128} << 20) << "too small a tree to tell";
    EXPECT_LE(after - before, std::max(tree / 10, uint64_t{64} << 20))
        << "of a tree of " << (tree >> 20) << " MB";
}

uint64_t growth(uint64_t before, uint64_t after) {
    return after > before ? after - before : 0;
}

/// A sum of about `bytes` bytes.
std::string sumText(std::size_t bytes) {
    std::string text;
    while (text.size() + 1 < bytes)
        text += "(12+3)*4-5/6+";
    return text + "7";
}

// Many small trees held at once and then dropped give their memory back too, round after
// round, though each run takes its blocks from the heap.
TEST(TokenArena, ManySmallTreesDroppedGiveTheirMemoryBack) {
    auto language = Varnex::loadCGT(calcTable);
    const std::string text = sumText(1024);
    const uint64_t before = residentBytes();
    for (int round = 1; round <= 2; ++round) {
        std::vector<std::shared_ptr<Token>> trees;
        for (int i = 0; i < 500; ++i)
            trees.push_back(language->parseCodeX(text, "")->parseTreeX);
        language->parser.reset();
        language->lexer.reset();
        const uint64_t held = growth(before, residentBytes());
        trees.clear();
        const uint64_t kept = growth(before, residentBytes());
        ASSERT_GT(held, uint64_t{100} << 20) << "too small trees to tell";
        EXPECT_LE(kept, uint64_t{64} << 20)
            << "round " << round << ", of " << (held >> 20) << " MB";
    }
}

// A kept tree edited in place keeps what its lists hold, however often they change.
TEST(TokenArena, AKeptTreeEditedInPlaceStaysBounded) {
    auto language = Varnex::loadCGT(calcTable);
    const std::shared_ptr<Token> sum = language->parseCodeX("1+2", "")->parseTreeX;
    language->parser.reset();
    language->lexer.reset();
    const std::shared_ptr<Token> one = sum->subX.front();
    const uint64_t before = residentBytes();
    for (int i = 0; i < 1000000; ++i) {
        sum->subX.insert(sum->subX.begin(), one);
        sum->subX.erase(sum->subX.begin());
        sum->subX.shrink_to_fit();
    }
    const uint64_t edited = residentBytes();
    for (int i = 0; i < 1000000; ++i) {
        const SubTokenList temporary({one, one, one}, sum->subX.get_allocator());
        ASSERT_EQ(temporary.size(), 3u);
    }
    const uint64_t after = residentBytes();
    EXPECT_EQ(sum->toString(), "1+2");
    EXPECT_LE(growth(before, edited), uint64_t{16} << 20) << "edited in place";
    EXPECT_LE(growth(edited, after), uint64_t{16} << 20) << "temporary lists";
}
#endif

} // namespace
} // namespace varnex
