#include "position_size.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kestrand::calc {

namespace {

// A finite double has at most 309 integer digits; with a sign, two decimals
// and a comma per three digits everything fits in here.
using Buffer = std::array<char, 448>;

// Writes inf, -inf or nan (whatever the sign bit of a NaN) and returns the
// length, or 0 for a finite value.
std::size_t write_non_finite(double value, char *out) noexcept
{
    std::string_view word;
    if (std::isnan(value))
        word = "nan";
    else if (std::isinf(value))
        word = value < 0 ? "-inf" : "inf";
    else
        return 0;
    std::copy(word.begin(), word.end(), out);
    return word.size();
}

// Below 2^53 a double is m * 2^-s with m < 2^53 and s >= 0, so
// value * 10^decimals rounded to an integer, ties to even, is worked out
// exactly in 64 bits (from the bits themselves: the maths library's frexp
// would bring its pages in for this alone). Returns false for larger values.
bool scale_and_round(double magnitude, std::uint64_t scale, std::uint64_t &rounded) noexcept
{
    if (!(magnitude < 0x1p53))
        return false;
    constexpr int FRACTION_BITS = 52;
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const auto biased_exponent = static_cast<int>(bits >> FRACTION_BITS);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << FRACTION_BITS) - 1);
    if (biased_exponent != 0)
        mantissa |= std::uint64_t{1} << FRACTION_BITS;
    // magnitude = mantissa * 2^-shift; subnormals have the exponent of the smallest normal.
    const int shift = 1075 - std::max(biased_exponent, 1); // >= 0, as magnitude < 2^53
    const std::uint64_t scaled = mantissa * scale;         // below 2^53 * 100 < 2^60
    if (shift == 0) {
        rounded = scaled;
        return true;
    }
    if (shift > 61) { // scaled < 2^60 is below half of 2^shift
        rounded = 0;
        return true;
    }
    const std::uint64_t whole = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    rounded = whole + (rest > half || (rest == half && (whole & 1) != 0));
    return true;
}

// Rounds the exact binary value, ties to even, like printf in the C locale
// but without its locale. std::to_chars with a precision does the same but
// reads large tables to do it, pages that stay in memory; it is left for
// values of 2^53 and above.
std::size_t write_fixed(double value, int decimals, char *out, std::size_t capacity) noexcept
{
    if (const std::size_t len = write_non_finite(value, out))
        return len;
    const std::uint64_t scale = decimals == 2 ? 100 : 1;
    std::uint64_t rounded = 0;
    if ((decimals != 0 && decimals != 2) || !scale_and_round(std::fabs(value), scale, rounded)) {
        const auto result =
            std::to_chars(out, out + capacity, value, std::chars_format::fixed, decimals);
        return static_cast<std::size_t>(result.ptr - out);
    }
    char *o = out;
    if (std::signbit(value))
        *o++ = '-';
    o = std::to_chars(o, out + capacity, rounded / scale).ptr;
    if (decimals == 2) {
        const std::uint64_t cents = rounded % scale;
        *o++ = '.';
        *o++ = static_cast<char>('0' + cents / 10);
        *o++ = static_cast<char>('0' + cents % 10);
    }
    return static_cast<std::size_t>(o - out);
}

// out needs room for 415 characters.
std::size_t write_grouped2(double value, char *out) noexcept
{
    Buffer plain;
    const std::size_t len = write_fixed(value, 2, plain.data(), plain.size());
    if (!std::isfinite(value)) {
        std::memcpy(out, plain.data(), len);
        return len;
    }
    const char *p = plain.data();
    const char *const end = p + len;
    char *o = out;
    if (*p == '-')
        *o++ = *p++;
    const char *const point = static_cast<const char *>(std::memchr(p, '.', end - p));
    const std::size_t int_digits = point - p;
    for (std::size_t i = 0; i < int_digits; ++i) {
        if (i > 0 && (int_digits - i) % 3 == 0)
            *o++ = ',';
        *o++ = p[i];
    }
    const std::size_t tail = end - point;
    std::memcpy(o, point, tail);
    o += tail;
    return static_cast<std::size_t>(o - out);
}

} // namespace

std::string format_fixed2(double value)
{
    Buffer buf;
    return {buf.data(), write_fixed(value, 2, buf.data(), buf.size())};
}

std::string format_grouped2(double value)
{
    Buffer buf;
    return {buf.data(), write_grouped2(value, buf.data())};
}

std::string format_money(double value)
{
    Buffer buf;
    buf[0] = '$';
    return {buf.data(), 1 + write_grouped2(value, buf.data() + 1)};
}

std::string format_whole(double value)
{
    Buffer buf;
    if (const std::size_t len = write_non_finite(value, buf.data()))
        return {buf.data(), len};
    const double whole = std::trunc(value);
    if (whole == 0)
        return "0";
    return {buf.data(), write_fixed(whole, 0, buf.data(), buf.size())};
}

} // namespace kestrand::calc
