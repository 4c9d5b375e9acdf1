/*
 * Turns a grammar into the action table of an LALR(1) parser. The builder's constructor runs the
 * steps in a fixed order, each reading what the earlier ones stored: check the grammar, add the
 * augmented rule, number the items, then compute FIRST sets, states and look-aheads. The table is
 * read off the finished members afterwards. An item (a rule with a dot position) is one integer,
 * and an item within a state has a node number, the state's base plus the item's position, which
 * indexes the look-ahead sets.
 */
#include "support/lalrbuilder.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

namespace testsupport {

using varnex::LALRAction;
using varnex::Rule;
using varnex::Symbol;
using varnex::SymbolType;

namespace {

/// A set of symbol indexes.
class SymbolSet {
public:
    // Rounds up to whole words: 70 symbols take (70 + 63) / 64 = 2 words, and symbol 70 would be
    // bit 6 of the second. Indexes are not checked, so callers must stay below the size.
    explicit SymbolSet(size_t size = 0) : _words((size + 63) / 64) {}
    void insert(size_t index) { _words[index / 64] |= uint64_t{1} << (index % 64); }
    bool contains(size_t index) const { return _words[index / 64] >> (index % 64) & 1; }
    /// Adds the other set's members; true when that added any.
    bool merge(const SymbolSet& other) {
        // Both sets must have been made with the same size, as the loop runs over this set's words
        // and indexes the other's. The result tells the fixed-point loops whether another round is
        // needed.
        bool grew = false;
        for (size_t i = 0; i < _words.size(); ++i) {
            const uint64_t merged = _words[i] | other._words[i];
            grew |= merged != _words[i];
            _words[i] = merged;
        }
        return grew;
    }
    bool empty() const {
        for (uint64_t word : _words)
            if (word != 0)
                return false;
        return true;
    }

private:
    std::vector<uint64_t> _words;
};

class Builder {
public:
    Builder(const std::vector<Symbol>& symbols, const std::vector<Rule>& rules, int32_t startSymbol)
        : _symbols(symbols), _rules(rules), _augmented(static_cast<int32_t>(rules.size())) {
        // Has to run before the augmented rule is added, whose head of -1 it would reject, and
        // before rule heads are used as indexes below.
        checkGrammar(startSymbol);
        _rules.emplace_back(-1, std::vector<int32_t>{startSymbol});
        _rulesOf.resize(symbols.size());
        // Goes over the caller's rules, not the member, so the augmented rule with its head of -1
        // is left out.
        for (size_t r = 0; r < rules.size(); ++r)
            _rulesOf[rules[r].symbolIndex].push_back(static_cast<int32_t>(r));
        // A rule with n body symbols gets n + 1 consecutive items, so adding 1 to an item moves
        // its dot one symbol on. Bodies of 2, 0 and 1 symbols give items 0 to 2, 3, and 4 to 5,
        // with bases 0, 3 and 4.
        for (const Rule& rule : _rules) {
            _itemBase.push_back(static_cast<int32_t>(_itemRule.size()));
            for (size_t dot = 0; dot <= rule.subSymbolIndicies.size(); ++dot) {
                _itemRule.push_back(static_cast<int32_t>(_itemBase.size() - 1));
                _itemDot.push_back(static_cast<int32_t>(dot));
            }
        }
        computeFirstSets();
        buildStates();
        computeLookAheads();
    }

    std::vector<varnex::LALRState> actions() const {
        std::vector<varnex::LALRState> table;
        for (size_t s = 0; s < _states.size(); ++s) {
            // Keyed by symbol, so the row comes out in symbol order and a second action for the
            // same symbol is noticed as a conflict, whether shift against reduce or reduce against
            // reduce.
            std::map<int32_t, LALRAction> chosen;
            auto add = [&](const LALRAction& action) {
                const auto [it, added] = chosen.emplace(action.symbolId, action);
                if (!added)
                    throw std::invalid_argument("conflict in state " + std::to_string(s) + " on " +
                                                _symbols[action.symbolId].name);
            };
            for (const auto& [symbol, target] : _states[s].gotos)
                add(LALRAction(
                    symbol, isTerminal(symbol) ? LALRAction::Type::Shift : LALRAction::Type::Goto,
                    target));
            const State& state = _states[s];
            for (size_t pos = 0; pos < state.items.size(); ++pos) {
                const int32_t item = state.items[pos];
                const int32_t rule = _itemRule[item];
                // Items with a symbol after the dot are covered by the gotos above; only finished
                // ones reduce or accept.
                if (nextSymbol(item) >= 0)
                    continue;
                // The finished augmented item accepts on EOF without consulting its look-aheads.
                // It still goes through the conflict check: a rule S -> S would also want to
                // reduce on EOF in this state, and that raises.
                if (rule == _augmented) {
                    add(LALRAction(_eof, LALRAction::Type::Accept, 0));
                    continue;
                }
                const SymbolSet& lookAheads = _lookAheads[state.nodeBase + pos];
                // The rule number is valid for the caller as it stands, because the augmented rule
                // comes after all of the caller's.
                for (size_t symbol = 0; symbol < _symbols.size(); ++symbol)
                    if (lookAheads.contains(symbol))
                        add(LALRAction(static_cast<int32_t>(symbol), LALRAction::Type::Reduce,
                                       rule));
            }
            std::vector<LALRAction> row;
            for (const auto& [symbol, action] : chosen)
                row.push_back(action);
            table.emplace_back(std::move(row));
        }
        return table;
    }

private:
    struct State {
        std::vector<int32_t> items;                     ///< kernel items first, then the closure's
        std::vector<std::pair<int32_t, int32_t>> gotos; ///< (symbol, target) by symbol
        int32_t nodeBase = 0;                           ///< the look-ahead node of its first item
    };

    bool isTerminal(int32_t symbol) const {
        const SymbolType type = _symbols[symbol].type;
        return type == SymbolType::Terminal || type == SymbolType::Eof;
    }

    /// The symbol after the item's dot, or -1 at the end of its rule.
    int32_t nextSymbol(int32_t item) const {
        const std::vector<int32_t>& body = _rules[_itemRule[item]].subSymbolIndicies;
        const auto dot = static_cast<size_t>(_itemDot[item]);
        return dot < body.size() ? body[dot] : -1;
    }

    void checkGrammar(int32_t startSymbol) {
        // The range is tested before the type is read. Once the rules have passed, the other
        // methods index by their symbols without checking.
        auto isNonTerminal = [&](int32_t symbol) {
            return symbol >= 0 && static_cast<size_t>(symbol) < _symbols.size() &&
                   _symbols[symbol].type == SymbolType::NonTerminal;
        };
        // With several EOF symbols the last one counts. EOF inside a rule's body is rejected
        // below, since only nonterminals and symbols of type Terminal may stand there.
        _eof = -1;
        for (size_t i = 0; i < _symbols.size(); ++i)
            if (_symbols[i].type == SymbolType::Eof)
                _eof = static_cast<int32_t>(i);
        if (_eof < 0 || !isNonTerminal(startSymbol))
            throw std::invalid_argument("the grammar needs an EOF symbol and a start nonterminal");
        for (const Rule& rule : _rules) {
            if (!isNonTerminal(rule.symbolIndex))
                throw std::invalid_argument("a rule's head is not a nonterminal");
            for (int32_t symbol : rule.subSymbolIndicies)
                if (!isNonTerminal(symbol) &&
                    !(symbol >= 0 && static_cast<size_t>(symbol) < _symbols.size() &&
                      _symbols[symbol].type == SymbolType::Terminal))
                    throw std::invalid_argument("a rule's body holds a symbol of no rule");
        }
    }

    void computeFirstSets() {
        const size_t count = _symbols.size();
        _first.assign(count, SymbolSet(count));
        _nullable.assign(count, false);
        for (size_t s = 0; s < count; ++s)
            if (isTerminal(static_cast<int32_t>(s)))
                _first[s].insert(s);
        // Repeats until nothing grows, because rules can refer to each other or to themselves. A
        // body adds the FIRST sets of its symbols up to and including the first that cannot be
        // empty: for A -> B c with B nullable, A gets those of B and c. An empty body never enters
        // the inner loop and so makes its head nullable.
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t r = 0; r < _rules.size(); ++r) {
                const Rule& rule = _rules[r];
                // The augmented rule's head is -1 and has no set to index.
                if (static_cast<int32_t>(r) == _augmented)
                    continue;
                bool allNullable = true;
                for (int32_t symbol : rule.subSymbolIndicies) {
                    grew |= _first[rule.symbolIndex].merge(_first[symbol]);
                    if (!_nullable[symbol]) {
                        allNullable = false;
                        break;
                    }
                }
                if (allNullable && !_nullable[rule.symbolIndex]) {
                    _nullable[rule.symbolIndex] = true;
                    grew = true;
                }
            }
        }
        // Per item: FIRST of what follows the symbol after its dot, and whether that can be empty.
        _restFirst.assign(_itemRule.size(), SymbolSet(count));
        _restNullable.assign(_itemRule.size(), true);
        for (size_t item = 0; item < _itemRule.size(); ++item) {
            const std::vector<int32_t>& body = _rules[_itemRule[item]].subSymbolIndicies;
            // Starts one past the symbol after the dot. For A -> . B c the rest is c, so the set
            // is {c} and not nullable; for A -> . B nothing follows and the flag stays true, which
            // lets look-aheads pass through.
            for (size_t i = static_cast<size_t>(_itemDot[item]) + 1; i < body.size(); ++i) {
                _restFirst[item].merge(_first[body[i]]);
                if (!_nullable[body[i]]) {
                    _restNullable[item] = false;
                    break;
                }
            }
        }
    }

    void buildStates() {
        // States are told apart by their sorted kernels alone, since the closure follows from the
        // kernel.
        std::map<std::vector<int32_t>, int32_t> stateOf;
        std::vector<std::vector<int32_t>> kernels = {{_itemBase[_augmented]}};
        stateOf.emplace(kernels[0], 0);
        // Storing the state's number instead of a flag saves clearing the vector for each state;
        // SIZE_MAX equals no state's number.
        std::vector<size_t> addedIn(_rules.size(), SIZE_MAX); // the state a rule's item joined
        int32_t nodes = 0;
        for (size_t s = 0; s < kernels.size(); ++s) {
            State state;
            state.items = kernels[s];
            state.nodeBase = nodes;
            // The list grows while it is walked, so items added by the closure are expanded as
            // well. None is added twice: the kernels made below have their dot past the first
            // symbol, and the augmented rule in state 0 is not in _rulesOf.
            for (size_t i = 0; i < state.items.size(); ++i) {
                const int32_t symbol = nextSymbol(state.items[i]);
                if (symbol < 0 || isTerminal(symbol))
                    continue;
                for (int32_t rule : _rulesOf[symbol])
                    if (addedIn[rule] != s) {
                        addedIn[rule] = s;
                        state.items.push_back(_itemBase[rule]);
                    }
            }
            std::map<int32_t, std::vector<int32_t>> advanced;
            for (int32_t item : state.items) {
                const int32_t symbol = nextSymbol(item);
                if (symbol >= 0)
                    advanced[symbol].push_back(item + 1);
            }
            // The map yields symbols in ascending order, which makes the numbering of new states
            // repeatable and leaves the gotos sorted. Each kernel is sorted first so that one
            // reached by another path is recognized.
            for (auto& [symbol, kernel] : advanced) {
                std::sort(kernel.begin(), kernel.end());
                const auto [it, added] =
                    stateOf.emplace(kernel, static_cast<int32_t>(kernels.size()));
                if (added)
                    kernels.push_back(kernel);
                state.gotos.emplace_back(symbol, it->second);
            }
            // Nodes are numbered without gaps: if state 0 has 5 items, state 1 starts at node 5.
            nodes += static_cast<int32_t>(state.items.size());
            _states.push_back(std::move(state));
        }
        _nodeCount = nodes;
    }

    /// The look-ahead node of an item of a state; the item must be in it.
    int32_t node(const State& state, int32_t item) const {
        // The item looked for has just moved over a symbol, so it belongs to the kernel at the
        // front and the search ends early.
        for (size_t pos = 0; pos < state.items.size(); ++pos)
            if (state.items[pos] == item)
                return state.nodeBase + static_cast<int32_t>(pos);
        throw std::logic_error("item missing from its state");
    }

    void computeLookAheads() {
        const size_t count = _symbols.size();
        _lookAheads.assign(_nodeCount, SymbolSet(count));
        // Per node, the nodes that must receive all its look-aheads. These links are only recorded
        // in the pass over the states; the work list further down carries the sets along them.
        std::vector<std::vector<int32_t>> carriedTo(_nodeCount);
        for (const State& state : _states) {
            // Where each rule's first item stands in this state.
            std::map<int32_t, int32_t> closureNode;
            for (size_t pos = 0; pos < state.items.size(); ++pos)
                if (_itemDot[state.items[pos]] == 0)
                    closureNode[_itemRule[state.items[pos]]] =
                        state.nodeBase + static_cast<int32_t>(pos);
            std::map<int32_t, int32_t> gotoOf(state.gotos.begin(), state.gotos.end());
            for (size_t pos = 0; pos < state.items.size(); ++pos) {
                const int32_t item = state.items[pos];
                const int32_t from = state.nodeBase + static_cast<int32_t>(pos);
                const int32_t symbol = nextSymbol(item);
                if (symbol < 0)
                    continue;
                // An item keeps its look-aheads when its dot moves on in the goto state.
                carriedTo[from].push_back(node(_states[gotoOf.at(symbol)], item + 1));
                if (isTerminal(symbol))
                    continue;
                // For an item A -> x . B y, each rule of B can be followed by whatever y starts
                // with. When y can be empty, it can also be followed by whatever follows A, hence
                // the link.
                for (int32_t rule : _rulesOf[symbol]) {
                    const int32_t to = closureNode.at(rule);
                    _lookAheads[to].merge(_restFirst[item]);
                    if (_restNullable[item])
                        carriedTo[from].push_back(to);
                }
            }
        }
        // Node 0 is the augmented start item, the first item of state 0; what follows the whole
        // input is EOF.
        _lookAheads[0].insert(static_cast<size_t>(_eof));
        std::vector<int32_t> work;
        std::vector<bool> queued(_nodeCount, false);
        for (int32_t n = 0; n < _nodeCount; ++n)
            if (!_lookAheads[n].empty()) {
                work.push_back(n);
                queued[n] = true;
            }
        // Ends because sets only grow and are bounded by the number of symbols. The flag is
        // cleared when a node is taken out, so a node that grows again later is queued again and
        // passes its new members on.
        while (!work.empty()) {
            const int32_t from = work.back();
            work.pop_back();
            queued[from] = false;
            for (int32_t to : carriedTo[from])
                if (_lookAheads[to].merge(_lookAheads[from]) && !queued[to]) {
                    queued[to] = true;
                    work.push_back(to);
                }
        }
    }

    // A reference, so the caller's symbols must outlive the builder.
    const std::vector<Symbol>& _symbols;
    std::vector<Rule> _rules; ///< the grammar's, and the augmented start rule last
    const int32_t _augmented;
    int32_t _eof = -1;
    std::vector<std::vector<int32_t>> _rulesOf; ///< per nonterminal, its rules
    std::vector<int32_t> _itemBase;             ///< per rule, the item with the dot first
    std::vector<int32_t> _itemRule, _itemDot;   ///< per item
    // These two are indexed by symbol, the two after them by item.
    std::vector<SymbolSet> _first;
    std::vector<bool> _nullable;
    std::vector<SymbolSet> _restFirst;
    std::vector<bool> _restNullable;
    std::vector<State> _states;
    int32_t _nodeCount = 0;
    std::vector<SymbolSet> _lookAheads; ///< per (state, item) node
};

} // namespace

std::vector<varnex::LALRState> buildLalrStates(const std::vector<Symbol>& symbols,
                                               const std::vector<Rule>& rules,
                                               int32_t startSymbol) {
    // A malformed grammar raises in the constructor, a conflict in actions().
    return Builder(symbols, rules, startSymbol).actions();
}

} // namespace testsupport
