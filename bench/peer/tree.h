// The peer's parse tree: one heap node per token and per reduction, the engine's shape.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace bench::peer {

/// Symbol indexes as the calculator grammar's table numbers them, so that a peer tree can be
/// compared with the engine's node for node.
enum class Symbol : int {
    Minus = 3,
    LParen = 4,
    RParen = 5,
    Times = 6,
    Divide = 7,
    Plus = 8,
    Number = 9,
    AddExp = 10,
    MultExp = 11,
    NegateExp = 12,
    Value = 13,
};

/// A token (rule -1, its text) or a reduction (its rule index and children in body order).
struct Node {
    Symbol symbol;
    int rule = -1;
    std::string text;
    std::vector<std::unique_ptr<Node>> children;

    Node(Symbol symbol, std::string text) : symbol(symbol), text(std::move(text)) {}
    Node(Symbol symbol, int rule, std::vector<std::unique_ptr<Node>> children)
        : symbol(symbol), rule(rule), children(std::move(children)) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    /// Frees the subtree without recursion: left-recursive rules make a long sum as deep as it
    /// is long.
    ~Node();
};

/// A parsed text: the root and the number of nodes (tokens and reductions).
struct Tree {
    std::unique_ptr<Node> root;
    size_t nodeCount = 0;
};

} // namespace bench::peer
