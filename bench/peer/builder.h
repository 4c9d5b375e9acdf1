// What the flex actions and the bison actions share while one text is parsed.
#pragma once

#include "peer/tree.h"

#include <initializer_list>
#include <string>

namespace bench::peer {

struct Builder {
    size_t nodeCount = 0;
    std::unique_ptr<Node> root;
    std::string error;

    Node* token(Symbol symbol, const char* text, size_t length) {
        ++nodeCount;
        return new Node(symbol, std::string(text, length));
    }
    /// Takes over the children, which the parser's stack held until now.
    Node* reduce(Symbol head, int rule, std::initializer_list<Node*> body) {
        std::vector<std::unique_ptr<Node>> children;
        children.reserve(body.size());
        for (Node* child : body)
            children.emplace_back(child);
        ++nodeCount;
        return new Node(head, rule, std::move(children));
    }
};

} // namespace bench::peer
