#include "inputs.h"

#include <stdexcept>

namespace bench {

namespace {

// Widest pieces the generator writes; budgets below are checked against them so that no
// piece runs past the requested size.
constexpr size_t maxDigits = 6;
constexpr size_t maxWhitespace = 2;
constexpr size_t maxFlatTerm = 1 + maxDigits;                      // "-123456"
constexpr size_t maxSeparator = 2 * maxWhitespace + 1;             // "\r\n+\r\n"
constexpr size_t maxParenOverhead = 1 + 1 + 2 * maxWhitespace + 1; // "-(" ... ")"
constexpr size_t minBranchBudget = 48;
constexpr size_t minChunk = 1024;
constexpr size_t maxChunk = 64 * 1024;

/// splitmix64: a fixed, portable sequence (the standard distributions differ between
/// library versions).
class Random {
public:
    explicit Random(uint64_t seed) : _state(seed) {}
    uint64_t next() {
        uint64_t z = (_state += 0x9e3779b97f4a7c15);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        return z ^ (z >> 31);
    }
    /// A number in [0, bound).
    size_t below(size_t bound) { return static_cast<size_t>(next() % bound); }
    bool percent(size_t chance) { return below(100) < chance; }

private:
    uint64_t _state;
};

/// Appends to one text, never past its limit.
class Generator {
public:
    Generator(std::string& out, uint64_t seed) : _out(out), _random(seed) {}

    /// An expression of at most `budget` bytes (budget >= maxFlatTerm) inside `depth`
    /// parentheses.
    void expression(size_t depth, size_t budget) {
        if (depth >= maxParenDepth || budget < minBranchBudget) {
            flatChain(budget);
            return;
        }
        // Mostly two to four operands; a lone operand nests one level deeper.
        const size_t operands = _random.percent(20) ? 1 : 2 + _random.below(3);
        const size_t share = budget / operands;
        const size_t end = _out.size() + budget;
        for (size_t i = 0; i < operands; ++i) {
            if (i > 0) {
                if (end - _out.size() < maxSeparator + maxFlatTerm)
                    break;
                separator();
            }
            const size_t left = end - _out.size();
            const size_t piece = i + 1 == operands ? left : std::min(share, left);
            if (piece >= maxParenOverhead + minBranchBudget / 2 && _random.percent(90))
                parenthesised(depth, piece);
            else
                flatTerm();
        }
    }

    /// One more top-level operand of at most `budget` bytes, after an operator when the text
    /// already holds one.
    void operand(size_t budget) {
        if (!_out.empty())
            separator();
        expression(0, budget);
    }

    /// Fills exactly `size` bytes after what is written; the text so far ends after an operand.
    void finish(size_t size) {
        size_t left = size;
        if (_out.empty()) {
            const size_t digits = std::min(left, maxDigits);
            number(digits);
            left -= digits;
        }
        while (left > maxSeparator + maxFlatTerm) {
            const size_t before = _out.size();
            separator();
            flatTerm();
            left -= _out.size() - before;
        }
        if (left == 1) {
            _out += ' ';
        } else if (left > 1) {
            _out += binaryOperator();
            number(left - 1);
        }
    }

private:
    void flatChain(size_t budget) {
        const size_t end = _out.size() + budget;
        flatTerm();
        while (end - _out.size() >= maxSeparator + maxFlatTerm && !_random.percent(15)) {
            separator();
            flatTerm();
        }
    }

    void parenthesised(size_t depth, size_t budget) {
        const size_t end = _out.size() + budget;
        if (_random.percent(15))
            _out += '-';
        _out += '(';
        whitespace();
        // Room for the closing whitespace and parenthesis stays free.
        expression(depth + 1, end - _out.size() - maxWhitespace - 1);
        whitespace();
        _out += ')';
    }

    /// A number, negated now and then; one negation at most, as the grammar allows.
    void flatTerm() {
        if (_random.percent(15))
            _out += '-';
        number(_random.percent(50) ? 1 : 1 + _random.below(maxDigits));
    }

    void number(size_t digits) {
        for (size_t i = 0; i < digits; ++i)
            _out += static_cast<char>('0' + _random.below(10));
    }

    /// An operator between whitespace; a unary minus may follow a binary one ("1 - -2").
    void separator() {
        whitespace();
        _out += binaryOperator();
        whitespace();
    }

    char binaryOperator() { return "+-*/"[_random.below(4)]; }

    void whitespace() {
        const size_t roll = _random.below(100);
        if (roll < 55)
            return;
        if (roll < 85)
            _out += ' ';
        else if (roll < 90)
            _out += '\t';
        else if (roll < 95)
            _out += '\n';
        else if (roll < 98)
            _out += "\r\n";
        else
            _out += "  ";
    }

    std::string& _out;
    Random _random;
};

} // namespace

std::string makeUnmatchedInput(size_t size) {
    if (size < 3)
        throw std::invalid_argument("a run of unmatched characters needs at least three bytes");
    return "1+" + std::string(size - 3, '?') + "2";
}

std::string makeCalcInput(size_t size, uint64_t seed) {
    if (size == 0)
        throw std::invalid_argument("an input needs at least one byte");
    std::string text;
    text.reserve(size);
    Generator generator(text, seed);
    Random chunks(seed ^ 0xc0ffee);
    // Top-level operands of bounded size keep the outermost chain of operators short.
    while (size - text.size() > maxChunk + maxSeparator)
        generator.operand(minChunk + chunks.below(maxChunk - minChunk));
    generator.finish(size - text.size());
    return text;
}

} // namespace bench
