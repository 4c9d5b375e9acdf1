#include "kellorn/treeout.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <pthread.h>

namespace kellorn {
namespace {

/// root (a="1") holding child, the tree of the examples.
std::shared_ptr<TreeNode> exampleTree() {
    auto root = std::make_shared<TreeNode>("root");
    root->addAttribute("a", 1).addContent(std::make_shared<TreeNode>("child"));
    return root;
}

TEST(TreeOut, WritesTheExampleTreeInEachForm) {
    const auto root = exampleTree();
    const std::vector<std::pair<const TreeFormatter*, std::string>> cases = {
        {&formatterPrettyXML(), "<root a=\"1\">\n\t<child />\n</root>\n"},
        {&formatterTrimmedXML(), "<root a=\"1\"><child /></root>"},
        {&formatterPrettyJSON(),
         "{\n\t\"root\": {\n\t\t\"a\": \"1\", \n\t\t\"child\": {\n\t\t}\n\t}\n}"},
        {&formatterTrimmedJSON(), "{\"root\": {\"a\": \"1\", \"child\": {}}}"},
    };
    for (const auto& [formatter, expected] : cases)
        EXPECT_EQ(root->format(*formatter), expected);
}

TEST(TreeOut, EmptyNodes) {
    const TreeNode leaf("name");
    EXPECT_EQ(leaf.format(formatterTrimmedXML()), "<name />");
    EXPECT_EQ(leaf.format(formatterPrettyXML()), "<name />\n");
    EXPECT_EQ(leaf.format(formatterTrimmedJSON()), "{\"name\": {}}");
    // Pretty JSON breaks the line between the braces even when a node has nothing in it, whereas
    // trimmed JSON writes {}.
    EXPECT_EQ(leaf.format(formatterPrettyJSON()), "{\n\t\"name\": {\n\t}\n}");
}

TEST(TreeOut, NamesAndValuesAreWrittenAsTheFormatSays) {
    TreeNode node("<Add Exp>");
    node.addAttribute(std::string("q"), "say \"<hi>\"").addAttribute("back", "\\\"");
    // XML replaces the characters it does not accept in a name with underscores, so "<Add Exp>"
    // becomes _Add_Exp_, but it writes attribute values as they are, quotes and angle brackets
    // included. JSON does the reverse: the name stays, and quotes and backslashes in values are
    // escaped.
    EXPECT_EQ(node.format(formatterTrimmedXML()), "<_Add_Exp_ q=\"say \"<hi>\"\" back=\"\\\"\" />");
    EXPECT_EQ(node.format(formatterTrimmedJSON()),
              "{\"<Add Exp>\": {\"q\": \"say \\\"<hi>\\\"\", \"back\": \"\\\\\\\"\"}}");
    // Replacement goes byte by byte: the accented letter takes two bytes in UTF-8 and the hyphen
    // one, which makes three underscores before the 1.
    EXPECT_EQ(TreeNode("é-1").format(formatterTrimmedXML()), "<___1 />");
}

TEST(TreeOut, AttributesKeepTheirOrderAndTakeNewValues) {
    TreeNode node("n", {{"z", "0"}, {"line", "x"}});
    node.addAttribute("line", -3);
    EXPECT_EQ(*node.attributes.find("line"), "-3");
    // A name already present keeps its place and only its value changes, so z stays first although
    // it is set again after a was added; new names go to the end. The order is therefore z, line,
    // a, b.
    node.addAttribute("a", uint32_t{7}).addAttributes({{"z", "9"}, {"b", "2"}});
    node.addAttribute("line", 12);
    EXPECT_EQ(node.format(formatterTrimmedXML()), "<n z=\"9\" line=\"12\" a=\"7\" b=\"2\" />");
}

/// Children of several kinds, at several depths.
std::shared_ptr<TreeNode> mixedTree() {
    auto mid = std::make_shared<TreeNode>("mid", std::make_shared<TreeNode>("leaf"),
                                          TreeAttributes{{"k", "v"}});
    auto root = std::make_shared<TreeNode>(
        "root", TreeNodeList{std::make_shared<TreeNodeData>("x < y"),
                             std::make_shared<TreeNodeComment>("note"), mid});
    // A null content argument to the constructor means no content, so "last" renders as a leaf. A
    // null inside a list is a different matter and is refused.
    root->addContent(TreeNodeList{std::make_shared<TreeNodeComment>(),
                                  std::make_shared<TreeNode>("last", nullptr)});
    return root;
}

TEST(TreeOut, DataAndCommentNodes) {
    const auto root = mixedTree();
    EXPECT_EQ(root->format(formatterPrettyXML()), "<root>\n"
                                                  "\t<![CDATA[x < y]]>\n"
                                                  "\t<!--note-->\n"
                                                  "\t<mid k=\"v\">\n"
                                                  "\t\t<leaf />\n"
                                                  "\t</mid>\n"
                                                  "\t<!---->\n"
                                                  "\t<last />\n"
                                                  "</root>\n");
    // JSON has no comments, so a comment node renders as empty text but still counts as a list
    // item. Its separators remain, which gives the ", , " on either side of "mid".
    EXPECT_EQ(root->format(formatterTrimmedJSON()),
              "{\"root\": {\"x < y\", , \"mid\": {\"k\": \"v\", \"leaf\": {}}, , \"last\": {}}}");
}

/// Forwards to another formatter but offers no layout, so trees render bottom-up.
class Opaque : public TreeFormatter {
public:
    // Keeps only a reference, so the wrapped formatter must outlive this object. The tests wrap
    // the built-in formatters and use the wrapper within a single expression.
    explicit Opaque(const TreeFormatter& inner) : inner(inner) {}
    std::string fullIndent(int32_t depth) const override { return inner.fullIndent(depth); }
    std::string newline() const override { return inner.newline(); }
    std::string indent() const override { return inner.indent(); }
    bool strip() const override { return inner.strip(); }
    std::string processData(std::string_view text, int32_t depth) const override {
        return inner.processData(text, depth);
    }
    std::string processComment(std::string_view text, int32_t depth) const override {
        return inner.processComment(text, depth);
    }
    std::string processAttribute(std::string_view name, std::string_view value,
                                 int32_t depth) const override {
        return inner.processAttribute(name, value, depth);
    }
    std::string processNode(std::string_view name, std::string_view attributes,
                            std::string_view content, int32_t depth) const override {
        return inner.processNode(name, attributes, content, depth);
    }
    std::string reduceAttributes(const std::vector<std::string>& list,
                                 int32_t depth) const override {
        return inner.reduceAttributes(list, depth);
    }
    std::string reduceNodes(const std::vector<std::string>& list, int32_t depth) const override {
        return inner.reduceNodes(list, depth);
    }
    std::string finalize(std::string text) const override { return inner.finalize(text); }

private:
    const TreeFormatter& inner;
};

TEST(TreeOut, LayoutWritingMatchesRenderingBottomUp) {
    auto root = mixedTree();
    // Two comments side by side join to a separator only, which is content all the same.
    root->addContent(
        std::make_shared<TreeNode>("pair", TreeNodeList{std::make_shared<TreeNodeComment>("a"),
                                                        std::make_shared<TreeNodeComment>("b")}));
    // A single empty comment is the other edge: in JSON the node has a child, yet the joined
    // content is empty text.
    root->addContent(std::make_shared<TreeNode>("one", std::make_shared<TreeNodeComment>()));
    const std::vector<const TreeFormatter*> formatters = {
        &formatterTrimmedXML(), &formatterPrettyXML(), &formatterTrimmedJSON(),
        &formatterPrettyJSON()};
    // Each formatter is compared with itself behind Opaque, so no expected text is needed here.
    // The second check starts at depth 2 to cover indentation that does not begin at the root.
    for (const TreeFormatter* formatter : formatters) {
        EXPECT_EQ(root->format(*formatter), root->format(Opaque(*formatter)));
        EXPECT_EQ(root->toString(*formatter, 2), root->toString(Opaque(*formatter), 2));
    }
}

/// Built-in formatters with some of their slots overridden.
class ParenthesisedXML : public XMLFormatter<true> {
public:
    std::string processNode(std::string_view name, std::string_view attributes,
                            std::string_view content, int32_t) const override {
        // The attribute text arrives with its leading space, so nothing is put between name and
        // attributes: root gives root a="1"(...), and a node without attributes gives child().
        return util::sformat("{}{}({})", name, attributes, content);
    }
    std::string reduceNodes(const std::vector<std::string>& list, int32_t) const override {
        std::string joined;
        for (const std::string& text : list)
            joined += (joined.empty() ? "" : "|") + text;
        return joined;
    }
};

class SemicolonJSON : public JSONFormatter<true> {
public:
    // Replaces only the join between sibling nodes. In the expected text the attribute and the
    // first child are still parted by a comma, and the semicolon stands between "child" and
    // "other".
    std::string processList(const std::vector<std::string>& list, int32_t) const override {
        std::string joined;
        for (const std::string& text : list)
            joined += (joined.empty() ? "" : " ; ") + text;
        return joined;
    }
};

/// Joins children with a separator of its own, which XML's reduceNodes does not ask for.
class SeparatedXML : public XMLFormatter<false> {
public:
    std::string nodeSeparator(int32_t) const override { return "|"; }
};

TEST(TreeOut, DerivedFormattersKeepTheirOverrides) {
    const auto root = exampleTree();
    root->addContent(std::make_shared<TreeNode>("other"));
    EXPECT_EQ(root->format(ParenthesisedXML()), "root a=\"1\"(child()|other())");
    EXPECT_EQ(root->format(SemicolonJSON()),
              "{\"root\": {\"a\": \"1\", \"child\": {} ; \"other\": {}}}");
    EXPECT_EQ(root->format(SeparatedXML()), root->format(formatterPrettyXML()));
    // What the layout stands for is replaced: the layout no longer describes them.
    EXPECT_FALSE(ParenthesisedXML().hasLayout());
    EXPECT_FALSE(SemicolonJSON().hasLayout());
    EXPECT_FALSE(SeparatedXML().hasLayout());
}

/// A node that renders itself its own way.
class Folded : public TreeNode {
public:
    using TreeNode::TreeNode;
    // Never visits the children, so "hidden" must not appear in the output. The parent has to call
    // this override instead of laying out the node's name and content itself, whichever route it
    // renders by.
    std::string toString(const TreeFormatter& formatter, int32_t depth) const override {
        return formatter.processData("folded " + name, depth);
    }
};

TEST(TreeOut, NodesOfDerivedClassesRenderThemselves) {
    auto root = std::make_shared<TreeNode>("root");
    root->addContent(std::make_shared<Folded>("x", std::make_shared<TreeNode>("hidden")));
    const std::string expected = "<root><![CDATA[folded x]]></root>";
    EXPECT_EQ(root->format(formatterTrimmedXML()), expected);
    EXPECT_EQ(root->format(Opaque(formatterTrimmedXML())), expected);
    // As the root, the node's text still passes through the formatter's final step, which adds the
    // outer braces.
    EXPECT_EQ(Folded("top").format(formatterTrimmedJSON()), "{\"folded top\"}");
}

/// A chain of nodes, each the only child of the one before.
std::shared_ptr<TreeNode> chain(size_t depth) {
    // Builds from the top down in a loop, so making the chain needs no recursion either. A depth
    // of 0 gives one node, the same as a depth of 1.
    auto root = std::make_shared<TreeNode>("n");
    TreeNode* last = root.get();
    for (size_t i = 1; i < depth; ++i) {
        auto next = std::make_shared<TreeNode>("n");
        last->addContent(next);
        // The raw pointer stays valid after next goes out of scope because the parent now shares
        // ownership of the node.
        last = next.get();
    }
    return root;
}

TEST(TreeOut, DeepTreesRenderAndReleaseWithoutRecursion) {
    constexpr size_t depth = 300000;
    auto root = chain(depth);
    const auto repeated = [](std::string_view part, size_t times) {
        std::string text;
        for (size_t i = 0; i < times; ++i)
            text += part;
        return text;
    };
    // The innermost node is self-closing, so there is one pair of tags fewer than there are
    // levels: depth 3 gives <n><n><n /></n></n>.
    EXPECT_EQ(root->format(formatterTrimmedXML()),
              repeated("<n>", depth - 1) + "<n />" + repeated("</n>", depth - 1));
    EXPECT_EQ(root->format(formatterTrimmedJSON()),
              "{" + repeated("\"n\": {", depth) + repeated("}", depth) + "}");
    // Released here on purpose: if each node's destructor released its child in turn, a chain this
    // long could exhaust the stack.
    root.reset();
}

/// Derived formatters that leave what the layout stands for in place, some changing the pieces
/// it is made of.
template <bool Strip> class PlainXML : public XMLFormatter<Strip> {};
template <bool Strip> class PlainJSON : public JSONFormatter<Strip> {};

class SpacedXML : public XMLFormatter<false> {
public:
    std::string indent() const override { return "  "; }
    std::string toValidName(std::string_view name) const override {
        return "x-" + XMLFormatter::toValidName(name);
    }
};

class QuotedJSON : public JSONFormatter<false> {
public:
    std::string processString(std::string_view text) const override {
        return "'" + std::string(text) + "'";
    }
    std::string fullIndent(int32_t depth) const override {
        return std::string(static_cast<size_t>(std::max(depth + 1, 0)), '.');
    }
};

/// Leaves out nodes named "hidden", so that a node whose children are all hidden has no content
/// after all.
class HidingXML : public XMLFormatter<true> {
public:
    TreeLayout nodeLayout(std::string_view name, std::string_view attributes, bool hasContent,
                          int32_t depth) const override {
        if (name == "hidden")
            return {};
        return XMLFormatter::nodeLayout(name, attributes, hasContent, depth);
    }
};

TEST(TreeOut, DerivedFormattersThatKeepTheLayoutWriteThroughIt) {
    auto root = mixedTree();
    root->addContent(std::make_shared<TreeNode>(
        "outer",
        TreeNodeList{std::make_shared<TreeNode>("hidden", std::make_shared<TreeNode>("hidden")),
                     std::make_shared<TreeNode>("hidden")}));
    root->addContent(chain(5));
    const PlainXML<true> trimmedXML;
    const PlainXML<false> prettyXML;
    const PlainJSON<true> trimmedJSON;
    const PlainJSON<false> prettyJSON;
    const SpacedXML spacedXML;
    const QuotedJSON quotedJSON;
    const HidingXML hidingXML;
    const std::vector<const TreeFormatter*> formatters = {
        &trimmedXML, &prettyXML, &trimmedJSON, &prettyJSON, &spacedXML, &quotedJSON, &hidingXML};
    for (const TreeFormatter* formatter : formatters) {
        SCOPED_TRACE(typeid(*formatter).name());
        EXPECT_TRUE(formatter->hasLayout());
        // Rendered bottom-up through the same formatter, as a derived one always was.
        EXPECT_EQ(root->format(*formatter), root->format(Opaque(*formatter)));
        EXPECT_EQ(root->toString(*formatter, 3), root->toString(Opaque(*formatter), 3));
    }
    EXPECT_EQ(root->format(trimmedXML), root->format(formatterTrimmedXML()));
    EXPECT_EQ(root->format(prettyJSON), root->format(formatterPrettyJSON()));
    const auto hidden = std::make_shared<TreeNode>("hidden");
    EXPECT_EQ(TreeNode("top", TreeNodeList{hidden, hidden}).format(hidingXML), "<top />");
    EXPECT_EQ(TreeNode("top", TreeNodeList{hidden, chain(2)}).format(hidingXML),
              "<top><n><n /></n></top>");
}

/// Runs `body` on a thread with a small stack, where rendering per level on the call stack
/// would overflow quickly.
void onSmallStack(void (*body)()) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* fn) -> void* {
                      // A thread's start routine gets a single void*, so the function pointer
                      // travels as that argument and is cast back here. This is why body must be a
                      // plain function or a lambda without captures.
                      reinterpret_cast<void (*)()>(fn)();
                      return nullptr;
                  },
                  reinterpret_cast<void*>(body)),
              0);
    // Waiting here lets the caller read what body wrote without further synchronisation.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(TreeOut, BottomUpRenderingKeepsOffTheCallStack) {
    // Static, because a lambda that captures nothing can still reach it.
    static std::string text;
    onSmallStack([] {
        // Deep enough to overflow 256 KiB if each level took a stack frame.
        const auto root = chain(10000);
        text = root->format(Opaque(formatterTrimmedXML()));
    });
    // Of the 10000 levels, 9999 have <n> and </n>, and the innermost has <n />, which is two
    // characters longer than <n>. The size is compared, not the text, so a failure does not print
    // it all.
    EXPECT_EQ(text.size(), 10000u * 3 + 9999u * 4 + 2);
}

TEST(TreeOut, RefusesNullChildren) {
    TreeNode node("n");
    EXPECT_THROW(node.addContent(std::shared_ptr<TreeNodeBase>()), util::AssertError);
    EXPECT_THROW(node.addContent(TreeNodeList{nullptr}), util::AssertError);
    EXPECT_THROW(TreeNode("n", TreeNodeList{nullptr}), util::AssertError);
    // subNodes can be changed directly, which bypasses the check in addContent, so rendering has
    // to check again on both routes.
    node.subNodes.push_back(nullptr);
    EXPECT_THROW(node.format(formatterTrimmedXML()), util::AssertError);
    EXPECT_THROW(node.format(Opaque(formatterTrimmedXML())), util::AssertError);
}

} // namespace
} // namespace kellorn
