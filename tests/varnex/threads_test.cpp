// Loading and parsing in several threads at once. Each test runs in a process of its own, so
// the first test's loads are the first of the process and build every shared object of the
// engine at the same moment; the test command also runs these under ThreadSanitizer.
#include "varnex/all.h"

#include <gtest/gtest.h>

#include <exception>
#include <latch>
#include <string>
#include <thread>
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

} // namespace
