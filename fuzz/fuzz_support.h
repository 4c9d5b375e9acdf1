// What the fuzz targets share: cutting an input into parts and values, and telling the failures
// the code is meant to raise from findings.
#pragma once

#include "kellorn/util/exception.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// At most `parts` pieces of `text` cut at `separator`; the last piece keeps any further
/// separators.
inline std::vector<std::string_view> split(std::string_view text, char separator, size_t parts) {
    std::vector<std::string_view> pieces;
    while (pieces.size() + 1 < parts) {
        const size_t cut = text.find(separator);
        if (cut == std::string_view::npos)
            break;
        pieces.push_back(text.substr(0, cut));
        text.remove_prefix(cut + 1);
    }
    pieces.push_back(text);
    return pieces;
}

/// Values of fixed size taken from the front of the input; zeros once it runs out.
class ByteSource {
public:
    explicit ByteSource(std::string_view bytes) : bytes(bytes) {}

    template <typename T> T take() {
        T value{};
        const size_t count = std::min(sizeof(T), bytes.size());
        if (count > 0) // an empty view may have no data pointer at all
            std::memcpy(&value, bytes.data(), count);
        bytes.remove_prefix(count);
        return value;
    }
    /// A piece of at most `limit` bytes, its length taken from the input first.
    std::string_view takeText(size_t limit) {
        const size_t count = std::min<size_t>({take<uint8_t>(), limit, bytes.size()});
        const std::string_view text = bytes.substr(0, count);
        bytes.remove_prefix(count);
        return text;
    }
    std::string_view rest() const { return bytes; }

private:
    std::string_view bytes;
};

[[noreturn]] inline void finding(const std::string& what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
    std::abort(); // libFuzzer keeps the input as a crash
}

/// True when `thrown` is one of our exceptions and so is every cause below it.
inline bool oursAllTheWay(std::exception_ptr thrown) {
    while (thrown) {
        try {
            std::rethrow_exception(thrown);
        } catch (const kellorn::util::Exception& e) {
            thrown = e.cause();
            continue;
        } catch (...) {
            return false;
        }
    }
    return true;
}

/// Runs `body`. Our exceptions, down to the last cause, are the clear failures bad input is
/// meant to end in; anything else (std::bad_alloc, std::out_of_range, a foreign cause under our
/// wrapper) is a finding.
template <typename Body> void expectOnlyOurFailures(Body&& body) {
    try {
        body();
    } catch (...) {
        const std::exception_ptr thrown = std::current_exception();
        if (!oursAllTheWay(thrown))
            finding(kellorn::util::standardText(thrown));
    }
}

} // namespace fuzz
