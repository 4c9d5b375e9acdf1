/*
 * Builds trees of named nodes, data and comments and renders them as XML or JSON text.
 * TreeNode::format runs toString from depth 0 and hands the result to the formatter's finalize;
 * each level down adds one to the depth, from which the formatters work out their indents. A
 * formatter with a layout has its text written front to back into one string, while any other has
 * each node built from its children's finished texts. Both routes keep the path of open nodes in a
 * vector, so nested plain TreeNodes use no call depth. In the XML and JSON formatters processNode
 * and nodeLayout draw on the same pieces, which keeps the two routes' texts alike.
 */
#include "kellorn/treeout.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"
#include "kellorn/util/functional.h"
#include "kellorn/util/overrides.h"

#include <typeinfo>

namespace kellorn {

using util::sformat;

namespace {

/// Joins texts with nothing in between; the accumulated text is moved, so the fold stays
/// linear in the total length.
std::string concatenated(const std::vector<std::string>& list) {
    return util::reduce(list, [](std::string joined, const std::string& next) {
        joined += next;
        return joined;
    });
}

} // namespace

// ---- attributes ----

TreeAttributes::TreeAttributes(std::initializer_list<value_type> entries) {
    // Going through `set` means that a name repeated in the list keeps its first position and
    // takes its last value.
    for (const auto& [name, value] : entries)
        set(name, value);
}

// Names stay unique and keep the order in which they were first set: after a=1, b=2, a=3 the
// entries are a=3, b=2.
void TreeAttributes::set(std::string name, std::string value) {
    for (auto& entry : _entries)
        if (entry.first == name) {
            entry.second = std::move(value);
            return;
        }
    _entries.emplace_back(std::move(name), std::move(value));
}

// Returns a pointer to the stored value itself, not to a copy. Null means that the name is absent,
// which sets it apart from an attribute whose value is empty.
const std::string* TreeAttributes::find(std::string_view name) const {
    for (const auto& entry : _entries)
        if (entry.first == name)
            return &entry.second;
    return nullptr;
}

// ---- nodes ----

TreeNode::TreeNode(std::string name, TreeAttributes attributes)
    : name(std::move(name)), attributes(std::move(attributes)) {}

TreeNode::TreeNode(std::string name, std::shared_ptr<TreeNodeBase> child, TreeAttributes attributes)
    : name(std::move(name)), attributes(std::move(attributes)) {
    // A null child is left out here, whereas the list constructor and addContent check for null
    // and do not accept it.
    if (child)
        subNodes.push_back(std::move(child));
}

TreeNode::TreeNode(std::string name, TreeNodeList subNodes, TreeAttributes attributes)
    : name(std::move(name)), attributes(std::move(attributes)), subNodes(std::move(subNodes)) {
    // The member is reached through `this` because the parameter of the same name has already been
    // moved from.
    for (const auto& node : this->subNodes)
        util::enforce(node != nullptr, "TreeNode: a child node is null");
}

TreeNode::~TreeNode() {
    // Releasing a deep chain of children one inside the other would recurse once per level;
    // children that only we hold give up their own children to this loop first.
    TreeNodeList pending = std::move(subNodes);
    while (!pending.empty()) {
        // The node is taken out of `pending` before its children are pushed, since a push may
        // reallocate the vector. It dies at the end of this turn, when its children are already in
        // the list: for a chain a > b > c, destroying a releases b and then c from this one loop.
        std::shared_ptr<TreeNodeBase> node = std::move(pending.back());
        pending.pop_back();
        // A count above one means that someone else still holds the node, so its children must
        // stay with it. A count of zero is a null pointer: a node whose children were moved out
        // keeps the emptied slots, and its own destructor passes over them here.
        if (node.use_count() == 1)
            if (auto* inner = dynamic_cast<TreeNode*>(node.get()))
                for (auto& grandchild : inner->subNodes)
                    pending.push_back(std::move(grandchild));
    }
}

TreeNode& TreeNode::addAttributes(const TreeAttributes& entries) {
    for (const auto& [entryName, value] : entries)
        attributes.set(entryName, value);
    return *this;
}

TreeNode& TreeNode::addContent(std::shared_ptr<TreeNodeBase> node) {
    util::enforce(node != nullptr, "TreeNode.addContent: the node is null");
    subNodes.push_back(std::move(node));
    return *this;
}

TreeNode& TreeNode::addContent(const TreeNodeList& nodes) {
    // The whole list is checked before anything is inserted, so a null further along cannot leave
    // the first part of the list already added.
    for (const auto& node : nodes)
        util::enforce(node != nullptr, "TreeNode.addContent: a node is null");
    subNodes.insert(subNodes.end(), nodes.begin(), nodes.end());
    return *this;
}

namespace {

std::string attributesText(const TreeNode& node, const TreeFormatter& formatter, int32_t depth) {
    const std::vector<std::string> texts =
        util::mapAAtoA(node.attributes, [&](const std::string& value, const std::string& key) {
            // mapAAtoA hands over the value first and the key second, while processAttribute takes
            // the name first; swapping them here would still compile if the types were the same.
            return formatter.processAttribute(key, value, depth);
        });
    return formatter.reduceAttributes(texts, depth);
}

const TreeNodeBase& childAt(const TreeNode& node, size_t index) {
    const TreeNodeBase* child = node.subNodes[index].get();
    // `subNodes` can be changed from outside the class, so the checks made when a child was added
    // do not rule out a null at rendering time.
    util::enforce(child != nullptr, "TreeNode: a child node is null");
    return *child;
}

/// The child as a node whose rendering the loops below do in place; nullptr for any other
/// child, which renders through its own toString (a derived class may have its own).
const TreeNode* plainNode(const TreeNodeBase& child) {
    return typeid(child) == typeid(TreeNode) ? static_cast<const TreeNode*>(&child) : nullptr;
}

/// Any formatter: every node renders from its children's finished texts. One frame per node
/// on the path to the node being rendered collects those texts.
std::string renderBottomUp(const TreeNode& top, const TreeFormatter& formatter, int32_t depth) {
    // Takes the place of one recursive call. `nextChild` counts the children already started, and
    // `childTexts` receives their texts in child order.
    struct Frame {
        const TreeNode* node;
        int32_t depth;
        size_t nextChild;
        std::vector<std::string> childTexts;
    };
    std::vector<Frame> path;
    path.push_back(Frame{&top, depth, 0, {}});
    for (;;) {
        // This reference is good only until the next push, which may reallocate `path`. That is
        // why the child's depth is read beforehand and the turn ends right after a push.
        Frame& frame = path.back();
        if (frame.nextChild < frame.node->subNodes.size()) {
            // The index moves on before the child is rendered, so when the child's frame is popped
            // this frame carries on with the following child.
            const TreeNodeBase& child = childAt(*frame.node, frame.nextChild++);
            const int32_t childDepth = frame.depth + 1;
            if (auto* inner = plainNode(child))
                path.push_back(Frame{inner, childDepth, 0, {}});
            else
                frame.childTexts.push_back(child.toString(formatter, childDepth));
            continue;
        }
        // Reached when there is one finished text per child. The node's text must be complete
        // before the pop, because `frame` lives in `path`.
        std::string text = formatter.processNode(
            frame.node->name, attributesText(*frame.node, formatter, frame.depth),
            formatter.reduceNodes(frame.childTexts, frame.depth), frame.depth);
        path.pop_back();
        if (path.empty())
            return text;
        // After the pop the last frame is the parent, which takes the finished text as that of the
        // child it started last.
        path.back().childTexts.push_back(std::move(text));
    }
}

/// A formatter with a layout: the text is written front to back, each node's opening when it
/// is entered and its closing when its last child is done.
std::string writeThroughLayout(const TreeNode& top, const TreeFormatter& formatter, int32_t depth) {
    struct Frame {
        const TreeNode* node;
        int32_t depth;
        size_t nextChild;
        std::vector<std::string> leafTexts; ///< texts of the children that are no TreeNode
        std::string separator;
        std::string close;
        size_t openStart;    ///< where the node's text begins
        size_t contentStart; ///< where its content begins
        bool hasContent;     ///< what the layout was asked for
    };
    std::string text;
    std::vector<Frame> path;
    const auto enter = [&](const TreeNode& node, int32_t nodeDepth) {
        Frame frame{&node, nodeDepth, 0, {}, formatter.nodeSeparator(nodeDepth), {}, 0, 0, false};
        // The joined children are empty only when every child text is, separators included. A
        // child node is taken to write something; `leave` mends the guess where none did.
        bool contentEmpty = node.subNodes.size() <= 1 || frame.separator.empty();
        // One slot per child keeps the indexes equal to those in `subNodes`. The slot of a plain
        // TreeNode stays empty and is not read, as that child is written straight into `text`
        // later.
        frame.leafTexts.resize(node.subNodes.size());
        for (size_t i = 0; i < node.subNodes.size(); ++i) {
            const TreeNodeBase& child = childAt(node, i);
            const bool plain = plainNode(child) != nullptr;
            // Leaves are rendered before the node's opening is written, because the layout has to
            // be told first whether there is content: XML, for one, opens an empty node
            // differently.
            if (!plain)
                frame.leafTexts[i] = child.toString(formatter, nodeDepth + 1);
            if (plain || !frame.leafTexts[i].empty())
                contentEmpty = false;
        }
        frame.hasContent = !contentEmpty;
        TreeLayout layout = formatter.nodeLayout(
            node.name, attributesText(node, formatter, nodeDepth), frame.hasContent, nodeDepth);
        // Both positions are offsets rather than pointers, so they stay right while `text` grows.
        // `leave` compares against the second and cuts back to the first.
        frame.openStart = text.size();
        text += layout.open;
        frame.contentStart = text.size();
        frame.close = std::move(layout.close);
        path.push_back(std::move(frame));
    };
    const auto leave = [&](const Frame& frame) {
        // The closing fits if the node was opened as empty or if something really was written
        // after its opening. Otherwise the size still equals `contentStart`, so cutting back to
        // `openStart` removes the opening and nothing else.
        if (!frame.hasContent || text.size() > frame.contentStart) {
            text += frame.close;
            return;
        }
        // Every child wrote nothing (a layout may leave a node out): the node has no content
        // after all, which its layout may write otherwise. Only its opening is undone.
        const TreeNode& node = *frame.node;
        text.resize(frame.openStart);
        TreeLayout layout = formatter.nodeLayout(
            node.name, attributesText(node, formatter, frame.depth), false, frame.depth);
        text += layout.open;
        text += layout.close;
    };
    enter(top, depth);
    while (!path.empty()) {
        Frame& frame = path.back();
        // The frame must be closed before it is popped, since `leave` reads the closing text and
        // offsets from it.
        if (frame.nextChild == frame.node->subNodes.size()) {
            leave(frame);
            path.pop_back();
            continue;
        }
        // The index is copied and advanced first because `enter` pushes onto `path`, after which
        // `frame` may no longer be valid.
        const size_t index = frame.nextChild++;
        if (index > 0)
            text += frame.separator;
        if (auto* inner = plainNode(childAt(*frame.node, index)))
            enter(*inner, frame.depth + 1);
        else
            text += frame.leafTexts[index];
    }
    return text;
}

} // namespace

// The layout route appends each piece to a single string, while the bottom-up route copies a
// child's text into its parent's again at every level. The formatter decides through hasLayout, so
// a class that replaces a method the layout route would bypass can still have it called.
std::string TreeNode::toString(const TreeFormatter& formatter, int32_t depth) const {
    return formatter.hasLayout() ? writeThroughLayout(*this, formatter, depth)
                                 : renderBottomUp(*this, formatter, depth);
}

// `finalize` runs once, for the top node only; toString by itself gives just the node's fragment,
// which for JSON lacks the enclosing braces.
std::string TreeNode::format(const TreeFormatter& formatter) const {
    return formatter.finalize(toString(formatter, 0));
}

std::string TreeNodeData::toString(const TreeFormatter& formatter, int32_t depth) const {
    return formatter.processData(data, depth);
}

std::string TreeNodeComment::toString(const TreeFormatter& formatter, int32_t depth) const {
    return formatter.processComment(data, depth);
}

// ---- formatters ----

std::string TreeFormatter::fullIndent(int32_t depth) const {
    // Depths of zero and below give no indent, which JSON's outermost level relies on. With
    // strip() on, this and newline() both give nothing, so the same patterns serve for trimmed and
    // pretty output.
    if (strip() || depth <= 0)
        return "";
    const std::string unit = indent();
    std::string text;
    text.reserve(unit.size() * static_cast<size_t>(depth));
    for (int32_t i = 0; i < depth; ++i)
        text += unit;
    return text;
}

std::string TreeFormatter::newline() const {
    return strip() ? "" : "\n";
}

// writeThroughLayout calls this and nodeSeparator, so a formatter whose hasLayout() returns true
// has to replace both.
TreeLayout TreeFormatter::nodeLayout(std::string_view, std::string_view, bool, int32_t) const {
    throw util::Exception("TreeFormatter: this formatter has no node layout");
}

std::string TreeFormatter::nodeSeparator(int32_t) const {
    throw util::Exception("TreeFormatter: this formatter has no node layout");
}

template <bool Strip>
std::string XMLFormatter<Strip>::processData(std::string_view text, int32_t depth) const {
    return this->fullIndent(depth) + "<![CDATA[" + std::string(text) + "]]>" + this->newline();
}

template <bool Strip>
std::string XMLFormatter<Strip>::processComment(std::string_view text, int32_t depth) const {
    return this->fullIndent(depth) + "<!--" + std::string(text) + "-->" + this->newline();
}

// The leading space separates the attribute from whatever precedes it, so the texts can be joined
// with nothing between them and put right after the node's name: `<a x="1" y="2">`.
template <bool Strip>
std::string XMLFormatter<Strip>::processAttribute(std::string_view name, std::string_view value,
                                                  int32_t) const {
    return sformat(" {}=\"{}\"", toValidName(name), value);
}

template <bool Strip>
TreeLayout XMLFormatter<Strip>::nodeLayout(std::string_view name, std::string_view attributes,
                                           bool hasContent, int32_t depth) const {
    // The node's pattern "{0}<{2}{3}>{1}{4}{0}</{2}>{1}", cut where the content {4} goes.
    const std::string indentText = this->fullIndent(depth);
    const std::string line = this->newline();
    const std::string validName = toValidName(name);
    // An empty node is complete in its opening, as in `<a />`, and has no closing part. With
    // content, the opening `<a>` and the closing `</a>` each get their own indent and line end, so
    // the content must bring its own.
    if (!hasContent)
        return {sformat("{0}<{2}{3} />{1}", indentText, line, validName, attributes), ""};
    return {sformat("{0}<{2}{3}>{1}", indentText, line, validName, attributes),
            sformat("{0}</{2}>{1}", indentText, line, validName)};
}

template <bool Strip>
std::string XMLFormatter<Strip>::processNode(std::string_view name, std::string_view attributes,
                                             std::string_view content, int32_t depth) const {
    TreeLayout layout = nodeLayout(name, attributes, !content.empty(), depth);
    layout.open.append(content).append(layout.close);
    // The explicit move is needed because `open` is a member of a local variable; a plain return
    // would copy the text.
    return std::move(layout.open);
}

template <bool Strip>
std::string XMLFormatter<Strip>::reduceAttributes(const std::vector<std::string>& list,
                                                  int32_t) const {
    return concatenated(list);
}

template <bool Strip>
std::string XMLFormatter<Strip>::reduceNodes(const std::vector<std::string>& list, int32_t) const {
    return concatenated(list);
}

// nodeLayout is not among the tests because processNode calls it, so a replacement takes effect on
// either route. Replacing one of the tested methods switches rendering to renderBottomUp.
template <bool Strip> bool XMLFormatter<Strip>::hasLayout() const {
    // processNode is written from nodeLayout, which may change with all it is made of.
    return !util::overrides(*this, &XMLFormatter::processNode) &&
           !util::overrides(*this, &XMLFormatter::reduceNodes) &&
           !util::overrides(*this, &XMLFormatter::nodeSeparator);
}

template <bool Strip> std::string XMLFormatter<Strip>::toValidName(std::string_view name) const {
    // Works byte by byte and keeps the length: "my node" becomes "my_node", and a letter that
    // takes two bytes in UTF-8 becomes two underscores.
    return util::map(name, [](char c) {
        const bool valid =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        return valid ? c : '_';
    });
}

// The two aliases pick one overload each, since the address of the overloaded processNode is
// ambiguous without a cast. If any of the tested methods is replaced, rendering goes bottom up
// through processNode and reduceNodes.
template <bool Strip> bool JSONFormatter<Strip>::hasLayout() const {
    // processNode and processList do not ask nodeLayout and nodeSeparator but share their
    // pieces, which may change.
    using ProcessNode = std::string (JSONFormatter::*)(std::string_view, std::string_view,
                                                       std::string_view, int32_t) const;
    using ProcessNodeOrRoot = std::string (JSONFormatter::*)(std::string_view, std::string_view,
                                                             std::string_view, int32_t, bool) const;
    return !util::overrides(*this, static_cast<ProcessNode>(&JSONFormatter::processNode)) &&
           !util::overrides(*this, static_cast<ProcessNodeOrRoot>(&JSONFormatter::processNode)) &&
           !util::overrides(*this, &JSONFormatter::reduceNodes) &&
           !util::overrides(*this, &JSONFormatter::processList) &&
           !util::overrides(*this, &JSONFormatter::nodeLayout) &&
           !util::overrides(*this, &JSONFormatter::nodeSeparator);
}

// Shifted by one level because `finalize` puts a pair of braces around the top node: depth 0 is
// indented by one unit and depth -1 by none.
template <bool Strip> std::string JSONFormatter<Strip>::fullIndent(int32_t depth) const {
    return TreeFormatter::fullIndent(depth + 1);
}

template <bool Strip>
std::string JSONFormatter<Strip>::processData(std::string_view text, int32_t) const {
    return processString(text);
}

template <bool Strip>
std::string JSONFormatter<Strip>::processComment(std::string_view, int32_t) const {
    return "";
}

template <bool Strip>
std::string JSONFormatter<Strip>::processAttribute(std::string_view name, std::string_view value,
                                                   int32_t) const {
    return processPair(name, processString(value));
}

template <bool Strip>
std::string JSONFormatter<Strip>::processNode(std::string_view name, std::string_view attributes,
                                              std::string_view content, int32_t depth) const {
    return processNode(name, attributes, content, depth, false);
}

// Lists one level deeper so that the separator's indent equals `inner` in `layout`. For a node at
// depth 0 both are fullIndent(1), which is two units.
template <bool Strip>
std::string JSONFormatter<Strip>::reduceAttributes(const std::vector<std::string>& list,
                                                   int32_t depth) const {
    return processList(list, depth + 1);
}

template <bool Strip>
std::string JSONFormatter<Strip>::reduceNodes(const std::vector<std::string>& list,
                                              int32_t depth) const {
    return processList(list, depth + 1);
}

// A rendered node is a pair such as `"a": {...}`, which needs an enclosing object. Depth -1
// indents that object's content by one unit and its closing brace by none, and `root` leaves out
// the key.
template <bool Strip> std::string JSONFormatter<Strip>::finalize(std::string text) const {
    return processNode("", "", text, -1, true);
}

template <bool Strip> std::string JSONFormatter<Strip>::processString(std::string_view text) const {
    std::string quoted = "\"";
    for (char c : text) {
        // The backslash goes in front of the character, so a quote inside the text does not end
        // the string: `a"b` becomes `"a\"b"`.
        if (c == '\\' || c == '"')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

template <bool Strip> std::string JSONFormatter<Strip>::listSeparator(int32_t depth) const {
    // The indent for the next item is part of the separator, since JSON items carry none of their
    // own. The space after the comma stays in trimmed output, where the newline and indent are
    // empty.
    return ", " + this->newline() + fullIndent(depth);
}

template <bool Strip>
std::string JSONFormatter<Strip>::processList(const std::vector<std::string>& list,
                                              int32_t depth) const {
    if (list.empty())
        return "";
    const std::string separator = listSeparator(depth);
    return util::reduce(list, [&](std::string joined, const std::string& next) {
        joined += separator;
        joined += next;
        return joined;
    });
}

template <bool Strip> std::string JSONFormatter<Strip>::nodeSeparator(int32_t depth) const {
    return listSeparator(depth + 1); // reduceNodes lists at depth + 1
}

// Only the key is quoted here. The value goes in as it stands, so it must already be JSON text, as
// processAttribute ensures by quoting it first.
template <bool Strip>
std::string JSONFormatter<Strip>::processPair(std::string_view key, std::string_view value) const {
    return sformat("{}: {}", processString(key), value);
}

template <bool Strip>
TreeLayout JSONFormatter<Strip>::nodeLayout(std::string_view name, std::string_view attributes,
                                            bool hasContent, int32_t depth) const {
    return layout(name, attributes, hasContent, depth, false);
}

template <bool Strip>
std::string JSONFormatter<Strip>::processNode(std::string_view name, std::string_view attributes,
                                              std::string_view content, int32_t depth,
                                              bool root) const {
    TreeLayout parts = layout(name, attributes, !content.empty(), depth, root);
    parts.open.append(content).append(parts.close);
    return std::move(parts.open);
}

template <bool Strip>
TreeLayout JSONFormatter<Strip>::layout(std::string_view name, std::string_view attributes,
                                        bool hasContent, int32_t depth, bool root) const {
    // The body around the content: attributes first, each part on a line of its own.
    const std::string inner = fullIndent(depth + 1);
    const std::string line = this->newline();
    std::string bodyOpen;
    std::string bodyClose;
    // The first content item has no indent of its own, so the opening ends with `inner`; later
    // items get theirs from the separator. The line end after the content belongs to the closing,
    // because the last item does not write one.
    if (!attributes.empty() && hasContent) {
        bodyOpen = inner + std::string(attributes) + ", " + line + inner;
        bodyClose = line;
    } else if (!attributes.empty()) {
        // With attributes alone the body is already complete in the opening, line end included, so
        // the closing adds only the indent and the brace.
        bodyOpen = inner + std::string(attributes) + line;
    } else if (hasContent) {
        bodyOpen = inner;
        bodyClose = line;
    }
    const std::string head = root ? "" : processString(name) + ": ";
    // The node's pattern "{2}{{{1}{3}{0}}", cut inside the body {3} where the content goes.
    return {sformat("{1}{{{0}{2}", line, head, bodyOpen),
            sformat("{1}{0}}", fullIndent(depth), bodyClose)};
}

// The member templates are defined in this source file, so other source files can link to them
// only through these instantiations, which cover both values of `Strip`.
template class XMLFormatter<true>;
template class XMLFormatter<false>;
template class JSONFormatter<true>;
template class JSONFormatter<false>;

// The formatter is built on the first call, once even if several threads call together, and every
// caller shares it. The three functions below work the same way.
const XMLFormatter<true>& formatterTrimmedXML() {
    static const XMLFormatter<true> formatter;
    return formatter;
}

const XMLFormatter<false>& formatterPrettyXML() {
    static const XMLFormatter<false> formatter;
    return formatter;
}

const JSONFormatter<true>& formatterTrimmedJSON() {
    static const JSONFormatter<true> formatter;
    return formatter;
}

const JSONFormatter<false>& formatterPrettyJSON() {
    static const JSONFormatter<false> formatter;
    return formatter;
}

} // namespace kellorn
