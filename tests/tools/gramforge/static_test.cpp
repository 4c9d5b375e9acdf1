// The static language that this build's gramforge generated from the test grammar, against the
// same grammar loaded from its table file: equal tables, and the same tokens, trees, rules used
// and messages for every input; only the classes of the tokens differ.
#include "fixture/broken/all.h"
#include "fixture/forge/all.h"
#include "fixture/wide/all.h"

#include "forgegrammar.h"
#include "support/languagerun.h"

#include "varnex/varnex.h"

#include "kellorn/util/exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

namespace forge = fixture::forge;
using forge::language_forge;
using forge::Token_forge;
using varnex::SymbolType;
using varnex::Token;

// The file is read on the first call and later calls share the one instance. If loading throws,
// the static stays uninitialised and the next call tries again.
std::shared_ptr<varnex::Language> loaded() {
    static const std::shared_ptr<varnex::Language> language = varnex::Varnex::loadCGT(FORGE_CGT);
    return language;
}

TEST(StaticLanguage, HoldsTheLoadedTables) {
    const auto& lang = *language_forge;
    const auto& file = *loaded();
    EXPECT_EQ(lang.name(), file.name());
    EXPECT_EQ(lang.ver(), file.ver());
    EXPECT_EQ(lang.author(), file.author());
    EXPECT_EQ(lang.about(), file.about());
    EXPECT_EQ(lang.caseSensitive(), file.caseSensitive());
    EXPECT_EQ(lang.startSymbolIndex(), file.startSymbolIndex());
    EXPECT_EQ(lang.initialDFAState(), file.initialDFAState());
    EXPECT_EQ(lang.initialLALRState(), file.initialLALRState());
    EXPECT_EQ(lang.eofSymbolIndex(), file.eofSymbolIndex());
    EXPECT_EQ(lang.errorSymbolIndex(), file.errorSymbolIndex());
    EXPECT_EQ(lang.symbolTable(), file.symbolTable());
    EXPECT_EQ(lang.charSetTable(), file.charSetTable());
    EXPECT_EQ(lang.ruleTable(), file.ruleTable());
    EXPECT_EQ(lang.dfaTable(), file.dfaTable());
    EXPECT_EQ(lang.lalrTable(), file.lalrTable());
    EXPECT_EQ(lang.eofSymbol(), file.eofSymbol());
    EXPECT_EQ(lang.errorSymbol(), file.errorSymbol());
    // By their bytes: "<" before the capitals, the capitals before "q".
    EXPECT_EQ(lang.uniqueSymbolNames(),
              (std::vector<std::string>{"<Item>", "<Items>", "Comment", "Comment End",
                                        "Comment Start", "EOF", "Fault", "Id", "Odd \u202E?\?=\x01",
                                        "Whitespace", "q\"\\"}));
    for (const std::string& name : file.uniqueSymbolNames()) {
        EXPECT_EQ(lang.symbolsByName(name), file.symbolsByName(name)) << name;
        EXPECT_EQ(lang.isSymbolNameAmbiguous(name), file.isSymbolNameAmbiguous(name)) << name;
    }
    // Near misses: no text, a nonterminal without its angle brackets, a wrong case, and a mere
    // beginning of q"\. An unknown name gives an empty list, not an exception.
    for (const std::string name : {"", "Items", "comment", "q\""}) {
        EXPECT_FALSE(lang.isSymbolNameValid(name)) << name;
        EXPECT_EQ(lang.symbolsByName(name), std::vector<varnex::Symbol>()) << name;
    }
    EXPECT_TRUE(lang.isSymbolNameAmbiguous("Comment"));
}

/// Every token the generated language made is of its own typed class.
void expectTyped(const Token& token) {
    // The pointer form of the cast gives null for a wrong class instead of throwing, so the
    // failure is recorded with the token's text and the check can go on to other tokens.
    EXPECT_NE(dynamic_cast<const forge::Base_Token_forge*>(&token), nullptr)
        << testsupport::tokenText(token);
}

TEST(StaticLanguage, LexesAndParsesAsTheLoadedGrammar) {
    // Beside plain input come a comment never closed, a comment end with no start, a missing or
    // doubled ";" and "$", which the lexer rejects. C3 A9 is é in UTF-8, while the byte FF cannot
    // occur there. The last input has its "$" on the third line, after an empty one.
    const std::vector<std::string> inputs = {
        "",
        "a;",
        "ab; !\n  cd;!",
        "a /* b ; $ ! */ c;",
        "# a line comment $ ;\nx;",
        "a;\r\n!\r/* two\nlines */ b; # end",
        "a*/;",
        "/* never closed",
        "a",
        "a;;",
        "!a",
        "$",
        "$$ a;",
        "a; / b;",
        "\xC3\xA9;",
        "a;\xFF",
        "a;\n\n$\n!",
    };
    for (const std::string& input : inputs) {
        const auto expected = testsupport::runLanguage(loaded(), input, "in.txt");
        // Only this run gets expectTyped, since the loaded language does not make the generated
        // classes. Both runs take the same file name, so a message that quotes it cannot differ.
        const auto actual = testsupport::runLanguage(language_forge, input, "in.txt", expectTyped);
        EXPECT_EQ(actual, expected) << "input: " << input;
    }
}

/// The symbol and text of every token the language's lexer makes of `text`, errors included.
std::string lexedTokens(const std::shared_ptr<varnex::Language>& language,
                        const std::string& text) {
    try {
        language->lexCodeX(text, "");
    } catch (const varnex::LexException&) {
    }
    std::string tokens;
    for (const std::shared_ptr<Token>& token : language->lexer->tokens())
        tokens +=
            token->symbol().name + " [" + token->toString(varnex::TokenToStringMode::Full) + "] ";
    return tokens;
}

// Characters past ASCII go by the first edge whose large, unsorted or repeating set holds them,
// in the loaded table as in the generated language: a letter that is also a mark is a Name,
// the marks at the edges of ASCII and Unicode are Marks, and a text holds any character of its
// two sets.
TEST(StaticLanguage, LexesCharactersOfLargeSetsAsTheLoadedGrammar) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\u540d\u524d '\u30c6\u30ad\u30b9\u30c8'",
         "Name [\u540d\u524d] Whitespace [ ] Text ['\u30c6\u30ad\u30b9\u30c8'] EOF [] "},
        {"\u4e00\u3000\u00a0x\u00d7",
         "Name [\u4e00] Whitespace [\u3000\u00a0] Name [x] Mark [\u00d7] EOF [] "},
        {"\x7f\u0080\uffff\U00010000\U0010FFFF",
         "Mark [\x7f] Mark [\u0080] Mark [\uffff] Mark [\U00010000] Mark [\U0010FFFF] EOF [] "},
        {"\u03a9mega9 '\u0001\ud7ff\ue000\ufffd\U0001F600\U0010FFFF'",
         "Name [\u03a9mega9] Whitespace [ ] Text ['\u0001\ud7ff\ue000\ufffd\U0001F600\U0010FFFF'] "
         "EOF [] "},
        {"\u00f7x\ufffe", "Error [\u00f7] Name [x] Error [\ufffe] EOF [] "},
    };
    const std::shared_ptr<varnex::Language> file = varnex::Varnex::loadCGT(WIDE_CGT);
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(lexedTokens(file, text), expected) << text;
        EXPECT_EQ(testsupport::runLanguage(fixture::wide::language_wide, text, "in.txt"),
                  testsupport::runLanguage(file, text, "in.txt"))
            << text;
    }
}

// The classes the generated parser and lexer make, reached through the typed accessors.
TEST(StaticLanguage, TypedTree) {
    // Rule 0 builds <Items> from an <Items> and an <Item>, so the tree leans left. For "a; !" the
    // root holds the <Items> for "a;" and the <Item> for "!"; that inner <Items> holds the empty
    // <Items> of rule 1 and the <Item> for "a;".
    const auto parser = language_forge->parseCode("a; !", "in.txt");
    using Items = Token_forge<"<Items>">;
    // The static type names the symbol only. Which rule made the root is known at run time, hence
    // the casts to classes with a rule number.
    static_assert(std::is_same_v<decltype(parser->parseTree), std::shared_ptr<Items>>);
    ASSERT_NE(parser->parseTree, nullptr);
    EXPECT_EQ(parser->parseTree, parser->parseTreeX);
    const auto root = std::dynamic_pointer_cast<Token_forge<"<Items>", 0>>(parser->parseTree);
    ASSERT_NE(root, nullptr);
    const auto bang = root->sub<1>();
    // The rule number in the root's class fixes the type of the child at compile time. The const
    // comes from the variable bang.
    static_assert(std::is_same_v<decltype(bang), const std::shared_ptr<Token_forge<"<Item>">>>);
    using BangItem = Token_forge<"<Item>", 3>;
    ASSERT_NE(std::dynamic_pointer_cast<BangItem>(bang), nullptr);
    const auto first = std::dynamic_pointer_cast<Token_forge<"<Items>", 0>>(root->sub<0>());
    ASSERT_NE(first, nullptr);
    const auto empty = std::dynamic_pointer_cast<Token_forge<"<Items>", 1>>(first->sub<0>());
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->subX.empty());
    const auto item = std::dynamic_pointer_cast<Token_forge<"<Item>", 2>>(first->sub<1>());
    ASSERT_NE(item, nullptr);
    const auto semicolon = item->sub<1>();
    static_assert(
        std::is_same_v<decltype(semicolon),
                       const std::shared_ptr<Token_forge<SymbolType::Terminal, "q\"\\">>>);
    ASSERT_NE(semicolon, nullptr);
    EXPECT_EQ(semicolon->toString(), ";");
    EXPECT_EQ(semicolon->symbol(), varnex::Symbol("q\"\\", SymbolType::Terminal, 8));

    // The two symbols named "Comment" have a class each, chosen by their type.
    using LineComment = Token_forge<SymbolType::CommentLine, "Comment">;
    using BangToken = Token_forge<SymbolType::Terminal, "Comment">;
    // Ids 5 and 6 tell the two symbols apart where the name cannot, so the symbol type has to be
    // among the template arguments.
    static_assert(LineComment::staticId == 5 && BangToken::staticId == 6);
    static_assert(!std::is_same_v<LineComment, BangToken>);
    const auto lexer = language_forge->lexCode("# x\n!", "");
    const auto tokens = lexer->tokens();
    // The indices below rely on this count. "#" is token 0, tokens 1 to 3 take up the rest of the
    // comment line, "!" is token 4 and the end of input is token 5.
    ASSERT_EQ(tokens.size(), 6u);
    EXPECT_NE(std::dynamic_pointer_cast<LineComment>(tokens[0]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<BangToken>(tokens[4]), nullptr);
    using Eof = Token_forge<SymbolType::Eof, "EOF">;
    EXPECT_NE(std::dynamic_pointer_cast<Eof>(tokens[5]), nullptr);

    // Rules by their head and body classes; the empty rule by the one class of the null name.
    static_assert(forge::ruleIdOf_forge<"<Items>", Items, Token_forge<"<Item>">> == 0);
    static_assert(forge::ruleIdOf_forge<"<Item>", Token_forge<"Id">,
                                        Token_forge<SymbolType::Terminal, "q\"\\">> == 2);
    static_assert(forge::ruleIdOf_forge<"<Item>", BangToken> == 3);
    using NoBody = forge::_Token_forge<SymbolType::Terminal, nullptr>;
    static_assert(forge::ruleIdOf_forge<"<Items>", NoBody> == 1);
}

TEST(StaticLanguage, FailedParseLeavesNoTypedRoot) {
    // "a" alone lacks the ";" that rule 2 asks for after an Id, so the end of input is the token
    // that does not fit.
    EXPECT_THROW(language_forge->parseCode("a", "in.txt"), varnex::UnexpectedTokenException);
    ASSERT_NE(language_forge->parser, nullptr);
    const auto parser = std::dynamic_pointer_cast<forge::Parser_forge>(language_forge->parser);
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->parseTree, nullptr);
    EXPECT_EQ(parser->parseTreeX, nullptr);
}

// Two Error tokens in a row merge into one of the Error symbol's own class.
TEST(StaticLanguage, MergedErrorIsTyped) {
    try {
        language_forge->lexCode("$$", "in.txt");
        FAIL() << "no LexException";
    } catch (const varnex::LexException&) {
    }
    // lexCode threw and returned nothing, so the tokens read up to then are fetched from the lexer
    // that the language still holds.
    const auto tokens = language_forge->lexer->tokens();
    ASSERT_EQ(tokens.size(), 2u);
    // One token carries the text of both "$" characters, and the cast below shows that the merged
    // token is still of a generated class.
    EXPECT_EQ(tokens[0]->toString(varnex::TokenToStringMode::Full), "$$");
    using Error = Token_forge<SymbolType::Error, "Fault">;
    EXPECT_NE(std::dynamic_pointer_cast<Error>(tokens[0]), nullptr);
}

// A broken table makes a broken generated language: its lexer refuses the DFA that accepts a
// nonterminal before the run, as the loaded table's does, whatever the text.
TEST(StaticLanguage, BrokenTableIsRefusedAsTheLoadedOne) {
    const std::string message = "Internal Varnex Error: DFA state #7 accepts symbol #13 "
                                "\"<Value>\", which is a nonterminal";
    const std::shared_ptr<varnex::Language> languages[] = {fixture::broken::language_broken,
                                                           varnex::Varnex::loadCGT(BROKEN_CGT)};
    for (const auto& language : languages)
        for (const std::string text : {"1", "1+2"}) {
            EXPECT_THROW(
                {
                    try {
                        language->lexCodeX(text, "");
                    } catch (const varnex::InternalException& e) {
                        EXPECT_EQ(e.what(), message) << text;
                        throw;
                    }
                },
                varnex::InternalException)
                << text;
        }
}

} // namespace
