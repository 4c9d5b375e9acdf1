// Trees of named nodes with text attributes, written out by a formatter object that decides the
// syntax: XML or JSON, trimmed or indented with TABs.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kellorn {

class TreeFormatter;

/// What a formatter writes before and after a node's content.
struct TreeLayout {
    std::string open;
    std::string close;
};

/// Attribute names to values. Entries keep the order in which their names were first entered,
/// so that a tree always renders the same way.
class TreeAttributes {
public:
    using key_type = std::string;
    using mapped_type = std::string;
    using value_type = std::pair<std::string, std::string>;

    TreeAttributes() = default;
    /// A later entry of the same name replaces an earlier one.
    TreeAttributes(std::initializer_list<value_type> entries);

    /// Enters the value, replacing the one the name already has.
    void set(std::string name, std::string value);
    /// The value of the name, or nullptr.
    const std::string* find(std::string_view name) const;

    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    std::vector<value_type> _entries;
};

/// A node of a tree: renders itself through a formatter.
class TreeNodeBase {
public:
    virtual ~TreeNodeBase() = default;
    virtual std::string toString(const TreeFormatter& formatter, int32_t depth) const = 0;
};

using TreeNodeList = std::vector<std::shared_ptr<TreeNodeBase>>;

/// A named node with attributes and child nodes. Children are shared, not copied.
class TreeNode : public TreeNodeBase {
public:
    explicit TreeNode(std::string name, TreeAttributes attributes = {});
    /// A null child means none.
    TreeNode(std::string name, std::shared_ptr<TreeNodeBase> child, TreeAttributes attributes = {});
    TreeNode(std::string name, TreeNodeList subNodes, TreeAttributes attributes = {});
    ~TreeNode() override;

    /// Renders the whole subtree. Works with an explicit stack, so trees nested far deeper than
    /// the call stack could hold render all the same; a child of a class derived from TreeNode
    /// renders through its own toString.
    std::string toString(const TreeFormatter& formatter, int32_t depth) const override;
    virtual TreeNode& addAttributes(const TreeAttributes& entries);
    /// Appends a child; it must not be null.
    virtual TreeNode& addContent(std::shared_ptr<TreeNodeBase> node);
    virtual TreeNode& addContent(const TreeNodeList& nodes);
    /// The complete text of the tree below this node.
    virtual std::string format(const TreeFormatter& formatter) const;

    /// Sets one attribute; the value is a text or an integer (written in decimal).
    template <typename Name, typename Value>
    TreeNode& addAttribute(const Name& attributeName, const Value& value) {
        if constexpr (std::is_integral_v<Value> && !std::is_same_v<Value, bool> &&
                      !std::is_same_v<Value, char>)
            attributes.set(std::string(std::string_view(attributeName)), std::to_string(value));
        else
            attributes.set(std::string(std::string_view(attributeName)),
                           std::string(std::string_view(value)));
        return *this;
    }

    std::string name;
    TreeAttributes attributes;
    TreeNodeList subNodes;
};

/// Character data: CDATA in XML, a string in JSON.
class TreeNodeData : public TreeNodeBase {
public:
    TreeNodeData() = default;
    explicit TreeNodeData(std::string data) : data(std::move(data)) {}
    std::string toString(const TreeFormatter& formatter, int32_t depth) const override;

    std::string data;
};

/// A comment: written in XML, left out of JSON.
class TreeNodeComment : public TreeNodeData {
public:
    using TreeNodeData::TreeNodeData;
    std::string toString(const TreeFormatter& formatter, int32_t depth) const override;
};

/// Turns the pieces of a tree into text. Formatters hold no state.
class TreeFormatter {
public:
    virtual ~TreeFormatter() = default;
    /// `indent` repeated `depth` times; nothing when stripped.
    virtual std::string fullIndent(int32_t depth) const;
    /// "\n"; nothing when stripped.
    virtual std::string newline() const;
    virtual std::string indent() const = 0;
    virtual bool strip() const = 0;
    virtual std::string processData(std::string_view text, int32_t depth) const = 0;
    virtual std::string processComment(std::string_view text, int32_t depth) const = 0;
    virtual std::string processAttribute(std::string_view name, std::string_view value,
                                         int32_t depth) const = 0;
    virtual std::string processNode(std::string_view name, std::string_view attributes,
                                    std::string_view content, int32_t depth) const = 0;
    virtual std::string reduceAttributes(const std::vector<std::string>& list,
                                         int32_t depth) const = 0;
    virtual std::string reduceNodes(const std::vector<std::string>& list, int32_t depth) const = 0;
    virtual std::string finalize(std::string text) const = 0;

    // A formatter that embeds content unchanged can describe a node by what it writes around
    // the content and between children. A tree is then written front to back once, instead of
    // each subtree's text being copied into every enclosing node (quadratic for deep trees).

    /// Whether `nodeLayout` and `nodeSeparator` describe `processNode` and `reduceNodes`.
    virtual bool hasLayout() const { return false; }
    /// processNode(name, attributes, content, depth) is open + content + close, where
    /// `hasContent` tells whether the content is not empty.
    virtual TreeLayout nodeLayout(std::string_view name, std::string_view attributes,
                                  bool hasContent, int32_t depth) const;
    /// reduceNodes(list, depth) is the list joined with this text.
    virtual std::string nodeSeparator(int32_t depth) const;
};

/// XML: node names made valid, attribute values and character data written as they are.
template <bool Strip> class XMLFormatter : public TreeFormatter {
public:
    std::string indent() const override { return "\t"; }
    bool strip() const override { return Strip; }
    std::string processData(std::string_view text, int32_t depth) const override;
    std::string processComment(std::string_view text, int32_t depth) const override;
    std::string processAttribute(std::string_view name, std::string_view value,
                                 int32_t depth) const override;
    std::string processNode(std::string_view name, std::string_view attributes,
                            std::string_view content, int32_t depth) const override;
    std::string reduceAttributes(const std::vector<std::string>& list,
                                 int32_t depth) const override;
    std::string reduceNodes(const std::vector<std::string>& list, int32_t depth) const override;
    std::string finalize(std::string text) const override { return text; }
    /// Unless a derived class replaces processNode, reduceNodes or nodeSeparator; it may change
    /// nodeLayout, names, indents and line ends.
    bool hasLayout() const override;
    TreeLayout nodeLayout(std::string_view name, std::string_view attributes, bool hasContent,
                          int32_t depth) const override;
    std::string nodeSeparator(int32_t) const override { return ""; }
    /// Every byte that is not an ASCII letter or digit becomes "_".
    virtual std::string toValidName(std::string_view name) const;
};

/// JSON: every node is a member "name": {...} of its parent, attributes first; the whole tree
/// is one object holding the root.
template <bool Strip> class JSONFormatter : public TreeFormatter {
public:
    std::string fullIndent(int32_t depth) const override;
    std::string indent() const override { return "\t"; }
    bool strip() const override { return Strip; }
    std::string processData(std::string_view text, int32_t depth) const override;
    std::string processComment(std::string_view text, int32_t depth) const override;
    std::string processAttribute(std::string_view name, std::string_view value,
                                 int32_t depth) const override;
    std::string processNode(std::string_view name, std::string_view attributes,
                            std::string_view content, int32_t depth) const override;
    std::string reduceAttributes(const std::vector<std::string>& list,
                                 int32_t depth) const override;
    std::string reduceNodes(const std::vector<std::string>& list, int32_t depth) const override;
    std::string finalize(std::string text) const override;
    /// Unless a derived class replaces either processNode, reduceNodes, processList, nodeLayout
    /// or nodeSeparator; it may change strings, indents and line ends.
    bool hasLayout() const override;
    TreeLayout nodeLayout(std::string_view name, std::string_view attributes, bool hasContent,
                          int32_t depth) const override;
    std::string nodeSeparator(int32_t depth) const override;
    /// The text in double quotes, backslashes doubled and double quotes escaped; nothing else
    /// is escaped.
    virtual std::string processString(std::string_view text) const;
    virtual std::string processList(const std::vector<std::string>& list, int32_t depth) const;
    virtual std::string processPair(std::string_view key, std::string_view value) const;
    virtual std::string processNode(std::string_view name, std::string_view attributes,
                                    std::string_view content, int32_t depth, bool root) const;

private:
    TreeLayout layout(std::string_view name, std::string_view attributes, bool hasContent,
                      int32_t depth, bool root) const;
    std::string listSeparator(int32_t depth) const;
};

extern template class XMLFormatter<true>;
extern template class XMLFormatter<false>;
extern template class JSONFormatter<true>;
extern template class JSONFormatter<false>;

/// The four ready formatters, made on first use and shared by every caller.
const XMLFormatter<true>& formatterTrimmedXML();
const XMLFormatter<false>& formatterPrettyXML();
const JSONFormatter<true>& formatterTrimmedJSON();
const JSONFormatter<false>& formatterPrettyJSON();

} // namespace kellorn
