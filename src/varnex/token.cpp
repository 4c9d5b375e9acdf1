// The engine's Token, compiled once here rather than in every program that includes the
// header (a generated language among them).
#include "varnex/token.h"

#include "kellorn/treeout.h"
#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"
#include "kellorn/util/unicode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnex {

// ---- construction and destruction --------------------------------------------------------

Token::Token(SharedSymbol symbol, const std::shared_ptr<Language>& lang, std::string content,
             SharedText file, int32_t line, int32_t srcIndexStart, int32_t srcIndexEnd,
             CommentType commentMode, std::string_view debugInfo)
    : _symbol(std::move(symbol)), content(std::move(content)), _lang(lang), _file(std::move(file)),
      _line(line), _srcIndexStart(srcIndexStart), _srcIndexEnd(srcIndexEnd),
      _commentMode(commentMode) {
    // Must come before the symbol's type is read below.
    if (!_symbol)
        throw kellorn::util::IllegalArgumentException("Token without a symbol");
    // The parameter hides the method of the same name, hence the explicit this.
    this->debugInfo(debugInfo);
    type(_symbol->type);
    if (_type == SymbolType::NonTerminal)
        throw kellorn::util::IllegalArgumentException("Called wrong constructor for NonTerminal");
}

// Copies the symbol and the file name into shared objects of this token's own; the overload taking
// shared pointers lets many tokens use the same ones.
Token::Token(const Symbol& symbol, const std::shared_ptr<Language>& lang, std::string content,
             const std::string& file, int32_t line, int32_t srcIndexStart, int32_t srcIndexEnd,
             CommentType commentMode, std::string_view debugInfo)
    : Token(std::make_shared<const Symbol>(symbol), lang, std::move(content),
            std::make_shared<const std::string>(file), line, srcIndexStart, srcIndexEnd,
            commentMode, debugInfo) {}

Token::Token(SharedSymbol symbol, SubTokenList subs, const std::shared_ptr<Language>& lang,
             int32_t ruleId)
    : subX(std::move(subs)), _symbol(std::move(symbol)), _lang(lang), _ruleId(ruleId) {
    if (!_symbol)
        throw kellorn::util::IllegalArgumentException("Token without a symbol");
    type(_symbol->type);
    if (_type != SymbolType::NonTerminal)
        throw kellorn::util::IllegalArgumentException(
            "Called wrong constructor for token that isn't a NonTerminal");
}

Token::Token(const Symbol& symbol, SubTokenList subs, const std::shared_ptr<Language>& lang,
             int32_t ruleId)
    : Token(std::make_shared<const Symbol>(symbol), std::move(subs), lang, ruleId) {}

namespace {

/// The children that the outermost token destructor running on this thread still has to let
/// go; null when none runs. A plain pointer: no guard on each use and nothing to destroy when
/// the thread ends.
constinit thread_local std::vector<std::shared_ptr<Token>>* pendingReleases = nullptr;

} // namespace

Token::~Token() {
    // A token being destroyed is out of everyone's reach, so its children may be handed on;
    // a child still held elsewhere merely loses one reference. Destructors met on the way hand
    // their children to the outermost one, so a deep tree is released without one nested call
    // per level.
    if (subX.empty())
        return;
    if (pendingReleases) {
        for (std::shared_ptr<Token>& child : subX)
            pendingReleases->push_back(std::move(child));
        return;
    }
    // On the heap: the list grows as it goes.
    std::vector<std::shared_ptr<Token>> pending(std::make_move_iterator(subX.begin()),
                                                std::make_move_iterator(subX.end()));
    subX.clear();
    pendingReleases = &pending;
    while (!pending.empty()) {
        // Moved out first: dropping it may add to the list.
        std::shared_ptr<Token> token = std::move(pending.back());
        pending.pop_back();
        token.reset();
    }
    pendingReleases = nullptr;
}

std::string_view Token::commentModeDebugInfo(CommentType mode) {
    switch (mode) {
    case CommentType::None:
        return "commentMode: 0";
    case CommentType::Line:
        return "commentMode: 1";
    case CommentType::Block:
        return "commentMode: 2";
    }
    // Reached only by a value outside the enumeration; the empty view then stands for no text.
    return {};
}

void Token::debugInfo(std::string_view value) {
    // Every lexer token carries one of three texts; they are kept as a number, not a string.
    // The lexers pass the very texts commentModeDebugInfo hands out, found without comparing.
    if (_derived)
        _derived->_debugText.clear();
    // The kind is the mode plus one, which leaves 0 to mean that none of the three texts applies.
    // "commentMode: 2" is stored as 3, and the getter subtracts 1 to find it again.
    for (uint8_t mode = 0; mode < 3; ++mode) {
        const std::string_view text = commentModeDebugInfo(static_cast<CommentType>(mode));
        if ((value.data() == text.data() && value.size() == text.size()) || value == text) {
            _debugInfoKind = mode + 1;
            return;
        }
    }
    _debugInfoKind = 0;
    // Other texts go into the derived data, which is left alone for an empty text.
    if (!value.empty())
        derived()._debugText = value;
}

std::string Token::debugInfo() const {
    if (_debugInfoKind != 0)
        return std::string(commentModeDebugInfo(static_cast<CommentType>(_debugInfoKind - 1)));
    return _derived ? _derived->_debugText : std::string();
}

// ---- derived values ----------------------------------------------------------------------

int32_t Token::line() const {
    // The flag is set before the value is computed, so a call that comes back to this token
    // meanwhile returns the stored _line instead of recursing. The computed value then replaces
    // the one given at construction. The file and the offsets are cached the same way.
    if (!_line_cached) {
        _line_cached = true;
        _line = _line_gen();
    }
    return _line;
}

int32_t Token::_line_gen() const {
    if (!isNonTerminalWithChildren())
        return _line;
    const std::shared_ptr<Token> leaf = firstLeaf();
    // The walk can end at this token itself, for instance when its children are all empty
    // nonterminals; its own stored line is then the answer.
    return leaf.get() == this ? _line : leaf->line();
}

std::string Token::file() const {
    if (!_file_cached) {
        _file_cached = true;
        _file = _file_gen();
    }
    return _file ? *_file : std::string();
}

Token::SharedText Token::_file_gen() const {
    if (!isNonTerminalWithChildren())
        return _file;
    const std::shared_ptr<Token> leaf = firstLeaf();
    if (leaf.get() == this)
        return _file;
    leaf->file();
    // A run's tokens borrow its file name from their run's memory, which this token may outlive,
    // so it keeps a counted name: the one that the run its children were made in shares among
    // its nonterminals, or, outside a run, one of its own.
    if (leaf->_file && leaf->_file.use_count() == 0) {
        if (TokenArena* run = subX.get_allocator().arena())
            return run->sharedCopy(*leaf->_file);
        return std::make_shared<const std::string>(*leaf->_file);
    }
    return leaf->_file;
}

int32_t Token::srcIndexStart() const {
    if (!_srcIndexStart_cached) {
        _srcIndexStart_cached = true;
        _srcIndexStart = _srcIndexStart_gen();
    }
    return _srcIndexStart;
}

int32_t Token::_srcIndexStart_gen() const {
    if (!isNonTerminalWithChildren())
        return _srcIndexStart;
    const std::shared_ptr<Token> leaf = firstLeaf();
    return leaf.get() == this ? _srcIndexStart : leaf->srcIndexStart();
}

int32_t Token::srcIndexEnd() const {
    if (!_srcIndexEnd_cached) {
        _srcIndexEnd_cached = true;
        _srcIndexEnd = _srcIndexEnd_gen();
    }
    return _srcIndexEnd;
}

int32_t Token::_srcIndexEnd_gen() const {
    if (!isNonTerminalWithChildren())
        return _srcIndexEnd;
    // The end comes from the last leaf, while start, line and file come from the first. Leaves at
    // 4 to 7 and 9 to 12 give 4 and 12, so srcLength() is 8 and includes the gap.
    const std::shared_ptr<Token> leaf = lastLeaf();
    return leaf.get() == this ? _srcIndexEnd : leaf->srcIndexEnd();
}

int32_t Token::srcLength() const {
    // Wraps instead of overflowing for offsets no lexer makes.
    return static_cast<int32_t>(static_cast<uint32_t>(srcIndexEnd()) -
                                static_cast<uint32_t>(srcIndexStart()));
}

std::shared_ptr<Token> Token::firstLeaf() const {
    return _leaf_gen(true);
}

std::shared_ptr<Token> Token::lastLeaf() const {
    return _leaf_gen(false);
}

// Finds the next step down towards the first or last leaf, passing over null children and
// childless nonterminals; null means that the walk ends here. It looks one level deep and the walk
// never backs up: if the first child is a nonterminal holding just an empty nonterminal, that
// first child becomes the leaf, even with a terminal beside it.
const Token* Token::leafChild(bool first) const {
    if (!isNonTerminalWithChildren())
        return nullptr;
    const size_t count = subX.size();
    for (size_t i = 0; i < count; ++i) {
        const Token* candidate = subX[first ? i : count - 1 - i].get();
        if (candidate && !(candidate->_type == SymbolType::NonTerminal && candidate->subX.empty()))
            return candidate;
    }
    return nullptr;
}

std::shared_ptr<Token> Token::_leaf_gen(bool first) const {
    // Walks down and gives every token on the way the same leaf, so that asking each token of
    // a deep tree costs linear time in all. A token on the way counts as its own leaf until
    // the walk ends, which also ends a walk round a cycle that a caller put into subX.
    std::vector<const Token*> path;
    const Token* node = this;
    // Stops at a token whose leaf is already known, so parts of the tree walked earlier are not
    // walked again.
    while (!node->leafCached(first)) {
        const Token* next = node->leafChild(first);
        if (next == nullptr)
            break;
        node->setLeafCached(first);
        path.push_back(node);
        node = next;
    }
    // A token marked as cached with nothing stored is its own leaf. The shared_from_this() call
    // requires that token to be owned by a shared_ptr.
    std::shared_ptr<Token> leaf = node->storedLeaf(first);
    if (!leaf)
        leaf = std::const_pointer_cast<Token>(node->shared_from_this());
    setLeafCached(first);
    // The leaf itself can be on the path when there is a cycle. With A and B as each other's
    // child, a walk from A marks both and returns to A, which has nothing stored yet: A becomes
    // the leaf, B stores A, and A is skipped because its empty entry already means itself.
    for (const Token* onTheWay : path)
        if (onTheWay != leaf.get())
            onTheWay->leafCache(first) = leaf;
    return leaf;
}

std::string Token::fullName() const {
    if (!_fullName_cached) {
        _fullName_cached = true;
        // The name lives in the derived data, so a set flag implies that _derived exists; the
        // return below relies on that.
        derived()._fullName = _fullName_gen();
    }
    return _derived->_fullName;
}

std::string Token::_fullName_gen() const {
    return kellorn::util::sformat("{}.{}", typeName(), name());
}

// ---- matching ------------------------------------------------------------------------------

std::shared_ptr<Language> Token::requireLang() const {
    // Handing back a shared pointer keeps the language alive while the caller works with it.
    std::shared_ptr<Language> language = lang();
    if (!language)
        throw kellorn::util::Exception(
            kellorn::util::sformat("The language of token '{}' no longer exists", name()));
    return language;
}

bool Token::matches(const std::string& symbolName,
                    const std::vector<std::string>& subSymbolNames) const {
    const std::shared_ptr<Language> language = requireLang();
    // Asked for every node of a tree: the language's look-up is read as it is held.
    const std::span<const Symbol> named = language->storedSymbols(symbolName);
    if (named.size() > 1)
        throw kellorn::util::Exception(kellorn::util::sformat(
            "Symbol '{}' is ambiguous, it could be any of the following types: {}\nVarnex does "
            "not yet support disambiguation of symbol names at runtime.",
            symbolName, language->symbolTypesStrByName(symbolName)));
    if (named.empty())
        throw kellorn::util::Exception(
            kellorn::util::sformat("'{}' is not a valid symbol name", symbolName));
    const bool nameIsNonTerminal = named.front().type == SymbolType::NonTerminal;
    const bool tokenIsNonTerminal = _type == SymbolType::NonTerminal;
    if (tokenIsNonTerminal && nameIsNonTerminal)
        return ruleId() == language->ruleIdOf(symbolName, subSymbolNames);
    if (!tokenIsNonTerminal && !nameIsNonTerminal)
        return subSymbolNames.empty() && symbolName == _symbol->name;
    return false;
}

// ---- text forms ----------------------------------------------------------------------------

std::string Token::toString(TokenToStringMode mode) const {
    switch (mode) {
    case TokenToStringMode::Compact:
        return toStringCompact();
    case TokenToStringMode::CompactWithSpaces:
        return toStringCompactWithSpaces();
    case TokenToStringMode::Smart:
        return toStringSmart();
    case TokenToStringMode::Full:
        return toStringFull();
    }
    // Every case above returns, so only a value outside the four modes gets here.
    throw InternalException(
        kellorn::util::sformat("Unknown TokenToStringMode: #{}", static_cast<int32_t>(mode)));
}

std::string Token::toStringCompact() const {
    return render(TokenToStringMode::Compact);
}
std::string Token::toStringCompactWithSpaces() const {
    return render(TokenToStringMode::CompactWithSpaces);
}
std::string Token::toStringSmart() const {
    return render(TokenToStringMode::Smart);
}
std::string Token::toStringFull() const {
    return render(TokenToStringMode::Full);
}

// The index is not checked, so callers must keep it below subX.size(). A null child raises an
// exception here, although the leaf search passes over it.
const Token& Token::child(size_t index) const {
    const Token* found = subX[index].get();
    if (found == nullptr)
        throw InternalException(
            kellorn::util::sformat("Child #{} of token '{}' is null", index, name()));
    return *found;
}

namespace detail {

/// Letters, digits and "_"; a byte above ASCII is judged as the code point of its value.
bool isWordByte(char c) {
    // Plain char may be signed, and a byte such as 0xC3 would then be negative and pass the ASCII
    // test below. As unsigned it is judged as U+00C3, a letter.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80)
        return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
               (byte >= '0' && byte <= '9') || byte == '_';
    return kellorn::util::unicode::isLetter(byte) || kellorn::util::unicode::isDecimalDigit(byte);
}

} // namespace detail

void Token::appendOwnText(std::string& text, TokenToStringMode mode) const {
    // Full mode takes the content whatever the type, so whitespace and comments dropped by the
    // other modes stay in.
    if (mode == TokenToStringMode::Full) {
        text += content;
        return;
    }
    switch (_type) {
    case SymbolType::Terminal:
        break;
    case SymbolType::NonTerminal: // a nonterminal's text is its children's
    case SymbolType::Whitespace:
    case SymbolType::Eof:
    case SymbolType::CommentStart:
    case SymbolType::CommentEnd:
    case SymbolType::CommentLine:
    case SymbolType::Error:
        return;
    default:
        throw InternalException(
            kellorn::util::sformat("Unknown SymbolType: #{}", static_cast<int32_t>(_type)));
    }
    // An empty terminal adds nothing, not even a space, and front() below needs a byte to read. In
    // Smart mode "int" followed by "x" gives "int x", while "x" followed by "+" gives "x+".
    if (content.empty())
        return;
    // Between two pieces of one nonterminal's children the Smart rule looks only at the bytes
    // where they meet, so the rule applied piece by piece over the whole tree gives the same.
    if (mode == TokenToStringMode::Smart && !text.empty() && detail::isWordByte(text.back()) &&
        detail::isWordByte(content.front()))
        text += ' ';
    text += content;
}

std::string Token::render(TokenToStringMode mode) const {
    std::string text;
    struct Frame {
        const Token* token;
        size_t next; ///< the child to render next
    };
    // An explicit stack stands in for recursion, so the depth of the tree does not use up the call
    // stack.
    std::vector<Frame> pending;
    auto start = [&](const Token& token) {
        if (token._type == SymbolType::NonTerminal)
            pending.push_back({&token, 0});
        else
            token.appendOwnText(text, mode);
    };
    start(*this);
    while (!pending.empty()) {
        // Refers to the token, not to the frame: start() may push onto pending and move its
        // frames, but the token stays where it is.
        const Token& parent = *pending.back().token;
        const size_t index = pending.back().next++;
        if (index == parent.subX.size()) {
            pending.pop_back();
            continue;
        }
        // The space goes in before the child is rendered, whether or not that child yields text:
        // "a", an empty nonterminal and "b" give two spaces between the letters.
        if (mode == TokenToStringMode::CompactWithSpaces && index > 0)
            text += ' ';
        start(parent.child(index));
    }
    return text;
}

// ---- tree nodes ----------------------------------------------------------------------------

std::shared_ptr<kellorn::TreeNode> Token::makeTreeNode(uint64_t number) const {
    auto node =
        std::make_shared<kellorn::TreeNode>(kellorn::util::sformat("{}: {}", number, name()));
    const int32_t start = srcIndexStart();
    node->addAttribute("srcIndexStart", start);
    // Widened before subtracting, so extreme offsets give the true difference here, where
    // srcLength() would wrap.
    node->addAttribute("srcLength", int64_t{srcIndexEnd()} - start);
    // Lines are stored from 0 and shown from 1.
    node->addAttribute("line", int64_t{line()} + 1);
    node->addAttribute("type", typeName());
    node->addAttribute("symbol", name());
    if (const std::string debug = debugInfo(); !debug.empty())
        node->addAttribute("debugInfo", debug);
    return node;
}

// The given number labels the root; below it, tokens are numbered by their position within their
// parent.
std::shared_ptr<kellorn::TreeNode> Token::toTreeNode(uint32_t number) const {
    std::shared_ptr<kellorn::TreeNode> root = makeTreeNode(number);
    std::vector<std::pair<const Token*, kellorn::TreeNode*>> pending{{this, root.get()}};
    while (!pending.empty()) {
        // Copies the pair, because pop_back() would leave a reference dangling.
        const auto [token, node] = pending.back();
        pending.pop_back();
        if (token->_type != SymbolType::NonTerminal)
            continue;
        for (size_t i = 0; i < token->subX.size(); ++i) {
            const Token& sub = token->child(i);
            std::shared_ptr<kellorn::TreeNode> subNode = sub.makeTreeNode(i);
            // Added before its raw pointer is pushed, because subNode goes out of scope and the
            // tree must keep the node alive. The stack visits later siblings first, but this loop
            // adds contents in child order.
            node->addContent(subNode);
            pending.emplace_back(&sub, subNode.get());
        }
    }
    return root;
}

std::shared_ptr<kellorn::TreeNode> Token::toPsuedoTreeNode() const {
    // Built bottom-up: each node's Full text is made once, from its children's.
    struct Frame {
        const Token* token;
        size_t next;
        std::string text;
        kellorn::TreeNodeList nodes;
    };
    auto finish = [](const Token& token, std::string text, kellorn::TreeNodeList nodes) {
        // The node is built from text before text is moved into the result, where the parent picks
        // it up to extend its own.
        auto node = std::make_shared<kellorn::TreeNode>(text, std::move(nodes));
        node->addAttribute("symbol", token.fullName());
        return std::make_pair(std::move(text), std::move(node));
    };
    std::vector<Frame> pending;
    std::pair<std::string, std::shared_ptr<kellorn::TreeNode>> done;
    // Returns true when the token is finished at once and its result is in done; a nonterminal
    // gets a frame instead and finishes after its children.
    auto start = [&](const Token& token) {
        if (token._type == SymbolType::NonTerminal) {
            pending.push_back({&token, 0, {}, {}});
            return false;
        }
        done = finish(token, token.content, {});
        return true;
    };
    bool haveDone = start(*this);
    // While haveDone is set, done holds a finished child that the top frame has yet to take in.
    // For children "a" and "b", successive rounds start a, append "a" and start b, then append
    // "b", find no child left and finish the parent with the text "ab".
    while (!pending.empty()) {
        Frame& frame = pending.back();
        if (haveDone) {
            frame.text += done.first;
            frame.nodes.push_back(std::move(done.second));
            haveDone = false;
        }
        if (frame.next == frame.token->subX.size()) {
            // The text and nodes are moved out before pop_back() destroys the frame. The finished
            // result goes to the new top frame, or is the root's when none remains.
            done = finish(*frame.token, std::move(frame.text), std::move(frame.nodes));
            haveDone = true;
            pending.pop_back();
            continue;
        }
        // The frame reference must not be used after this call, since start() may push and
        // reallocate pending.
        haveDone = start(frame.token->child(frame.next++));
    }
    // A root that is not a nonterminal was finished by the first start(), so the loop never ran
    // and done already holds its node.
    return done.second;
}

} // namespace varnex
