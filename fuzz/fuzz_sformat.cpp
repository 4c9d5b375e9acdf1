// An arbitrary pattern (the input up to its first 0 byte) formatted with values of every kind
// the system formats, made from the bytes after it: through sformat, sformatln and the writer.
#include "fuzz_support.h"

#include "kellorn/util/exception.h"
#include "kellorn/util/format.h"
#include "kellorn/util/writer.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

enum class Colour : int32_t { Red = 2, Blue = -7 };

struct Point {
    int32_t x = 0;
    std::string toString() const { return "Point(" + std::to_string(x) + ")"; }
};

struct Opaque {
    int32_t unused = 0;
};

static_assert(std::numeric_limits<long double>::digits == 64 && sizeof(long double) >= 10,
              "the fuzz target builds x87 80-bit long doubles byte by byte: x86-64 Linux only");

/// Any finite, infinite or not-a-number 80-bit value, with the integer bit the x87 format
/// requires, so that only values arithmetic can make are formatted.
long double extendedFrom(uint64_t mantissa, uint16_t signAndExponent) {
    const uint16_t exponent = signAndExponent & 0x7FFF;
    if (exponent == 0)
        mantissa &= ~(uint64_t{1} << 63); // subnormal or zero
    else
        mantissa |= uint64_t{1} << 63;
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &mantissa, 8);
    std::memcpy(bytes + 8, &signAndExponent, 2);
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::u16string unitsOf(std::string_view bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    if (!units.empty())
        std::memcpy(units.data(), bytes.data(), units.size() * 2);
    return units;
}

std::u32string pointsOf(std::string_view bytes) {
    std::u32string points(bytes.size() / 4, U'\0');
    if (!points.empty())
        std::memcpy(points.data(), bytes.data(), points.size() * 4);
    return points;
}

std::string written; // what the writer wrote, dropped after every input

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kellorn::util::out().redirectTo(&written);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string_view> parts = fuzz::split(fuzz::asText(data, size), '\0', 2);
    const std::string_view pattern = parts[0];
    fuzz::ByteSource source(parts.size() > 1 ? parts[1] : std::string_view());

    const auto i8 = source.take<int8_t>();
    const auto u8 = source.take<uint8_t>();
    const auto i16 = source.take<int16_t>();
    const auto i32 = source.take<int32_t>();
    const auto i64 = source.take<int64_t>();
    const auto u64 = source.take<uint64_t>();
    const bool flag = source.take<uint8_t>() & 1;
    const char c = source.take<char>();
    const char32_t point = source.take<char32_t>();
    const char16_t unit = source.take<char16_t>();
    const float f = source.take<float>();
    const double d = source.take<double>();
    const auto mantissa = source.take<uint64_t>();
    const long double ld = extendedFrom(mantissa, source.take<uint16_t>());
    const long double wide = static_cast<long double>(d) * f; // past a double's range
    const Colour colour = source.take<uint8_t>() & 1 ? Colour::Red : Colour::Blue;
    const std::string text(source.takeText(64));
    const std::u16string wide16 = unitsOf(source.takeText(64));
    const std::u32string wide32 = pointsOf(source.takeText(64));
    const std::vector<int32_t> numbers = {i32, i16, u8};
    const std::vector<std::vector<double>> nested = {{d, f}, {}};
    const std::vector<std::string> texts = {text, std::string(source.takeText(16))};
    const kellorn::util::IllegalArgumentException error(std::string(source.takeText(32)));
    const Point record{i32};
    const Opaque opaque{};
    const std::shared_ptr<Point> none;
    const void* address = reinterpret_cast<const void*>(static_cast<uintptr_t>(u64));

    auto formatAll = [&](auto&& format) {
        fuzz::expectOnlyOurFailures([&] {
            format(pattern, i8, u8, i16, i32, i64, u64, flag, c, point, unit, f, d, wide, colour,
                   text, wide16, wide32, numbers, nested, texts, error, record, opaque, none,
                   address, std::string_view(text), text.c_str());
        });
    };
    formatAll([](auto&&... args) { kellorn::util::sformat(args...); });
    // Exact digits of the widest 80-bit values take milliseconds each under the sanitizers, so
    // those go through a short pattern: a long one would only measure that cost.
    fuzz::expectOnlyOurFailures(
        [&] { kellorn::util::sformat(pattern.substr(0, 48), ld, -ld, ld * ld, ld / 3); });
    formatAll([](auto&&... args) { kellorn::util::sformatln(args...); });
    formatAll([](auto&&... args) { kellorn::util::out().format(args...); });
    fuzz::expectOnlyOurFailures([&] { kellorn::util::sformat(pattern); });
    kellorn::util::out().flush();
    written.clear();
    return 0;
}
