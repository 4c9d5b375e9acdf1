#include "peer/tree.h"

namespace bench::peer {

Node::~Node() {
    if (children.empty())
        return;
    // Each node taken off the list has lost its children to the list before it is freed, so
    // no destructor below this one has work to hand on.
    std::vector<std::unique_ptr<Node>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<Node> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children)
            pending.push_back(std::move(child));
        node->children.clear();
    }
}

} // namespace bench::peer
