/*
 * Builds a large command-language grammar at run time and derives sample texts from the same
 * rules. Symbols are numbered in order of registration and rules name them by text, so terminals
 * have to be registered before the first rule that uses them. The finished symbol and rule lists
 * go to the LALR builder, the token patterns collected beside the terminals to the DFA builder.
 * The result is kept in a function-local static, and sample texts come from walking its rules with
 * a random generator of fixed seed.
 */
#include "support/biggrammar.h"

#include "support/dfabuilder.h"
#include "support/lalrbuilder.h"

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <stdexcept>

namespace testsupport {

using varnex::Rule;
using varnex::Symbol;
using varnex::SymbolType;

namespace {

// Each command keyword is a verb and a noun joined by "_", as in "create_table".
const std::vector<std::string> verbs = {
    "create", "drop",  "alter", "show", "grant", "revoke", "load",   "dump",   "lock",   "unlock",
    "open",   "close", "start", "stop", "pause", "resume", "attach", "detach", "enable", "disable"};
const std::vector<std::string> nouns = {"table", "index",   "view",    "user",
                                        "role",  "schema",  "trigger", "sequence",
                                        "queue", "channel", "stream",  "report"};

// Rules refer to these terminals by their exact text, so a mark used in a rule body has to be
// listed here.
const std::vector<std::string> punctuation = {
    ";", ",",  "(", ")",  "[", "]", "{", "}", "=", ":=", "==", "<>",
    "<", "<=", ">", ">=", "+", "-", "*", "/", "%", "^",  ".",  "&"};
const std::vector<std::string> wordKeywords = {
    "or",  "xor",  "and",   "not",  "true", "false", "null",  "mod", "div",    "with",
    "to",  "from", "if",    "then", "else", "end",   "while", "do",  "repeat", "until",
    "for", "in",   "begin", "loop", "try",  "catch", "case",  "when"};

/// Symbols by name, terminals first, and rules by the names of their symbols.
class GrammarMaker {
public:
    explicit GrammarMaker(Grammar& grammar) : _g(grammar) {}

    // The number given out is the symbol's position in the symbol list, so the list may grow at
    // its end only. Registering a name twice leaves both rows in place and makes later lookups
    // find the newer one.
    int32_t terminal(const std::string& name, SymbolType type = SymbolType::Terminal) {
        const auto id = static_cast<int32_t>(_g.symbols.size());
        _g.symbols.emplace_back(name, type, id);
        _ids[name] = id;
        return id;
    }

    /// A nonterminal is made on its first mention.
    int32_t symbol(const std::string& name) {
        if (const auto it = _ids.find(name); it != _ids.end())
            return it->second;
        // The leading "<" is the sole test for a nonterminal. An unknown "thne" raises an error,
        // but an unknown "<Exprr>", or a mark such as "<=" that was not registered, becomes a new
        // nonterminal without rules.
        if (name.empty() || name.front() != '<')
            throw std::invalid_argument("unknown terminal " + name);
        return terminal(name, SymbolType::NonTerminal);
    }

    int32_t rule(const std::string& head, const std::vector<std::string>& body) {
        std::vector<int32_t> ids;
        const int32_t headId = symbol(head);
        for (const std::string& name : body)
            ids.push_back(symbol(name));
        _g.rules.emplace_back(headId, ids);
        return static_cast<int32_t>(_g.rules.size() - 1);
    }

private:
    Grammar& _g;
    std::map<std::string, int32_t> _ids;
};

std::u32string ascii(std::string_view text) {
    return std::u32string(text.begin(), text.end());
}

std::u32string asciiRange(char first, char last) {
    std::u32string chars;
    for (char c = first; c <= last; ++c)
        chars += static_cast<char32_t>(c);
    return chars;
}

void addExpressionRules(GrammarMaker& m) {
    m.rule("<Expr>", {"<Or Exp>"});
    // Left-associative binary levels, loosest first.
    const std::vector<std::pair<std::string, std::vector<std::string>>> levels = {
        {"<Or Exp>", {"or"}},
        {"<Xor Exp>", {"xor"}},
        {"<And Exp>", {"and"}},
    };
    // Each level is left-recursive and takes its right operand from the next tighter one. For i =
    // 0 the rules are "<Or Exp> or <Xor Exp>" and a plain <Xor Exp>; the last level hands on to
    // <Not Exp>.
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::string next = i + 1 < levels.size() ? levels[i + 1].first : "<Not Exp>";
        for (const std::string& op : levels[i].second)
            m.rule(levels[i].first, {levels[i].first, op, next});
        m.rule(levels[i].first, {next});
    }
    m.rule("<Not Exp>", {"not", "<Not Exp>"});
    m.rule("<Not Exp>", {"<Compare Exp>"});
    // Both operands are <Add Exp>, so comparisons do not chain: "a < b < c" needs parentheses.
    for (const char* op : {"==", "<>", "<", "<=", ">", ">="})
        m.rule("<Compare Exp>", {"<Add Exp>", op, "<Add Exp>"});
    m.rule("<Compare Exp>", {"<Add Exp>"});
    for (const char* op : {"+", "-", "&"})
        m.rule("<Add Exp>", {"<Add Exp>", op, "<Mult Exp>"});
    m.rule("<Add Exp>", {"<Mult Exp>"});
    for (const char* op : {"*", "/", "%", "mod", "div"})
        m.rule("<Mult Exp>", {"<Mult Exp>", op, "<Power Exp>"});
    m.rule("<Mult Exp>", {"<Power Exp>"});
    // Recursion on the right makes powers group from the right: "2 ^ 3 ^ 2" is "2 ^ (3 ^ 2)". The
    // left operand is a <Negate Exp>, so "-2 ^ 2" is "(-2) ^ 2".
    m.rule("<Power Exp>", {"<Negate Exp>", "^", "<Power Exp>"});
    m.rule("<Power Exp>", {"<Negate Exp>"});
    m.rule("<Negate Exp>", {"-", "<Negate Exp>"});
    m.rule("<Negate Exp>", {"<Postfix Exp>"});
    m.rule("<Postfix Exp>", {"<Postfix Exp>", ".", "Identifier"});
    m.rule("<Postfix Exp>", {"<Postfix Exp>", "[", "<Expr>", "]"});
    m.rule("<Postfix Exp>", {"<Postfix Exp>", "(", "<Expr List>", ")"});
    m.rule("<Postfix Exp>", {"<Postfix Exp>", "(", ")"});
    m.rule("<Postfix Exp>", {"<Value>"});
    for (const char* value : {"Identifier", "Number", "String", "true", "false", "null"})
        m.rule("<Value>", {value});
    m.rule("<Value>", {"(", "<Expr>", ")"});
    m.rule("<Value>", {"[", "<Expr List>", "]"});
    m.rule("<Value>", {"[", "]"});
    m.rule("<Expr List>", {"<Expr List>", ",", "<Expr>"});
    m.rule("<Expr List>", {"<Expr>"});
}

void addStatementRules(GrammarMaker& m) {
    m.rule("<Program>", {"<Stmt List>"});
    m.rule("<Stmt List>", {"<Stmt List>", "<Stmt>"});
    // A list has at least one statement: "begin end" does not parse, while "begin ; end" does,
    // through the empty statement.
    m.rule("<Stmt List>", {"<Stmt>"});
    m.rule("<Stmt>", {"<Command>", ";"});
    m.rule("<Stmt>", {"Identifier", ":=", "<Expr>", ";"});
    m.rule("<Stmt>", {";"});
    // Both forms of if close with "end", so an else has just one if it can belong to and nested
    // ifs stay unambiguous.
    const std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>> blocks = {
        {"<If Stmt>",
         {{"if", "<Expr>", "then", "<Stmt List>", "end"},
          {"if", "<Expr>", "then", "<Stmt List>", "else", "<Stmt List>", "end"}}},
        {"<While Stmt>", {{"while", "<Expr>", "do", "<Stmt List>", "end"}}},
        {"<Repeat Stmt>", {{"repeat", "<Stmt List>", "until", "<Expr>", ";"}}},
        {"<For Stmt>",
         {{"for", "Identifier", "in", "<Expr>", "do", "<Stmt List>", "end"},
          {"for", "Identifier", ":=", "<Expr>", "to", "<Expr>", "do", "<Stmt List>", "end"}}},
        {"<Begin Stmt>", {{"begin", "<Stmt List>", "end"}}},
        {"<Loop Stmt>", {{"loop", "<Stmt List>", "end"}}},
        {"<Try Stmt>", {{"try", "<Stmt List>", "catch", "Identifier", "do", "<Stmt List>", "end"}}},
        {"<Group Stmt>", {{"{", "<Stmt List>", "}"}}},
        {"<Case Stmt>", {{"case", "<Expr>", "<When List>", "end"}}},
    };
    for (const auto& [name, forms] : blocks) {
        m.rule("<Stmt>", {name});
        for (const std::vector<std::string>& body : forms)
            m.rule(name, body);
    }
    m.rule("<When List>", {"<When List>", "<When>"});
    m.rule("<When List>", {"<When>"});
    // A branch needs no closing word, because neither "when" nor "end" can start a statement.
    m.rule("<When>", {"when", "<Expr>", "then", "<Stmt List>"});
}

/// Each command has two forms, by turns one of these shapes.
void addCommandRules(GrammarMaker& m, const std::vector<std::string>& keywords) {
    const std::vector<std::vector<std::vector<std::string>>> shapes = {
        {{"<Expr>"}, {"<Expr>", "with", "<Expr>"}},
        {{"Identifier", "=", "<Expr>"}, {"Identifier", "=", "<Expr>", "with", "<Expr>"}},
        {{"<Expr List>"}, {"<Expr List>", "to", "<Expr>"}},
        {{"Identifier", "(", ")"}, {"Identifier", "(", "<Expr List>", ")", "with", "<Expr>"}},
        {{"Identifier", "from", "<Expr>"}, {"Identifier", "from", "<Expr>", "to", "<Expr>"}},
    };
    // The five pairs of shapes are dealt out in turn. For k = 12, drop_table, 12 % 5 is 2, so its
    // forms are "drop_table <Expr List>" and "drop_table <Expr List> to <Expr>".
    for (size_t k = 0; k < keywords.size(); ++k) {
        // bigSampleText finds the command rules by the " Cmd>" ending of this name, so the two
        // have to change together.
        const std::string name = "<" + keywords[k] + " Cmd>";
        m.rule("<Command>", {name});
        for (const std::vector<std::string>& shape : shapes[k % shapes.size()]) {
            std::vector<std::string> body = {keywords[k]};
            body.insert(body.end(), shape.begin(), shape.end());
            m.rule(name, body);
        }
    }
}

std::vector<std::string> commandKeywords() {
    std::vector<std::string> keywords;
    for (const std::string& verb : verbs)
        for (const std::string& noun : nouns)
            keywords.push_back(verb + "_" + noun);
    return keywords;
}

Grammar makeBigGrammar() {
    Grammar g;
    g.name = "Big";
    g.ver = "1.0";
    g.author = "Kellorn Project";
    g.about = "A command language of many statement forms, for the benchmark";
    g.caseSensitive = true;
    GrammarMaker m(g);
    std::vector<TokenPattern> tokens;
    // Registers a terminal and its fixed text in one step, which ties the token to the right
    // symbol number. Name and text differ for the comment marks alone.
    auto literal = [&](const std::string& text, SymbolType type, const std::string& name) {
        tokens.push_back({m.terminal(name, type), Pattern::text(ascii(text)), 0});
    };
    m.terminal("EOF", SymbolType::Eof);
    m.terminal("Error", SymbolType::Error);
    tokens.push_back({m.terminal("Whitespace", SymbolType::Whitespace),
                      Pattern::oneOrMore(Pattern::anyOf(U" \t\r\n")), 0});
    literal("//", SymbolType::CommentLine, "Comment Line");
    literal("/*", SymbolType::CommentStart, "Comment Start");
    literal("*/", SymbolType::CommentEnd, "Comment End");
    const std::u32string letters = asciiRange('A', 'Z') + asciiRange('a', 'z') + U"_";
    const std::u32string digits = asciiRange('0', '9');
    // Keywords such as create_table fit this pattern as well. The 1 that closes this entry,
    // against 0 in all the others, marks it off from them.
    tokens.push_back({m.terminal("Identifier"),
                      Pattern::sequence({Pattern::anyOf(letters),
                                         Pattern::zeroOrMore(Pattern::anyOf(letters + digits))}),
                      1});
    tokens.push_back({m.terminal("Number"),
                      Pattern::sequence({Pattern::oneOrMore(Pattern::anyOf(digits)),
                                         Pattern::optional(Pattern::sequence(
                                             {Pattern::text(U"."),
                                              Pattern::oneOrMore(Pattern::anyOf(digits))}))}),
                      0});
    // Tab and printable ASCII except the quote and the backslash: a string has no escapes and
    // cannot run over a line end.
    std::u32string stringChars = U"\t";
    for (char32_t c : asciiRange(' ', '~'))
        if (c != U'"' && c != U'\\')
            stringChars += c;
    tokens.push_back(
        {m.terminal("String"),
         Pattern::sequence({Pattern::text(U"\""), Pattern::zeroOrMore(Pattern::anyOf(stringChars)),
                            Pattern::text(U"\"")}),
         0});
    // Name and text are the same here, and terminalText relies on that when it prints a symbol by
    // its name.
    for (const std::string& text : punctuation)
        literal(text, SymbolType::Terminal, text);
    for (const std::string& text : wordKeywords)
        literal(text, SymbolType::Terminal, text);
    const std::vector<std::string> keywords = commandKeywords();
    for (const std::string& text : keywords)
        literal(text, SymbolType::Terminal, text);

    // Numbers 0 to 300 are taken by now, by 9 named symbols, 24 marks, 28 words and 240 command
    // keywords, so <Program>, the first head, becomes symbol 301.
    addStatementRules(m);
    addExpressionRules(m);
    addCommandRules(m, keywords);
    g.startSymbolIndex = m.symbol("<Program>");

    DfaTables dfa = buildDfa(tokens);
    g.charSets = std::move(dfa.charSets);
    g.dfaStates = std::move(dfa.states);
    // This reads the symbols, the rules and the start symbol, so all three have to be complete
    // before the call.
    g.lalrStates = buildLalrStates(g.symbols, g.rules, g.startSymbolIndex);
    g.initialDFAState = 0;
    g.initialLALRState = 0;
    return g;
}

/// Texts derived from the grammar's rules, tokens apart by one space.
class SentenceMaker {
public:
    explicit SentenceMaker(const Grammar& g) : _g(g) {
        // The fewest terminals each nonterminal derives.
        _cost.assign(g.symbols.size(), INT_MAX);
        for (const Symbol& s : g.symbols)
            if (s.type != SymbolType::NonTerminal)
                _cost[s.id] = 1;
        // Goes over the rules until a pass lowers nothing, as a cost may rest on a head that is
        // settled later. <Stmt> gets 1 from its ";" rule in the first pass, <Stmt List> gets 1 in
        // the second and <Program> in the third.
        for (bool lowered = true; lowered;) {
            lowered = false;
            for (size_t r = 0; r < g.rules.size(); ++r) {
                const long cost = ruleCost(static_cast<int32_t>(r));
                const int32_t head = g.rules[r].symbolIndex;
                if (cost < _cost[head]) {
                    _cost[head] = static_cast<int>(cost);
                    lowered = true;
                }
            }
        }
        _rulesOf.resize(g.symbols.size());
        for (size_t r = 0; r < g.rules.size(); ++r)
            _rulesOf[g.rules[r].symbolIndex].push_back(static_cast<int32_t>(r));
    }

    // Calls derive for each symbol of the body one level deeper, and derive calls back here with
    // the rule it has picked. Both append to out, so the text grows from left to right.
    void deriveRule(int32_t rule, int depth, std::string& out) {
        for (int32_t s : _g.rules[rule].subSymbolIndicies)
            derive(s, depth + 1, out);
    }

    void derive(int32_t symbol, int depth, std::string& out) {
        const Symbol& s = _g.symbols[symbol];
        if (s.type != SymbolType::NonTerminal) {
            out += terminalText(s);
            out += ' ';
            return;
        }
        const std::vector<int32_t>& choices = _rulesOf[symbol];
        // Free choices near the top, mostly one of the shortest forms further down, so that
        // texts stay small while every rule has its chance.
        if (depth < 3 || (depth < 20 && _random() % 4 == 0)) {
            deriveRule(choices[_random() % choices.size()], depth, out);
            return;
        }
        // _cost holds the least cost among the symbol's rules, so this list gets at least one
        // entry. From depth 20 on just these rules are used, which brings the derivation to an
        // end: <Stmt> becomes ";", and <Expr> runs down single-symbol rules to one value.
        std::vector<int32_t> shortest;
        for (int32_t rule : choices)
            if (ruleCost(rule) == _cost[symbol])
                shortest.push_back(rule);
        deriveRule(shortest[_random() % shortest.size()], depth, out);
    }

    int32_t symbolNamed(const std::string& name) const {
        for (const Symbol& s : _g.symbols)
            if (s.name == name)
                return s.id;
        throw std::invalid_argument("no symbol " + name);
    }

    uint32_t random() { return _random(); }

private:
    long ruleCost(int32_t rule) const {
        long cost = 0;
        for (int32_t s : _g.rules[rule].subSymbolIndicies)
            cost += _cost[s];
        return cost;
    }

    std::string terminalText(const Symbol& s) {
        // "create_tablespace" begins with the keyword create_table, so it stays one identifier
        // only if the lexer takes the longest match.
        static const std::vector<std::string> identifiers = {
            "a", "total", "x_1", "Name", "v9", "create_tablespace", "_tmp"};
        static const std::vector<std::string> numbers = {"0", "42", "3.14", "7", "1000"};
        static const std::vector<std::string> strings = {"\"text\"", "\"a b\"", "\"\"", "\"it's\""};
        if (s.name == "Identifier")
            return identifiers[_random() % identifiers.size()];
        if (s.name == "Number")
            return numbers[_random() % numbers.size()];
        if (s.name == "String")
            return strings[_random() % strings.size()];
        return s.name;
    }

    const Grammar& _g;
    std::vector<int> _cost;
    std::vector<std::vector<int32_t>> _rulesOf;
    // The standard fixes the output of minstd_rand for a given seed, and plain remainders avoid
    // the library's distributions, whose results may differ between implementations.
    std::minstd_rand _random{20261221};
};

} // namespace

const Grammar& bigGrammar() {
    // The first call builds the tables and later calls return the same object. If building throws,
    // the next call tries again.
    static const Grammar grammar = makeBigGrammar();
    return grammar;
}

std::string bigSampleText(size_t bytes) {
    const Grammar& g = bigGrammar();
    SentenceMaker maker(g);
    std::string text;
    size_t statements = 0;
    auto endStatement = [&] {
        text += '\n';
        ++statements;
        // The newline ends the line comment; without it the next statement would be swallowed.
        // Statement 130 is followed by both kinds of comment, this one first.
        if (statements % 10 == 0)
            text += "// statement " + std::to_string(statements) + "\n";
        if (statements % 13 == 0)
            text += "/* a block\n   comment */ ";
    };
    const int32_t command = maker.symbolNamed("<Command>");
    // 240 commands with two forms each give 480 statements here, whatever size is asked for.
    for (size_t r = 0; r < g.rules.size(); ++r) {
        const std::string& head = g.symbols[g.rules[r].symbolIndex].name;
        if (head.ends_with(" Cmd>") && g.rules[r].symbolIndex != command) {
            maker.deriveRule(static_cast<int32_t>(r), 1, text);
            // The derivation starts below <Stmt>, so the semicolon that its command rule would add
            // is written here.
            text += ";";
            endStatement();
        }
    }
    const int32_t statement = maker.symbolNamed("<Stmt>");
    // The size is checked between statements, so no statement is cut short and the text may run
    // past the size asked for.
    while (text.size() < bytes) {
        maker.derive(statement, 0, text);
        endStatement();
    }
    return text;
}

} // namespace testsupport
