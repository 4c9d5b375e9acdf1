#include "varnex/lexer.h"

#include "grammars.h"

#include "support/dfabuilder.h"

#include "kellorn/util/writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

namespace {

using namespace enginetest;
using Lines = std::vector<std::string>;

TEST(Lexer, CalculatorTokens) {
    const auto language = calc();
    Lexed lexed = lex(language, "1+2");
    EXPECT_EQ(lexed.error, "");
    EXPECT_EQ(lexed.tokens(), (Lines{"Number \"1\" 0-1 L0 M0", "+ \"+\" 1-2 L0 M0",
                                     "Number \"2\" 2-3 L0 M0", "EOF \"\" 3-3 L0 M0"}));
    EXPECT_EQ(lexed.lexer->tokens()[0]->debugInfo(), "commentMode: 0");

    lexed = lex(language, "1 + 2");
    EXPECT_EQ(lexed.tokens(), (Lines{"Number \"1\" 0-1 L0 M0", "Whitespace \" \" 1-2 L0 M0",
                                     "+ \"+\" 2-3 L0 M0", "Whitespace \" \" 3-4 L0 M0",
                                     "Number \"2\" 4-5 L0 M0", "EOF \"\" 5-5 L0 M0"}));

    lexed = lex(language, "");
    EXPECT_EQ(lexed.error, "");
    EXPECT_EQ(lexed.tokens(), Lines{"EOF \"\" 0-0 L0 M0"});
    EXPECT_EQ(lexed.lexer->lineIndicies, std::vector<uint32_t>{0});
}

TEST(Lexer, LongestMatchFallsBackWithoutDroppingText) {
    const auto language = load(literalGrammar({{U"a"}, {U"abc"}, {U"b"}, {U"x"}}));
    const std::vector<std::pair<std::string, Lines>> cases = {
        {"abc", {"abc \"abc\" 0-3 L0 M0"}},
        {"abx", {"a \"a\" 0-1 L0 M0", "b \"b\" 1-2 L0 M0", "x \"x\" 2-3 L0 M0"}},
        // At the end of the text the fall-back reads the rest again, too.
        {"ab", {"a \"a\" 0-1 L0 M0", "b \"b\" 1-2 L0 M0"}},
        {"aabc", {"a \"a\" 0-1 L0 M0", "abc \"abc\" 1-4 L0 M0"}},
    };
    for (const auto& [text, expected] : cases) {
        Lexed lexed = lex(language, text);
        Lines tokens = lexed.tokens();
        tokens.pop_back(); // EOF
        EXPECT_EQ(tokens, expected) << text;
        EXPECT_EQ(lexed.error, "") << text;
    }
}

// "a" is a token and so is "a", any number of "a"s, "b": in a run of "a"s without a "b" every
// walk reads to the end of the run and falls back. Later walks stop where an earlier one was seen
// to lead nowhere, with the same tokens, and the text is lexed in time linear in its length.
TEST(Lexer, FallBacksThatReadFarAhead) {
    Grammar g = literalGrammar({{U"a"}, {U"ab"}});
    const int32_t loop = static_cast<int32_t>(g.dfaStates.size()); // after "aa", "aaa", ...
    const int32_t a = 0, b = 1;                                    // the character sets
    g.dfaStates[1].edges.emplace_back(a, loop);
    g.dfaStates.emplace_back(false, 0, std::vector<DFAStateEdge>{{a, loop}, {b, 2}});
    const auto language = load(g);

    const std::vector<std::pair<std::string, Lines>> cases = {
        {"aaab", {"ab \"aaab\" 0-4 L0 M0"}},
        {"aaa", {"a \"a\" 0-1 L0 M0", "a \"a\" 1-2 L0 M0", "a \"a\" 2-3 L0 M0"}},
        {"aa\naXaab",
         {"a \"a\" 0-1 L0 M0", "a \"a\" 1-2 L0 M0", "Error \"\\n\" 2-3 L0 M0", "a \"a\" 3-4 L1 M0",
          "Error \"X\" 4-5 L1 M0", "ab \"aab\" 5-8 L1 M0"}},
    };
    for (const auto& [text, expected] : cases) {
        Lexed lexed = lex(language, text);
        Lines tokens = lexed.tokens();
        tokens.pop_back(); // EOF
        EXPECT_EQ(tokens, expected) << text;
    }
    const std::string run(100000, 'a');
    const Lexed lexed = lex(language, run);
    ASSERT_EQ(lexed.lexer->tokens().size(), run.size() + 1);
    EXPECT_EQ(lexed.tokens()[run.size() - 1], "a \"a\" 99999-100000 L0 M0");
}

// As above over characters of one to four bytes and line breaks: "a", "é", "中", "😀" and a line
// break are tokens each, and any run of them ended by "!" is one. Without the "!" every walk
// reads to the end and falls back, and a later walk stops where an earlier one's path leads
// nowhere, so each character stays a token of its own, on its own line.
TEST(Lexer, FallBacksThatReadFarAheadOverCharactersOfAnySize) {
    const std::vector<std::string> characters = {"a", "\xc3\xa9", "\xe4\xb8\xad",
                                                 "\xf0\x9f\x98\x80", "\n"};
    Grammar g = baseGrammar();
    std::vector<testsupport::TokenPattern> patterns;
    std::u32string all;
    for (const std::string& c : characters) {
        const std::u32string c32 = kellorn::util::unicode::toUtf32(c);
        all += c32;
        patterns.push_back({addSymbol(g, c == "\n" ? "NL" : c,
                                      c == "\n" ? SymbolType::Whitespace : SymbolType::Terminal),
                            testsupport::Pattern::text(c32), 0});
    }
    patterns.push_back({addSymbol(g, "Run", SymbolType::Terminal),
                        testsupport::Pattern::sequence(
                            {testsupport::Pattern::oneOrMore(testsupport::Pattern::anyOf(all)),
                             testsupport::Pattern::text(U"!")}),
                        0});
    testsupport::DfaTables dfa = testsupport::buildDfa(patterns);
    g.charSets = std::move(dfa.charSets);
    g.dfaStates = std::move(dfa.states);
    g.lalrStates = {LALRState({LALRAction(0, LALRAction::Type::Accept, 0)})};
    const auto language = load(g);

    // Sizes that put each block boundary of the text at every place inside a character.
    std::string text;
    for (size_t i = 0; text.size() < 3000; ++i)
        text += characters[(i * 7 + i / 5) % characters.size()];
    // One token per character from `from` on, the text shifted by `shift` bytes.
    auto singles = [&](size_t from, size_t shift) {
        Lines lines;
        auto line = std::count(text.begin(), text.begin() + from, '\n');
        for (size_t at = from; at < text.size();) {
            const size_t size = kellorn::util::nextCodePointSize(std::string_view(text).substr(at));
            const std::string c = text.substr(at, size);
            lines.push_back(kellorn::util::sformat("{} {} {}-{} L{} M0", c == "\n" ? "NL" : c,
                                                   kellorn::util::escapeDDQS(c), at + shift,
                                                   at + shift + size, line));
            line += c == "\n" ? 1 : 0;
            at += size;
        }
        lines.push_back(kellorn::util::sformat("EOF \"\" {}-{} L{} M0", text.size() + shift,
                                               text.size() + shift, line));
        return lines;
    };
    Lexed lexed = lex(language, text);
    EXPECT_EQ(lexed.tokens(), singles(0, 0));
    EXPECT_EQ(lexed.error, "");

    // Ended by "!" it is one token; with "!" halfway, the rest falls back again.
    lexed = lex(language, text + "!");
    EXPECT_EQ(lexed.tokens(),
              (Lines{kellorn::util::sformat("Run {} 0-{} L0 M0",
                                            kellorn::util::escapeDDQS(text + "!"), text.size() + 1),
                     singles(text.size(), 1).back()}));
    const size_t half = text.find('\n', text.size() / 2);
    lexed = lex(language, text.substr(0, half) + "!" + text.substr(half));
    Lines expected = singles(half, 1);
    expected.insert(expected.begin(),
                    kellorn::util::sformat("Run {} 0-{} L0 M0",
                                           kellorn::util::escapeDDQS(text.substr(0, half) + "!"),
                                           half + 1));
    EXPECT_EQ(lexed.tokens(), expected);
}

TEST(Lexer, RunsOfErrorsBecomeOneTokenAndFailAfterTheWholeText) {
    const auto language = load(notesGrammar());
    Lexed lexed = lex(language, "1 $%&\n2 ?");
    EXPECT_EQ(lexed.tokens(), (Lines{"Number \"1\" 0-1 L0 M0", "Whitespace \" \" 1-2 L0 M0",
                                     "Error \"$%&\" 2-5 L0 M0", "Whitespace \"\\n\" 5-6 L0 M0",
                                     "Number \"2\" 6-7 L1 M0", "Whitespace \" \" 7-8 L1 M0",
                                     "Error \"?\" 8-9 L1 M0", "EOF \"\" 9-9 L1 M0"}));
    EXPECT_EQ(lexed.error, "(1:3): Syntax Error: '$%&'\n(2:3): Syntax Error: '?'\n2 Error(s)");
    ASSERT_EQ(lexed.lexer->errors().size(), 2u);
    EXPECT_EQ(lexed.lexer->errors()[1].toString(), "(2:3): Syntax Error: '?'");
}

// A run of Error tokens becomes one token with the text of all of them, the place and line of
// its first byte and its comment mode; a change of mode starts a new run.
TEST(Lexer, RunsOfErrorsMergeWhereverTheyStand) {
    const auto language = load(notesGrammar());
    const std::string longRun(5000, '$');
    const std::vector<std::pair<std::string, Lines>> cases = {
        // An unfinished string that runs into the line break, then more errors.
        {"\"a\n$$ 1",
         {"Error \"\\\"a\\n$$\" 0-5 L0 M0", "Whitespace \" \" 5-6 L1 M0", "Number \"1\" 6-7 L1 M0",
          "EOF \"\" 7-7 L1 M0"}},
        {"1\n\xe2\x82\xac$\xc3\xa9",
         {"Number \"1\" 0-1 L0 M0", "Whitespace \"\\n\" 1-2 L0 M0",
          "Error \"\xe2\x82\xac$\xc3\xa9\" 2-8 L1 M0", "EOF \"\" 8-8 L1 M0"}},
        {"/*$%*/$%",
         {"/* \"/*\" 0-2 L0 M0", "Error \"$%\" 2-4 L0 M2", "*/ \"*/\" 4-6 L0 M2",
          "Error \"$%\" 6-8 L0 M0", "EOF \"\" 8-8 L0 M0"}},
        // Errors in a line comment up to its break, then errors outside it.
        {"#$%\"x\n$%",
         {"# \"#\" 0-1 L0 M0", "Error \"$%\\\"x\\n\" 1-6 L0 M1", "Error \"$%\" 6-8 L1 M0",
          "EOF \"\" 8-8 L1 M0"}},
        {"/*" + longRun,
         {"/* \"/*\" 0-2 L0 M0", "Error \"" + longRun + "\" 2-5002 L0 M2",
          "EOF \"\" 5002-5002 L0 M2"}},
    };
    for (const auto& [text, expected] : cases) {
        const Lexed lexed = lex(language, text);
        EXPECT_EQ(lexed.tokens(), expected) << kellorn::util::escapeDDQS(text);
    }
    EXPECT_EQ(lex(language, "\"a\n$$ 1").error, "(1:1): Syntax Error: '\"a$$'\n1 Error(s)");
    EXPECT_EQ(lex(language, "#$%\"x\n$%").error, "(2:1): Syntax Error: '$%'\n1 Error(s)");
}

// A failure in mid-run leaves the tokens read so far, a run of errors among them merged.
TEST(Lexer, MalformedUtf8AfterARunOfErrorsLeavesItMerged) {
    const auto language = load(notesGrammar());
    EXPECT_THROW(language->lexCodeX("1 $%\xc3", ""), kellorn::util::UnicodeException);
    EXPECT_EQ(
        describe(language->lexer->tokens()),
        (Lines{"Number \"1\" 0-1 L0 M0", "Whitespace \" \" 1-2 L0 M0", "Error \"$%\" 2-4 L0 M0"}));
}

TEST(Lexer, UnfinishedTokens) {
    const auto language = load(notesGrammar());
    const std::vector<std::pair<std::string, Lines>> cases = {
        // At the end of the text: the unfinished text alone.
        {"1 \"ab",
         {"Number \"1\" 0-1 L0 M0", "Whitespace \" \" 1-2 L0 M0", "Error \"\\\"ab\" 2-5 L0 M0",
          "EOF \"\" 5-5 L0 M0"}},
        // Running into a character it cannot take: that character too, here a line break, so
        // the error keeps the line of its first byte.
        {"x\"a\nb",
         {"Word \"x\" 0-1 L0 M0", "Error \"\\\"a\\n\" 1-4 L0 M0", "Word \"b\" 4-5 L1 M0",
          "EOF \"\" 5-5 L1 M0"}},
        // Falling back to the last accepted state, then failing on what follows.
        {"12.x",
         {"Number \"12\" 0-2 L0 M0", "Error \".\" 2-3 L0 M0", "Word \"x\" 3-4 L0 M0",
          "EOF \"\" 4-4 L0 M0"}},
    };
    for (const auto& [text, expected] : cases) {
        Lexed lexed = lex(language, text);
        EXPECT_EQ(lexed.tokens(), expected) << text;
        EXPECT_NE(lexed.error, "") << text;
    }
    EXPECT_EQ(lex(language, "x\"a\nb").error, "(1:2): Syntax Error: '\"a'\n1 Error(s)");
}

TEST(Lexer, MultiByteCharacters) {
    const auto language = load(notesGrammar());
    // "ä" is a letter of the grammar; "é", "€" and "😀" start no token.
    Lexed lexed = lex(language, "\xc3\xa9"
                                "ab\xc3\xa4 \xe2\x82\xac\xf0\x9f\x98\x80");
    EXPECT_EQ(lexed.tokens(),
              (Lines{"Error \"\xc3\xa9\" 0-2 L0 M0",
                     "Word \"ab"
                     "\xc3\xa4\" 2-6 L0 M0",
                     "Whitespace \" \" 6-7 L0 M0",
                     "Error \"\xe2\x82\xac\xf0\x9f\x98\x80\" 7-14 L0 M0", "EOF \"\" 14-14 L0 M0"}));
}

TEST(Lexer, MalformedUtf8FailsClearly) {
    const auto language = load(notesGrammar());
    for (const std::string text : {"1 \xc3", "\xc3(", "a\xff", "\xc0\x80", "\xed\xa0\x80",
                                   "\xf4\x90\x80\x80", "# \xe2\x82"}) {
        EXPECT_THROW(language->lexCodeX(text, ""), kellorn::util::UnicodeException) << text;
    }
}

TEST(Lexer, LineStarts) {
    const auto language = load(notesGrammar());
    struct Case {
        std::string text;
        std::vector<uint32_t> lineIndicies;
        std::vector<int32_t> numberLines;
    };
    const std::vector<Case> cases = {
        {"1\n2", {0, 2}, {0, 1}}, {"\n1", {0, 1}, {1}}, {"1\r\n2", {0, 3}, {0, 1}},
        {"1\r2", {0, 2}, {0, 1}}, {"1\r", {0}, {0}},    {"\r\n\r\n1", {0, 2, 4}, {2}},
    };
    for (const Case& c : cases) {
        const auto lexer = language->lexCodeX(c.text, "");
        EXPECT_EQ(lexer->lineIndicies, c.lineIndicies) << kellorn::util::escapeDDQS(c.text);
        std::vector<int32_t> lines;
        for (const auto& token : lexer->tokens())
            if (token->id() == Number)
                lines.push_back(token->line());
        EXPECT_EQ(lines, c.numberLines) << kellorn::util::escapeDDQS(c.text);
    }
    const auto lexer = language->lexCodeX("1234\n5", "");
    ASSERT_EQ(lexer->lineIndicies, (std::vector<uint32_t>{0, 5}));
    EXPECT_EQ(lexer->lineAtIndex(0), 0u);
    EXPECT_EQ(lexer->lineAtIndex(5), 0u);
    EXPECT_EQ(lexer->lineAtIndex(6), 1u);
}

// The line whose start lies last strictly before an offset: a line's own start belongs to the
// line before it, and an offset no start lies before to line 0.
TEST(Lexer, LineAtIndex) {
    const auto language = load(notesGrammar());
    const auto lexer = language->lexCodeX("1\n22\n\n333\n", "");
    ASSERT_EQ(lexer->lineIndicies, (std::vector<uint32_t>{0, 2, 5, 6, 10}));
    const std::vector<std::pair<uint32_t, uint32_t>> cases = {
        {0, 0}, {1, 0}, {2, 0},  {3, 1},  {5, 1},    {6, 2},
        {7, 3}, {9, 3}, {10, 3}, {11, 4}, {1000, 4}, {UINT32_MAX, 4}};
    for (const auto& [index, line] : cases)
        EXPECT_EQ(lexer->lineAtIndex(index), line) << index;
    EXPECT_EQ(std::make_shared<varnex::Lexer>()->lineAtIndex(7), 0u); // no run, no line starts
}

TEST(Lexer, FallingBackAcrossALineBreakKeepsItsLine) {
    // The longest match may read past a line break and fall back to just before it ("e") or
    // just after it ("c\n"); the break is counted once either way.
    const auto language = load(literalGrammar({{U"e"},
                                               {U"e\nf", varnex::SymbolType::Terminal, "e-nl-f"},
                                               {U"c\n", varnex::SymbolType::Terminal, "c-nl"},
                                               {U"c\nde", varnex::SymbolType::Terminal, "c-nl-de"},
                                               {U"d"},
                                               {U"g"},
                                               {U"\n", varnex::SymbolType::Whitespace, "NL"}}));
    const std::vector<std::pair<std::string, Lines>> cases = {
        {"e\ng", {"e \"e\" 0-1 L0 M0", "NL \"\\n\" 1-2 L0 M0", "g \"g\" 2-3 L1 M0"}},
        {"c\ndg", {"c-nl \"c\\n\" 0-2 L0 M0", "d \"d\" 2-3 L1 M0", "g \"g\" 3-4 L1 M0"}},
    };
    for (const auto& [text, expected] : cases) {
        Lexed lexed = lex(language, text);
        Lines tokens = lexed.tokens();
        tokens.pop_back();
        EXPECT_EQ(tokens, expected) << kellorn::util::escapeDDQS(text);
        EXPECT_EQ(lexed.lexer->lineIndicies, (std::vector<uint32_t>{0, 2}));
    }
}

TEST(Lexer, BlockComments) {
    const auto language = load(notesGrammar());
    // An error inside the comment is no lexical error; a second "/*" does not nest.
    Lexed lexed = lex(language, "1/* $ /* 2 */3 */");
    EXPECT_EQ(lexed.error, "");
    EXPECT_EQ(
        lexed.tokens(),
        (Lines{"Number \"1\" 0-1 L0 M0", "/* \"/*\" 1-3 L0 M0", "Whitespace \" \" 3-4 L0 M2",
               "Error \"$\" 4-5 L0 M2", "Whitespace \" \" 5-6 L0 M2", "/* \"/*\" 6-8 L0 M2",
               "Whitespace \" \" 8-9 L0 M2", "Number \"2\" 9-10 L0 M2",
               "Whitespace \" \" 10-11 L0 M2", "*/ \"*/\" 11-13 L0 M2", "Number \"3\" 13-14 L0 M0",
               "Whitespace \" \" 14-15 L0 M0", "*/ \"*/\" 15-17 L0 M0", "EOF \"\" 17-17 L0 M0"}));
    // Never closed: everything after the start is in the comment, the EOF token too.
    lexed = lex(language, "/* 1");
    EXPECT_EQ(lexed.error, "");
    EXPECT_EQ(lexed.tokens().back(), "EOF \"\" 4-4 L0 M2");
}

TEST(Lexer, LineComments) {
    const auto language = load(notesGrammar());
    // Inside a line comment nothing is a lexical error, even where the longest match reads
    // the line break ("2012." could start a decimal) and falls back before it.
    Lexed lexed = lex(language, "# Copyright 2006 - 2012.\n7 # x.");
    EXPECT_EQ(lexed.error, "");
    EXPECT_EQ(
        lexed.tokens(),
        (Lines{"# \"#\" 0-1 L0 M0", "Whitespace \" \" 1-2 L0 M1", "Word \"Copyright\" 2-11 L0 M1",
               "Whitespace \" \" 11-12 L0 M1", "Number \"2006\" 12-16 L0 M1",
               "Whitespace \" \" 16-17 L0 M1", "- \"-\" 17-18 L0 M1",
               "Whitespace \" \" 18-19 L0 M1", "Number \"2012\" 19-23 L0 M1",
               "Error \".\" 23-24 L0 M1", "Whitespace \"\\n\" 24-25 L0 M0",
               "Number \"7\" 25-26 L1 M0", "Whitespace \" \" 26-27 L1 M0", "# \"#\" 27-28 L1 M0",
               "Whitespace \" \" 28-29 L1 M1", "Word \"x\" 29-30 L1 M1", "Error \".\" 30-31 L1 M1",
               "EOF \"\" 31-31 L1 M1"}));
    EXPECT_TRUE(lexed.lexer->errors().empty());

    // Outside the comment the same text is an error again, and a comment ends at the break.
    lexed = lex(language, "# a\n2012.");
    EXPECT_EQ(lexed.error, "(2:5): Syntax Error: '.'\n1 Error(s)");
}

TEST(Lexer, AnErrorAfterALineCommentKeepsItsOwnPlace) {
    // The unfinished string in the comment runs into the line break and ends as an Error token
    // of the comment; the Error token that starts the next line lies outside it and is merged
    // only with errors outside comments.
    const auto language = load(notesGrammar());
    const std::vector<std::pair<std::string, Lines>> cases = {
        {"c # \"ab\n$$ c",
         {"Word \"c\" 0-1 L0 M0", "Whitespace \" \" 1-2 L0 M0", "# \"#\" 2-3 L0 M0",
          "Whitespace \" \" 3-4 L0 M1", "Error \"\\\"ab\\n\" 4-8 L0 M1", "Error \"$$\" 8-10 L1 M0",
          "Whitespace \" \" 10-11 L1 M0", "Word \"c\" 11-12 L1 M0", "EOF \"\" 12-12 L1 M0"}},
        {"x # say \"hi\n@ y",
         {"Word \"x\" 0-1 L0 M0", "Whitespace \" \" 1-2 L0 M0", "# \"#\" 2-3 L0 M0",
          "Whitespace \" \" 3-4 L0 M1", "Word \"say\" 4-7 L0 M1", "Whitespace \" \" 7-8 L0 M1",
          "Error \"\\\"hi\\n\" 8-12 L0 M1", "Error \"@\" 12-13 L1 M0",
          "Whitespace \" \" 13-14 L1 M0", "Word \"y\" 14-15 L1 M0", "EOF \"\" 15-15 L1 M0"}},
    };
    for (const auto& [text, expected] : cases) {
        const Lexed lexed = lex(language, text);
        EXPECT_EQ(lexed.tokens(), expected) << kellorn::util::escapeDDQS(text);
    }
    EXPECT_EQ(lex(language, "c # \"ab\n$$ c").error, "(2:1): Syntax Error: '$$'\n1 Error(s)");
}

TEST(Lexer, TablesPointingOutsideThemselvesFailClearly) {
    using Mutation = std::function<void(Grammar&)>;
    const std::vector<std::pair<Mutation, std::string>> cases = {
        {[](Grammar& g) { g.dfaStates[0].edges[0].charSetIndex = 9; },
         "Internal Varnex Error: DFA state #0 has an edge over character set #9, outside the "
         "character set table (length 2)"},
        {[](Grammar& g) { g.dfaStates[0].edges[0].targetDFAStateIndex = -1; },
         "Internal Varnex Error: DFA state #0 has an edge to state #-1, outside the DFA table "
         "(length 3)"},
        {[](Grammar& g) { g.dfaStates[1].acceptSymbolIndex = 4; },
         "Internal Varnex Error: DFA state #1 accepts symbol #4, outside the symbol table "
         "(length 4)"},
        {[](Grammar& g) { g.initialDFAState = 3; },
         "Internal Varnex Error: Initial DFA state #3 lies outside the DFA table (length 3)"},
        {[](Grammar& g) { g.dfaStates[0].accept = true; },
         "Internal Varnex Error: Initial DFA state #0 accepts, so a token could be empty"},
    };
    for (const auto& [mutate, message] : cases) {
        Grammar g = literalGrammar({{U"a"}, {U"b"}});
        mutate(g);
        const auto language = load(g);
        EXPECT_EQ(failureOf([&] { language->lexCodeX("ab?", ""); }), message);
    }
}

// A DFA that makes a nonterminal a token is a broken table, refused before the run: the text
// need not reach the state.
TEST(Lexer, ATableWhoseDFAAcceptsANonterminalIsRefusedBeforeTheRun) {
    const auto language = load(literalGrammar({{U"a"}, {U"b", SymbolType::NonTerminal, "<B>"}}));
    EXPECT_THROW(
        {
            try {
                language->lexCodeX("a", "");
            } catch (const varnex::InternalException& e) {
                EXPECT_STREQ(e.what(), "Internal Varnex Error: DFA state #2 accepts symbol #3 "
                                       "\"<B>\", which is a nonterminal");
                throw;
            }
        },
        varnex::InternalException);
}

TEST(Lexer, MergeChecksReportTheirSourceLines) {
    // A symbol of type Error that the DFA accepts, other than the grammar's Error symbol (the
    // last one of that type): merging two of them breaks the checks on the symbol.
    Grammar g = literalGrammar({{U"$", varnex::SymbolType::Error, "Dollar"}});
    addSymbol(g, "Error", varnex::SymbolType::Error);
    const auto language = load(g);
    std::string printed;
    kellorn::util::out().redirectTo(&printed);
    const std::string failure = failureOf([&] { language->lexCodeX("$$", ""); });
    kellorn::util::out().redirectTo(nullptr);
    EXPECT_EQ(failure, "2 Assert Failures");

    std::ifstream source(std::string(KELLORN_SOURCE_DIR) + "/src/varnex/lexer.h");
    std::map<std::string, int> lineOf;
    std::string text;
    for (int line = 1; std::getline(source, text); ++line)
        for (const std::string check :
             {"tok1.id == lang.errorSymbol.id", "tok2.id == lang.errorSymbol.id"})
            if (text.find("deferAssert(" + check + ")") != std::string::npos)
                lineOf[check] = line;
    ASSERT_EQ(lineOf.size(), 2u);
    EXPECT_EQ(printed,
              kellorn::util::sformat(
                  "src/varnex/lexer.h({}): Assert Failed (tok1.id == lang.errorSymbol.id)\r\n"
                  "src/varnex/lexer.h({}): Assert Failed (tok2.id == lang.errorSymbol.id)\r\n",
                  lineOf["tok1.id == lang.errorSymbol.id"],
                  lineOf["tok2.id == lang.errorSymbol.id"]));
}

} // namespace
