// What both calculators' program tests feed them and expect: a script of lines and the whole
// output it gives, and the deep and long expressions neither may recurse over.
#pragma once

#include "kellorn/util/format.h"

#include <string>
#include <utility>
#include <vector>

namespace samplestest {

inline const std::string prompt = "\r\ncalculator>";

using Exchange = std::pair<std::string, std::string>; // a line and its answer

/// The script of the lines, and the output after `opening`: each line's prompt and answer,
/// then the prompt at which the input ends.
inline std::pair<std::string, std::string> dialogue(const std::string& opening,
                                                    const std::vector<Exchange>& exchanges) {
    std::string input;
    std::string output = opening;
    for (const auto& [line, answer] : exchanges) {
        input += line + "\n";
        output += prompt + answer + "\r\n";
    }
    return {input, output + prompt};
}

/// A 100,000-level nesting, a 1 MB sum and 50,000 nested negations, with their results.
inline std::vector<Exchange> deepAndLongExpressions() {
    std::string sum;
    long double total = 1;
    while (sum.size() < 1000000) {
        sum += "12345678+";
        total += 12345678;
    }
    sum += "1";
    const size_t depth = 100000;
    std::string negations;
    for (size_t i = 0; i < depth / 2; ++i)
        negations += "-(";
    negations += "2" + std::string(depth / 2, ')');
    return {
        {std::string(depth, '(') + "1" + std::string(depth, ')'), "1.00000"},
        {sum, kellorn::util::sformat("{:d5}", total)},
        {negations, "2.00000"},
        {std::string(depth, '(') + "1" + std::string(depth - 1, ')'),
         "(1:200001): Unexpected EOF: ''"},
    };
}

} // namespace samplestest
