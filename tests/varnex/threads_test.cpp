// Loading and parsing in several threads at once. Each test runs in a process of its own, so
// the first test's loads are the first of the process and build every shared object of the
// engine at the same moment; the test command also runs these under ThreadSanitizer.
#include "support/residentmemory.h"
#include "varnex/all.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int threadCount = 8;
const std::string calcTable = std::string(KELLORN_SOURCE_DIR) + "/lang/calc.cgt";

/// Runs the work in every thread, all let go at once; "" or the first failure of each thread.
template <typename Work> std::vector<std::string> inThreads(Work work) {
    std::vector<std::string> failures(threadCount);
    std::latch start(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            try {
                work(i);
            } catch (const std::exception& e) {
                failures[i] = e.what();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    return failures;
}

const std::vector<std::string> noFailures(threadCount);

TEST(Threads, FirstLoadsOfTheProcessAtOnce) {
    std::vector<std::string> results(threadCount);
    EXPECT_EQ(inThreads([&](int i) {
                  const auto language = varnex::Varnex::loadCGT(calcTable);
                  const std::string text = std::to_string(i) + "*(2+3)";
                  results[i] = language->parseCodeX(text, "")->parseTreeX->toString();
              }),
              noFailures);
    for (int i = 0; i < threadCount; ++i)
        EXPECT_EQ(results[i], std::to_string(i) + "*(2+3)");
}

// Lexers and parsers of their own share one language; their first runs make its indexes.
TEST(Threads, RunsOfTheirOwnShareOneLanguage) {
    const auto language = varnex::Varnex::loadCGT(calcTable);
    std::vector<std::string> results(threadCount);
    std::vector<std::string> errors(threadCount);
    EXPECT_EQ(inThreads([&](int i) {
                  for (int round = 0; round < 20; ++round) {
                      const auto lexer = std::make_shared<varnex::Lexer>();
                      lexer->process(std::to_string(i) + "-(" + std::to_string(round) + ")",
                                     language, "");
                      const auto parser = std::make_shared<varnex::Parser>();
                      results[i] =
                          parser->process(lexer->tokens(), language, "", lexer)->toString();
                      try {
                          std::make_shared<varnex::Lexer>()->process("1+?", language, "");
                      } catch (const varnex::LexException& e) {
                          errors[i] = e.message();
                      }
                  }
              }),
              noFailures);
    for (int i = 0; i < threadCount; ++i) {
        EXPECT_EQ(results[i], std::to_string(i) + "-(19)");
        EXPECT_EQ(errors[i], "(1:3): Syntax Error: '?'\n1 Error(s)");
    }
}

// Trees of their own ask one language whether they match its rules; their first questions
// make its look-up of the rules.
TEST(Threads, TreesOfTheirOwnAskOneLanguageAboutItsRules) {
    const auto language = varnex::Varnex::loadCGT(calcTable);
    std::vector<std::shared_ptr<varnex::Token>> trees;
    for (int i = 0; i < threadCount; ++i) {
        const auto lexer = std::make_shared<varnex::Lexer>();
        lexer->process(std::to_string(i) + "*(2+3)", language, "");
        trees.push_back(
            std::make_shared<varnex::Parser>()->process(lexer->tokens(), language, "", lexer));
    }
    std::vector<int> matched(threadCount);
    EXPECT_EQ(inThreads([&](int i) {
                  const varnex::Token& product = *trees[i]->subX.at(0);
                  for (int round = 0; round < 100; ++round)
                      matched[i] +=
                          product.matches("<Mult Exp>", {"<Mult Exp>", "*", "<Negate Exp>"}) &&
                          !trees[i]->matches("<Add Exp>", {"<Add Exp>", "+", "<Mult Exp>"});
              }),
              noFailures);
    EXPECT_EQ(matched, std::vector<int>(threadCount, 100));
}

// One run's tokens share its memory; the threads that let the last of them go free it.
TEST(Threads, TokensOfOneRunLetGoInManyThreads) {
    const auto language = varnex::Varnex::loadCGT(calcTable);
    std::vector<std::shared_ptr<varnex::Token>> tokens;
    {
        const auto parser = language->parseCodeX("1+2*(3-4)/5", "");
        tokens = parser->lexer->tokens();
        tokens.push_back(parser->parseTreeX);
        language->parseCodeX("0", "");
    }
    std::vector<std::vector<std::shared_ptr<varnex::Token>>> shares(threadCount);
    for (size_t i = 0; i < tokens.size(); ++i)
        shares[i % threadCount].push_back(tokens[i]);
    tokens.clear();
    std::vector<std::string> texts(threadCount);
    EXPECT_EQ(inThreads([&](int i) {
                  for (const std::shared_ptr<varnex::Token>& token : shares[i])
                      texts[i] += token->toString();
                  shares[i].clear();
              }),
              noFailures);
    EXPECT_EQ(texts[0], "1)");
    EXPECT_EQ(texts[4], "(1+2*(3-4)/5");
}

/// A sum of threadCount + 1 terms kept after its run: the nonterminals down its first children,
/// each with its text, and its first terminal, for lists to grow after the run.
struct KeptSums {
    std::vector<std::shared_ptr<varnex::Token>> sums;
    std::vector<std::string> texts;
    std::shared_ptr<varnex::Token> one;
};

KeptSums keepSums(varnex::Language& language) {
    std::string text = "1";
    for (int i = 0; i < threadCount; ++i)
        text += "+(1+1)";
    KeptSums kept;
    const auto parser = language.parseCodeX(text, "");
    kept.one = parser->lexer->tokens()[0];
    for (auto token = parser->parseTreeX; token && !token->subX.empty();
         token = token->subX.front()) {
        kept.sums.push_back(token);
        kept.texts.push_back(token->toString());
    }
    language.parseCodeX("0", "");
    return kept;
}

// Lists of children of one run grown after it in many threads take their memory from the run
// under its lock.
TEST(Threads, ListsOfOneRunGrowInManyThreads) {
    const auto language = varnex::Varnex::loadCGT(calcTable);
    const KeptSums kept = keepSums(*language);
    const auto& sums = kept.sums;
    const auto& one = kept.one;
    ASSERT_GE(sums.size(), static_cast<size_t>(threadCount));
    std::vector<size_t> sizes(threadCount);
    EXPECT_EQ(inThreads([&](int i) {
                  auto& list = sums[static_cast<size_t>(i)]->subX;
                  for (int k = 0; k < 1000; ++k)
                      list.push_back(one);
                  sizes[i] = list.size();
                  list.resize(1);
              }),
              noFailures);
    for (int i = 0; i < threadCount; ++i)
        EXPECT_GT(sizes[i], 1000u) << i;
}

// The sanitizers keep freed memory their own way: only a plain build measures it.
#if defined(__SANITIZE_THREAD__) || defined(VARNEX_ARENA_ASAN)
constexpr bool measuresMemory = false;
#else
constexpr bool measuresMemory = true;
#endif

using testsupport::residentBytes;

uint64_t growth(uint64_t before, uint64_t after) {
    return after > before ? after - before : 0;
}

// A pool of threads that held many small trees at once and dropped them has given their memory
// back while its threads live on.
TEST(Threads, SmallTreesDroppedInAPoolGiveTheirMemoryBack) {
#if defined(__SANITIZE_THREAD__)
    constexpr int treesPerThread = 10;
#else
    constexpr int treesPerThread = 80;
#endif
    const auto language = varnex::Varnex::loadCGT(calcTable);
    std::string text;
    while (text.size() < 1023)
        text += "(12+3)*4-5/6+";
    text += "7";
    const uint64_t before = residentBytes();
    uint64_t held = 0;
    uint64_t kept = 0;
    int phase = 0;
    // Measured once every thread holds its trees and once every thread has dropped them.
    std::barrier sync(threadCount, [&]() noexcept {
        (phase++ == 0 ? held : kept) = growth(before, residentBytes());
    });
    EXPECT_EQ(inThreads([&](int) {
                  std::vector<std::shared_ptr<varnex::Token>> trees;
                  for (int i = 0; i < treesPerThread; ++i) {
                      const auto lexer = std::make_shared<varnex::Lexer>();
                      lexer->process(text, language, "");
                      trees.push_back(std::make_shared<varnex::Parser>()->process(
                          lexer->tokens(), language, "", lexer));
                  }
                  sync.arrive_and_wait();
                  trees.clear();
                  sync.arrive_and_wait();
              }),
              noFailures);
    ASSERT_EQ(phase, 2);
    if (measuresMemory) {
        ASSERT_GT(held, uint64_t{100} << 20) << "too small trees to tell";
        EXPECT_LE(kept, uint64_t{64} << 20) << "of " << (held >> 20) << " MB";
    }
}

// Lists of one kept tree edited in place in many threads at once take back what they give
// back, and each keeps its own children.
TEST(Threads, ListsOfOneKeptTreeEditedInManyThreadsStayBounded) {
#if defined(__SANITIZE_THREAD__)
    constexpr int edits = 2000;
#else
    constexpr int edits = 50000;
#endif
    const auto language = varnex::Varnex::loadCGT(calcTable);
    const KeptSums kept = keepSums(*language);
    const auto& sums = kept.sums;
    const auto& texts = kept.texts;
    const auto& one = kept.one;
    ASSERT_GE(sums.size(), static_cast<size_t>(threadCount));
    const uint64_t before = residentBytes();
    EXPECT_EQ(inThreads([&](int i) {
                  varnex::SubTokenList& list = sums[static_cast<size_t>(i)]->subX;
                  for (int k = 0; k < edits; ++k) {
                      list.insert(list.begin(), one);
                      list.erase(list.begin());
                      list.shrink_to_fit();
                      const varnex::SubTokenList temporary({one, one, one}, list.get_allocator());
                  }
              }),
              noFailures);
    const uint64_t grown = growth(before, residentBytes());
    for (int i = 0; i < threadCount; ++i)
        EXPECT_EQ(sums[static_cast<size_t>(i)]->toString(), texts[static_cast<size_t>(i)]) << i;
    if (measuresMemory) {
        EXPECT_LE(grown, uint64_t{16} << 20);
    }
}

/// A tree of additions with its left spine: each nonterminal down the first children, with its
/// text, so that a reader can tell a complete subtree from one that lost its children.
struct SpineTree {
    std::shared_ptr<varnex::Token> root;
    std::vector<std::shared_ptr<varnex::Token>> spine;
    std::vector<std::string> texts;
};

SpineTree parseSpineTree(const std::shared_ptr<varnex::Language>& language, int terms) {
    std::string text = "1";
    for (int i = 2; i <= terms; ++i)
        text += "+" + std::to_string(i % 10);
    SpineTree tree;
    tree.root = language->parseCodeX(text, "")->parseTreeX;
    // The language keeps its latest run: only the tree's own references are left.
    language->parser.reset();
    language->lexer.reset();
    for (std::shared_ptr<varnex::Token> token = tree.root; token && !token->subX.empty();
         token = token->subX.front()) {
        tree.spine.push_back(token);
        tree.texts.push_back(token->toString(varnex::TokenToStringMode::Compact));
    }
    return tree;
}

// Threads that lock weak references to a tree's nonterminals while another releases it get
// either nothing or the whole subtree, never one whose children are being taken away.
TEST(Threads, WeakReferencesLockedWhileTheTreeIsReleased) {
    constexpr int readerCount = 4;
    const auto language = varnex::Varnex::loadCGT(calcTable);
    // A reader meets the release at one node a run: the plain build needs many runs to catch a
    // robbed subtree, and ThreadSanitizer, far slower, reports the race in fewer.
#if defined(__SANITIZE_THREAD__)
    constexpr int runs = 200;
#else
    constexpr int runs = 400;
#endif
    int faultyRuns = 0;
    std::string firstFault;
    for (int run = 0; run < runs; ++run) {
        SpineTree tree = parseSpineTree(language, 150);
        const std::vector<std::weak_ptr<varnex::Token>> weakSpine(tree.spine.begin(),
                                                                  tree.spine.end());
        tree.spine.clear();
        std::vector<std::string> faults(readerCount);
        std::vector<std::thread> readers;
        for (int r = 0; r < readerCount; ++r)
            readers.emplace_back([&, r] {
                // Once the release has begun, locks down the spine that the release walks too,
                // as fast as it can, and reads what it got afterwards: a subtree robbed of its
                // children stays robbed.
                while (!weakSpine.front().expired()) {
                }
                std::vector<std::pair<size_t, std::shared_ptr<varnex::Token>>> locked;
                for (size_t i = 1; i < weakSpine.size(); ++i)
                    if (std::shared_ptr<varnex::Token> token = weakSpine[i].lock())
                        locked.emplace_back(i, std::move(token));
                try {
                    for (const auto& [i, token] : locked) {
                        const std::string text =
                            token->toString(varnex::TokenToStringMode::Compact);
                        if (text != tree.texts[i] && faults[r].empty())
                            faults[r] = "a " + std::to_string(tree.texts[i].size()) +
                                        "-byte subtree read as " + std::to_string(text.size());
                    }
                } catch (const std::exception& e) {
                    faults[r] = e.what();
                }
            });
        tree.root.reset();
        for (std::thread& reader : readers)
            reader.join();
        for (const std::string& fault : faults)
            if (!fault.empty()) {
                if (faultyRuns++ == 0)
                    firstFault = fault;
                break;
            }
    }
    EXPECT_EQ(faultyRuns, 0) << "of " << runs << " runs; the first: " << firstFault;
}

// Threads that hold overlapping subtrees of one tree render them and let them go at once; the
// last to let a token go releases it, and no one changes a token another still reads.
TEST(Threads, OverlappingSubtreesReleasedInManyThreads) {
    const auto language = varnex::Varnex::loadCGT(calcTable);
    for (int run = 0; run < 10; ++run) {
        SpineTree tree = parseSpineTree(language, 200);
        std::vector<std::vector<std::shared_ptr<varnex::Token>>> held(threadCount);
        std::vector<std::vector<size_t>> heldIndex(threadCount);
        for (size_t i = 0; i < tree.spine.size(); ++i)
            for (int t = 0; t < threadCount; ++t)
                if ((i + static_cast<size_t>(t)) % 3 == 0) {
                    held[t].push_back(tree.spine[i]);
                    heldIndex[t].push_back(i);
                }
        tree.spine.clear();
        tree.root.reset();
        std::vector<int> wrong(threadCount);
        EXPECT_EQ(inThreads([&](int t) {
                      for (size_t k = 0; k < held[t].size(); ++k) {
                          if (held[t][k]->toString(varnex::TokenToStringMode::Compact) !=
                              tree.texts[heldIndex[t][k]])
                              ++wrong[t];
                          held[t][k].reset();
                      }
                  }),
                  noFailures);
        EXPECT_EQ(wrong, std::vector<int>(threadCount)) << "run " << run;
    }
}

} // namespace
