#include "position_size.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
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

// std::to_chars with a precision rounds the exact binary value, ties to even,
// like printf in the C locale but without its locale.
std::size_t write_fixed(double value, int decimals, char *out, std::size_t capacity) noexcept
{
    if (const std::size_t len = write_non_finite(value, out))
        return len;
    const auto result =
        std::to_chars(out, out + capacity, value, std::chars_format::fixed, decimals);
    return static_cast<std::size_t>(result.ptr - out);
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
