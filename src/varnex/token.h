// A node of a parse tree: a terminal with its text and the place it came from, or a nonterminal
// with its rule and children; its text forms and tree nodes. One header on purpose: the
// generator reads it as the template of the typed token classes.
//
// Trees may be nested far deeper than the call stack could follow, so nothing here recurses
// over children: destruction, the derived values, the text forms and the tree nodes all walk
// with explicit stacks.
//
// The comments that open with "/*+" are the generator's markers. What stands in a REM block is
// left out of a generated module, and what stands under VarnexGramForge is compiled only there.
#include "varnex/lang.h"
/*+S:REM+*/
#if 0
/*+E:REM+*/
#include "lang.h"
#include "varnex/token.h"
/*+S:REM+*/
#endif
/*+E:REM+*/

// A generated token module includes this one, so the guard bears the whole package's name.
// clang-format off
#ifndef /*+S:TO:PACKAGE_GUARD+*/VARNEX_TOKEN_H/*+E:TO:PACKAGE_GUARD+*/
#define /*+S:TO:PACKAGE_GUARD+*/VARNEX_TOKEN_H/*+E:TO:PACKAGE_GUARD+*/
// clang-format on

#include "varnex/arena.h"
#include "varnex/base.h"
#include "varnex/exception.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"
#include "kellorn/util/unicode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kellorn {
class TreeNode;
} // namespace kellorn

/*+P:SET_VERSION+*/
namespace /*+S:PACKAGE+*/ varnex /*+E:PACKAGE+*/ {
/*+S:REM+*/

/// The lexer's comment state.
enum class CommentType : uint8_t { None = 0, Line = 1, Block = 2 };

enum class TokenToStringMode : int32_t { Compact = 0, CompactWithSpaces = 1, Smart = 2, Full = 3 };

class Token;

/// The children of a nonterminal, as a std::vector. A parser makes them in its run's memory,
/// beside the tokens; a list given as a std::vector, or copied, lives on the heap.
class SubTokenList
    : public std::vector<std::shared_ptr<Token>, TokenListAllocator<std::shared_ptr<Token>>> {
    using Base = std::vector<std::shared_ptr<Token>, TokenListAllocator<std::shared_ptr<Token>>>;

public:
    using Base::Base;
    using Base::operator=;
    SubTokenList() = default;
    /// Takes the tokens of `list` over.
    SubTokenList(std::vector<std::shared_ptr<Token>> list)
        : Base(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end())) {}
    /// A copy as a plain std::vector.
    operator std::vector<std::shared_ptr<Token>>() const { return {begin(), end()}; }
};

/// Always held by std::shared_ptr. A token refers to its language weakly, so that a tree may
/// outlive it: `lang()` is then null, and `matches`, which needs the language, fails.
class Token : public std::enable_shared_from_this<Token> {
public:
    /// Lexers and parsers make one copy of each symbol and of the file name per run and share
    /// it among all the tokens of the run.
    using SharedSymbol = std::shared_ptr<const Symbol>;
    using SharedText = std::shared_ptr<const std::string>;

    /// A terminal. Raises IllegalArgumentException for a NonTerminal symbol.
    Token(SharedSymbol symbol, const std::shared_ptr<Language>& lang, std::string content,
          SharedText file, int32_t line, int32_t srcIndexStart, int32_t srcIndexEnd,
          CommentType commentMode, std::string_view debugInfo);
    Token(const Symbol& symbol, const std::shared_ptr<Language>& lang, std::string content,
          const std::string& file, int32_t line, int32_t srcIndexStart, int32_t srcIndexEnd,
          CommentType commentMode, std::string_view debugInfo);
    /// A nonterminal with the children in the order of the rule's body, kept as given. Raises
    /// IllegalArgumentException for a symbol of any other kind.
    Token(SharedSymbol symbol, SubTokenList subs, const std::shared_ptr<Language>& lang,
          int32_t ruleId);
    Token(const Symbol& symbol, SubTokenList subs, const std::shared_ptr<Language>& lang,
          int32_t ruleId);
    virtual ~Token();
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;

    /// The debug text the lexer gives its tokens: "commentMode: <mode's number>".
    static std::string_view commentModeDebugInfo(CommentType mode);

    /// The Smart text.
    virtual std::string toString() const { return toString(TokenToStringMode::Smart); }
    /// -1 for a terminal.
    virtual int32_t ruleId() const { return _ruleId; }
    virtual std::string debugInfo() const;
    virtual CommentType commentMode() const { return _commentMode; }
    virtual SymbolType type() const { return _type; }
    virtual Symbol symbol() const { return *_symbol; }
    /// Null once the language is gone.
    virtual std::shared_ptr<Language> lang() const { return _lang.lock(); }

    // Derived once, on first request; a nonterminal takes them from its leaves.
    virtual int32_t line() const; ///< from 0
    virtual std::string file() const;
    virtual int32_t srcIndexStart() const; ///< byte offset of the first byte
    virtual int32_t srcIndexEnd() const;   ///< byte offset just past the last byte
    /// The first leaf below, skipping childless nonterminals; the token itself when there is
    /// none.
    virtual std::shared_ptr<Token> firstLeaf() const;
    virtual std::shared_ptr<Token> lastLeaf() const;

    virtual int32_t srcLength() const;
    /// "NonTerminal", "Terminal", ..., "EOF", ...
    virtual std::string typeName() const { return symbolTypeToString(type()); }
    /// Nonterminal names carry their angle brackets: "<Value>".
    virtual std::string name() const { return _symbol->name; }
    /// "Terminal.Number", "NonTerminal.<Add Exp>"
    virtual std::string fullName() const;
    virtual int32_t id() const { return _symbol->id; }
    /// A terminal name without sub-names matches a terminal of that name; a nonterminal name
    /// with the names of a rule's body matches a nonterminal reduced by that rule. Raises
    /// kellorn::util::Exception for an ambiguous or unknown name, a rule the grammar lacks, or
    /// a language that is gone.
    virtual bool matches(const std::string& symbolName,
                         const std::vector<std::string>& subSymbolNames = {}) const;

    virtual std::string toString(TokenToStringMode mode) const;
    /// Terminals' texts one after another.
    virtual std::string toStringCompact() const;
    /// Each nonterminal's children's texts joined by single spaces.
    virtual std::string toStringCompactWithSpaces() const;
    /// Terminals' texts, with a space only where two word characters would meet.
    virtual std::string toStringSmart() const;
    /// Every token's text, whitespace, comments and errors included.
    virtual std::string toStringFull() const;
    /// "<number>: <name>" with the token's place as attributes, children numbered from 0.
    virtual std::shared_ptr<kellorn::TreeNode> toTreeNode(uint32_t number) const;
    /// Each node named by its subtree's Full text, with the attribute "symbol" = fullName.
    virtual std::shared_ptr<kellorn::TreeNode> toPsuedoTreeNode() const;

    /// The children of a nonterminal; empty for a terminal. Never null entries.
    SubTokenList subX;

protected:
    virtual SymbolType type(SymbolType value) { return _type = value; }
    virtual Symbol symbol(Symbol value) {
        _symbol = std::make_shared<const Symbol>(value);
        return value;
    }

    SharedSymbol _symbol;

private:
    /// What only some callers ask for, made on the first request: most tokens never need it.
    struct Derived {
        // Held strongly, so that a stored leaf stays what is returned whatever becomes of the
        // children; a leaf owns none of its ancestors. Null while the token is its own leaf, so
        // that it never holds itself.
        std::shared_ptr<Token> _firstLeaf;
        std::shared_ptr<Token> _lastLeaf;
        std::string _fullName;
        std::string _debugText; ///< any debug text but the lexer's own
    };

    void ruleId(int32_t value) { _ruleId = value; }
    void debugInfo(std::string_view value);
    void commentMode(CommentType value) { _commentMode = value; }
    void lang(const std::shared_ptr<Language>& value) { _lang = value; }

    int32_t _line_gen() const;
    SharedText _file_gen() const;
    int32_t _srcIndexStart_gen() const;
    int32_t _srcIndexEnd_gen() const;
    std::shared_ptr<Token> _leaf_gen(bool first) const;
    std::string _fullName_gen() const;

    Derived& derived() const {
        if (!_derived)
            _derived = std::make_unique<Derived>();
        return *_derived;
    }
    bool isNonTerminalWithChildren() const {
        return _type == SymbolType::NonTerminal && !subX.empty();
    }
    /// The first (or last) child that can hold a leaf: not a childless nonterminal.
    const Token* leafChild(bool first) const;
    bool leafCached(bool first) const { return first ? _firstLeaf_cached : _lastLeaf_cached; }
    std::shared_ptr<Token>& leafCache(bool first) const {
        return first ? derived()._firstLeaf : derived()._lastLeaf;
    }
    /// The leaf stored for the token; null when none is stored or the token is its own leaf.
    std::shared_ptr<Token> storedLeaf(bool first) const {
        if (!_derived)
            return nullptr;
        return first ? _derived->_firstLeaf : _derived->_lastLeaf;
    }
    void setLeafCached(bool first) const {
        if (first)
            _firstLeaf_cached = true;
        else
            _lastLeaf_cached = true;
    }
    /// The text of one token that has no children to render, by the mode.
    void appendOwnText(std::string& text, TokenToStringMode mode) const;
    std::string render(TokenToStringMode mode) const;
    std::shared_ptr<kellorn::TreeNode> makeTreeNode(uint64_t number) const;
    const Token& child(size_t index) const;
    std::shared_ptr<Language> requireLang() const;

    // Laid out for size: a parse tree holds one of these per node.
    std::string content;
    std::weak_ptr<Language> _lang;
    mutable SharedText _file;
    mutable std::unique_ptr<Derived> _derived;
    int32_t _ruleId = -1;
    mutable int32_t _line = 0;
    mutable int32_t _srcIndexStart = 0;
    mutable int32_t _srcIndexEnd = 0;
    CommentType _commentMode = CommentType::None;
    /// 0: the derived `_debugText` (or none); 1 to 3: the lexer's text for comment mode 0 to 2.
    uint8_t _debugInfoKind : 2 = 0;
    mutable bool _line_cached : 1 = false;
    mutable bool _file_cached : 1 = false;
    mutable bool _srcIndexStart_cached : 1 = false;
    mutable bool _srcIndexEnd_cached : 1 = false;
    mutable bool _firstLeaf_cached : 1 = false;
    mutable bool _lastLeaf_cached : 1 = false;
    mutable bool _fullName_cached : 1 = false;

protected:
    SymbolType _type = SymbolType::NonTerminal;
};

/*+E:REM+*/

#ifdef VarnexGramForge
// clang-format off
// The position of a symbol name among the grammar's sorted names (their bytes compared as
// signed values, as the generator sorts them), -1 for any other text. Found once for each name
// a program writes, so that the selection chains compare small integers only.
consteval int32_t /*+S:TO:LANG_IDENT+*/nameIndex/*+E:TO:LANG_IDENT+*/(std::string_view name) {
    const auto& names = /*+P:LANG_CLASSNAME+*/::staticUniqueSymbolNameArray;
    auto less = [](std::string_view a, std::string_view b) {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
                return static_cast<signed char>(a[i]) < static_cast<signed char>(b[i]);
        return a.size() < b.size();
    };
    std::size_t low = 0;
    std::size_t high = names.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (less(names[middle], name))
            low = middle + 1;
        else
            high = middle;
    }
    return low < names.size() && names[low] == name ? static_cast<int32_t>(low) : -1;
}

// A symbol name as a template argument, sized by the grammar's longest name: a longer text
// cannot name a symbol, so it is kept apart (fits is false) and selects nothing.
struct /*+S:TO:LANG_IDENT+*/TokenName/*+E:TO:LANG_IDENT+*/ {
    static constexpr std::size_t capacity = /*+P:TOKEN_NAME_CAPACITY+*/;
    char text[capacity] = {};
    std::size_t length = 0;
    bool isNull = true;
    bool fits = true;
    /// The name's place among the sorted names; -1 for a null name or one no symbol bears.
    int32_t index = -1;

    constexpr /*+S:TO:LANG_IDENT+*/TokenName/*+E:TO:LANG_IDENT+*/() = default;
    consteval /*+S:TO:LANG_IDENT+*/TokenName/*+E:TO:LANG_IDENT+*/(std::nullptr_t) {}
    template <std::size_t N>
    consteval /*+S:TO:LANG_IDENT+*/TokenName/*+E:TO:LANG_IDENT+*/(const char (&name)[N])
        : length(N - 1 <= capacity ? N - 1 : capacity), isNull(false), fits(N - 1 <= capacity),
          index(fits ? /*+S:TO:LANG_IDENT+*/nameIndex/*+E:TO:LANG_IDENT+*/(std::string_view(name, N - 1)) : -1) {
        for (std::size_t i = 0; i < length; ++i)
            text[i] = name[i];
    }
    constexpr std::string_view view() const { return {text, length}; }
    friend constexpr bool operator==(const /*+S:TO:LANG_IDENT+*/TokenName/*+E:TO:LANG_IDENT+*/&,
                                     const /*+S:TO:LANG_IDENT+*/TokenName/*+E:TO:LANG_IDENT+*/&) = default;
};

// One argument of the token selector: a symbol name, a symbol type or a rule index, so that
// one alias template serves the three ways of naming a token class.
struct /*+S:TO:LANG_IDENT+*/TokenArg/*+E:TO:LANG_IDENT+*/ {
    enum class Kind : int32_t { None, Name, Type, RuleId };
    Kind kind = Kind::None;
    /*+S:TO:LANG_IDENT+*/TokenName/*+E:TO:LANG_IDENT+*/ name{};
    SymbolType type = SymbolType::NonTerminal;
    int32_t ruleId = -1;

    constexpr /*+S:TO:LANG_IDENT+*/TokenArg/*+E:TO:LANG_IDENT+*/() = default;
    template <std::size_t N>
    consteval /*+S:TO:LANG_IDENT+*/TokenArg/*+E:TO:LANG_IDENT+*/(const char (&text)[N]) : kind(Kind::Name), name(text) {}
    consteval /*+S:TO:LANG_IDENT+*/TokenArg/*+E:TO:LANG_IDENT+*/(SymbolType value) : kind(Kind::Type), type(value) {}
    consteval /*+S:TO:LANG_IDENT+*/TokenArg/*+E:TO:LANG_IDENT+*/(int32_t value) : kind(Kind::RuleId), ruleId(value) {}
};

// Always false, but only once instantiated: the failing end of every selection chain.
template <auto...> inline constexpr bool invalidSelection = false;

// The type a chain selected; a failed chain gives void after its own message, not a second one.
template <typename Tag> struct SelectedTag {
    using type = typename Tag::type;
};
template <> struct SelectedTag<void> {
    using type = void;
};
template <typename Tag> using SelectedType = typename SelectedTag<Tag>::type;

// The k-th of the given classes, void past the end, so that every check of a rule's body can
// be written out whatever the number of classes given.
template <std::size_t k, typename... Types> struct SubTokenAtOf {
    using type = void;
};
template <typename First, typename... Rest> struct SubTokenAtOf<0, First, Rest...> {
    using type = First;
};
template <std::size_t k, typename First, typename... Rest>
struct SubTokenAtOf<k, First, Rest...> : SubTokenAtOf<k - 1, Rest...> {};
template <std::size_t k, typename... Types>
using SubTokenAt = typename SubTokenAtOf<k, Types...>::type;

template <SymbolType staticSymbolType, /*+S:TO:LANG_IDENT+*/TokenName/*+E:TO:LANG_IDENT+*/ staticName, int32_t staticRuleId = -1>
class _/*+P:TOKEN_CLASSNAME+*/;
class Base_/*+P:TOKEN_CLASSNAME+*/;

template </*+S:TO:LANG_IDENT+*/TokenName/*+E:TO:LANG_IDENT+*/ staticName>
consteval auto selectTokenByName() {
/*+P:TOKEN_TEMPLATE_1P+*/
}

template <SymbolType staticSymbolType, /*+S:TO:LANG_IDENT+*/TokenName/*+E:TO:LANG_IDENT+*/ staticName>
consteval auto selectTokenByTypeAndName() {
/*+P:TOKEN_TEMPLATE_2P+*/
}

template </*+S:TO:LANG_IDENT+*/TokenName/*+E:TO:LANG_IDENT+*/ staticName, int32_t staticRuleId>
consteval auto selectTokenByRule() {
/*+P:TOKEN_TEMPLATE_RULE+*/
}

template </*+S:TO:LANG_IDENT+*/TokenArg/*+E:TO:LANG_IDENT+*/ first, /*+S:TO:LANG_IDENT+*/TokenArg/*+E:TO:LANG_IDENT+*/ second>
consteval auto selectToken() {
    using Kind = /*+S:TO:LANG_IDENT+*/TokenArg/*+E:TO:LANG_IDENT+*/::Kind;
    if constexpr (first.kind == Kind::Name && second.kind == Kind::None)
        return selectTokenByName<first.name>();
    else if constexpr (first.kind == Kind::Type && second.kind == Kind::Name)
        return selectTokenByTypeAndName<first.type, second.name>();
    else if constexpr (first.kind == Kind::Name && second.kind == Kind::RuleId)
        return selectTokenByRule<first.name, second.ruleId>();
    else
        static_assert(invalidSelection<first, second>,
                      "/*+P:TOKEN_CLASSNAME+*/ takes a symbol name, a SymbolType and a name, "
                      "or a nonterminal name and a rule index");
}

/// The token class of a symbol by its name (<"+">), by its type and name
/// (<SymbolType::Terminal, "+">), or of a rule by its head's name and index (<"<Add Exp>", 0>).
template </*+S:TO:LANG_IDENT+*/TokenArg/*+E:TO:LANG_IDENT+*/ first,
          /*+S:TO:LANG_IDENT+*/TokenArg/*+E:TO:LANG_IDENT+*/ second = /*+S:TO:LANG_IDENT+*/TokenArg/*+E:TO:LANG_IDENT+*/{}>
using /*+P:TOKEN_CLASSNAME+*/ = SelectedType<decltype(selectToken<first, second>())>;

template <int32_t ruleId, int32_t index>
consteval auto selectSubTokenType() {
/*+P:SUBTOKENTYPE_TEMPLATE+*/
}

/// The class of body symbol `index` of rule `ruleId`.
template <int32_t ruleId, int32_t index>
using /*+P:SUBTOKENTYPE_NAME+*/ = SelectedType<decltype(selectSubTokenType<ruleId, index>())>;

/// Whether T is the class of the symbol (type, name) or derived from it, the name given by its
/// place among the sorted names. Read from T's own constants, so that no class of another
/// symbol is made for the question. -1 stands for the null name, whose one class matches an
/// empty body and is never made.
template <typename T, SymbolType staticSymbolType, int32_t staticNameIndex>
inline constexpr bool /*+P:IS_CORRECT_TOKEN_FUNCNAME+*/ = [] {
    if constexpr (staticNameIndex < 0)
        return std::is_base_of_v<_/*+P:TOKEN_CLASSNAME+*/<staticSymbolType, nullptr>, T>;
    else if constexpr (std::is_class_v<T> && requires { T::classSymbolType; T::classNameIndex; }) {
        if constexpr (std::is_base_of_v<Base_/*+P:TOKEN_CLASSNAME+*/, T>)
            return T::classSymbolType == staticSymbolType && T::classNameIndex == staticNameIndex;
        else
            return false;
    } else
        return false;
}();

template </*+S:TO:LANG_IDENT+*/TokenName/*+E:TO:LANG_IDENT+*/ staticName, typename... subTokenTypes>
consteval int32_t selectRuleId() {
/*+P:RULE_ID_OF+*/
    return -1; // only after the chain's own failure: spares a second error
}

/// The index of the rule with this head whose body the given classes match.
template </*+S:TO:LANG_IDENT+*/TokenName/*+E:TO:LANG_IDENT+*/ staticName, typename... subTokenTypes>
inline constexpr int32_t /*+P:RULE_ID_OF_FUNCNAME+*/ = selectRuleId<staticName, subTokenTypes...>();

template <SymbolType staticSymbolType, /*+S:TO:LANG_IDENT+*/TokenName/*+E:TO:LANG_IDENT+*/ staticName>
consteval int32_t selectStaticId() {
    if constexpr (staticSymbolType == SymbolType::NonTerminal) {
/*+P:SET_STATICID_NONTERM+*/
    } else {
/*+P:SET_STATICID_TERM+*/
    }
    return -1; // only after the chain's own failure: spares a second error
}

class Base_/*+P:TOKEN_CLASSNAME+*/ : public Token {
public:
    static constexpr std::string_view StringOf = "/*+P:TOKEN_CLASSNAME+*/";

    // The arguments go on by reference, so that each is copied once, by Token, as in the
    // engine's lexer and parser.
    Base_/*+P:TOKEN_CLASSNAME+*/(const SharedSymbol& symbol, const std::shared_ptr<Language>& lang,
                    const std::string& content, const SharedText& file, int32_t line,
                    int32_t srcIndexStart, int32_t srcIndexEnd, CommentType commentMode,
                    std::string_view debugInfo)
        : Token(symbol, lang, content, file, line, srcIndexStart, srcIndexEnd, commentMode,
                debugInfo) {}
    Base_/*+P:TOKEN_CLASSNAME+*/(const SharedSymbol& symbol, SubTokenList&& subs,
                    const std::shared_ptr<Language>& lang, int32_t ruleId)
        : Token(symbol, std::move(subs), lang, ruleId) {}

protected:
    /// The symbol of the generated language with this id, for the tokens of its class. Made
    /// once for all classes, so that each class adds no code of its own to fetch it. Never
    /// destroyed: a token kept by a static object made before it is read after it.
    static const SharedSymbol& staticSymbol(int32_t id) {
        static const std::vector<SharedSymbol>& symbols =
            *new const std::vector<SharedSymbol>(makeStaticSymbols());
        return symbols[static_cast<std::size_t>(id)];
    }

private:
    // A copy of the language's table (its getter copies it anyway), never destroyed, so the
    // tokens refer to its rows without counting references.
    static std::vector<SharedSymbol> makeStaticSymbols() {
        static const std::vector<Symbol>& table =
            *new const std::vector<Symbol>(/*+P:LANG_INSTNAME+*/->symbolTable());
        std::vector<SharedSymbol> symbols;
        symbols.reserve(table.size());
        for (const Symbol& symbol : table)
            symbols.emplace_back(SharedSymbol(), &symbol);
        return symbols;
    }
};

/*+P:TOKEN_INHERIT+*/ {
    using Base = std::conditional_t<staticRuleId == -1, Base_/*+P:TOKEN_CLASSNAME+*/,
                                    _/*+P:TOKEN_CLASSNAME+*/<staticSymbolType, staticName>>;

public:
    static constexpr std::string_view StringOf = staticName.view();
    static constexpr int32_t staticId = selectStaticId<staticSymbolType, staticName>();
    // What the rule selector compares a given class with: its symbol's type and name.
    static constexpr SymbolType classSymbolType = staticSymbolType;
    static constexpr int32_t classNameIndex = staticName.index;

    /*+P:TOKEN_CTOR_TERMFIRST+*/    _/*+P:TOKEN_CLASSNAME+*/(const std::shared_ptr<Language>& lang, const std::string& content,
                const Token::SharedText& file, int32_t line, int32_t srcIndexStart,
                int32_t srcIndexEnd, CommentType commentMode, std::string_view debugInfo)
        requires(staticRuleId == -1)
        : Base(Base_/*+P:TOKEN_CLASSNAME+*/::staticSymbol(staticId), lang, content, file, line, srcIndexStart, srcIndexEnd,
               commentMode, debugInfo) {}
    /*+P:BLOCK_ELSE+*/
    _/*+P:TOKEN_CLASSNAME+*/(SubTokenList subs, const std::shared_ptr<Language>& lang,
                int32_t ruleId)
        requires(staticRuleId == -1)
        : Base(Base_/*+P:TOKEN_CLASSNAME+*/::staticSymbol(staticId), std::move(subs), lang, ruleId) {}/*+P:TOKEN_CTOR_END+*/

    // A rule class: a token of its symbol class made by this rule.
    _/*+P:TOKEN_CLASSNAME+*/(SubTokenList subs, const std::shared_ptr<Language>& lang)
        requires(staticRuleId != -1)
        : Base(std::move(subs), lang, staticRuleId) {}

    /// Child n as the class of body symbol n; null when the child is of another class. The
    /// class is named in the body, not in the declared type, so that a symbol class is refused
    /// by the constraint before the body-symbol chain is ever consulted.
    template <int32_t n>
        requires(staticRuleId != -1)
    auto sub() const {
        using Child = /*+P:SUBTOKENTYPE_NAME+*/<staticRuleId, n>;
        return std::dynamic_pointer_cast<Child>(this->subX.at(n));
    }
};

/// Destroys a typed token and gives its piece back to the run's arena. One deleter for every
/// typed class, so that all share one control-block type: std::allocate_shared over a custom
/// allocator instantiates one per class, which compiles slowly for large grammars.
struct /*+S:TO:LANG_IDENT+*/TokenDeleter/*+E:TO:LANG_IDENT+*/ {
    ::varnex::TokenArena* arena;
    uint32_t bytes;     ///< of the typed class, for the arena's poisoning
    uint32_t alignment;

    void operator()(Token* token) const noexcept {
        void* piece = dynamic_cast<void*>(token); // the typed object's own address
        token->~Token();
        arena->deallocate(piece, bytes, alignment);
    }
};

/// Shares a typed token made in a piece of the run's arena; its control block goes into the
/// arena too. As a Token*, so that enable_shared_from_this is hooked up once for all classes.
template <typename Arena>
[[gnu::noinline]] std::shared_ptr<Token> /*+S:TO:LANG_IDENT+*/adoptToken/*+E:TO:LANG_IDENT+*/(const Arena& arena, Token* token, uint32_t bytes, uint32_t alignment) {
    const auto allocator = arena.template allocator<Token>();
    return std::shared_ptr<Token>(token, /*+S:TO:LANG_IDENT+*/TokenDeleter/*+E:TO:LANG_IDENT+*/{allocator.arena(), bytes, alignment}, allocator);
}

/// A token of one typed class in the run's arena, made out of line: the lexer's and the
/// parser's switches over every symbol and rule then stay small functions for the compiler.
template <typename Typed, typename Arena, typename... Args>
[[gnu::noinline]] std::shared_ptr<Token> /*+S:TO:LANG_IDENT+*/makeToken/*+E:TO:LANG_IDENT+*/(const Arena& arena, Args&&... args) {
    ::varnex::TokenArena* const pieces = arena.template allocator<Token>().arena();
    void* const piece = pieces->allocate(sizeof(Typed), alignof(Typed));
    Token* token;
    try {
        token = ::new (piece) Typed(std::forward<Args>(args)...);
    } catch (...) {
        pieces->deallocate(piece, sizeof(Typed), alignof(Typed));
        throw;
    }
    return /*+S:TO:LANG_IDENT+*/adoptToken/*+E:TO:LANG_IDENT+*/(arena, token, sizeof(Typed), alignof(Typed));
}
// clang-format on
#endif

// clang-format off
} // namespace /*+S:PACKAGE+*/varnex/*+E:PACKAGE+*/
// clang-format on

#ifdef VarnexGramForge
#undef VarnexGramForge
#endif
#endif
