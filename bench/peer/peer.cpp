/*
 * Drives the generated flex scanner and bison parser over a text in memory. Both entry points set
 * up a Builder and a Scanner; parse lets bison pull the tokens and takes the tree from the
 * Builder, while lex pulls them itself.
 */
#include "peer/peer.h"

#include "calc.lex.h"
#include "calc.tab.h"

#include <climits>
#include <stdexcept>

namespace bench::peer {

namespace {

/// One reentrant scanner over one text; freed on every path.
class Scanner {
public:
    Scanner(std::string_view text, Builder& build) {
        if (text.size() > INT_MAX)
            throw std::runtime_error("peer: text too long for flex");
        if (calc_lex_init_extra(&build, &_scanner) != 0)
            throw std::runtime_error("peer: cannot create the scanner");
        _buffer = calc__scan_bytes(text.data(), static_cast<int>(text.size()), _scanner);
    }
    ~Scanner() {
        // The buffer goes first, because deleting it still needs the live scanner.
        calc__delete_buffer(_buffer, _scanner);
        calc_lex_destroy(_scanner);
    }
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;
    yyscan_t get() const { return _scanner; }

private:
    yyscan_t _scanner = nullptr;
    YY_BUFFER_STATE _buffer = nullptr;
};

} // namespace

Tree parse(std::string_view text) {
    // Declared before the scanner, which keeps a pointer to it and so must be destroyed first.
    Builder build;
    {
        Scanner scanner(text, build);
        if (calc_parse(scanner.get(), build) != 0)
            throw std::runtime_error("peer: " + build.error);
    }
    return Tree{std::move(build.root), build.nodeCount};
}

Tokens lex(std::string_view text) {
    Builder build;
    Scanner scanner(text, build);
    Tokens tokens;
    for (;;) {
        Node* node = nullptr;
        const int kind = calc_lex(&node, scanner.get());
        // Kind 0 is the end of the input.
        if (kind == 0)
            break;
        if (kind == CALC_UNDEF)
            throw std::runtime_error("peer: no token starts with this byte");
        // The list takes ownership of the raw node here, so a later throw frees the tokens
        // gathered so far.
        tokens.nodes.emplace_back(node);
    }
    return tokens;
}

} // namespace bench::peer
