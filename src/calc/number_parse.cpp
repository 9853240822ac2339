#include "position_size.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace kestrand::calc {

namespace {

constexpr unsigned char byte_at(std::string_view s, std::size_t i) noexcept
{
    return static_cast<unsigned char>(s[i]);
}

constexpr bool is_digit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

// The white space a pasted number may carry, as UTF-8: ASCII tab to carriage
// return, the information separators 0x1C-0x1F, space, and the Unicode spaces
// U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F and
// U+3000.
constexpr bool is_space_sequence(unsigned char b0, unsigned char b1, unsigned char b2,
                                 std::size_t len) noexcept
{
    switch (len) {
    case 1:
        return (b0 >= 0x09 && b0 <= 0x0D) || (b0 >= 0x1C && b0 <= 0x20);
    case 2:
        return b0 == 0xC2 && (b1 == 0x85 || b1 == 0xA0);
    case 3:
        if (b0 == 0xE1)
            return b1 == 0x9A && b2 == 0x80;
        if (b0 == 0xE2 && b1 == 0x80)
            return (b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF;
        if (b0 == 0xE2 && b1 == 0x81)
            return b2 == 0x9F;
        return b0 == 0xE3 && b1 == 0x80 && b2 == 0x80;
    default:
        return false;
    }
}

// Bytes of the white-space character starting at s[i], or 0.
std::size_t space_at(std::string_view s, std::size_t i) noexcept
{
    const std::size_t left = s.size() - i;
    if (is_space_sequence(byte_at(s, i), 0, 0, 1))
        return 1;
    if (left >= 2 && is_space_sequence(byte_at(s, i), byte_at(s, i + 1), 0, 2))
        return 2;
    if (left >= 3 && is_space_sequence(byte_at(s, i), byte_at(s, i + 1), byte_at(s, i + 2), 3))
        return 3;
    return 0;
}

// Bytes of the white-space character ending just before s[end], or 0.
std::size_t space_before(std::string_view s, std::size_t end) noexcept
{
    if (is_space_sequence(byte_at(s, end - 1), 0, 0, 1))
        return 1;
    if (end >= 2 && is_space_sequence(byte_at(s, end - 2), byte_at(s, end - 1), 0, 2))
        return 2;
    if (end >= 3 &&
        is_space_sequence(byte_at(s, end - 3), byte_at(s, end - 2), byte_at(s, end - 1), 3))
        return 3;
    return 0;
}

std::string_view trim(std::string_view s) noexcept
{
    std::size_t begin = 0;
    while (begin < s.size()) {
        const std::size_t n = space_at(s, begin);
        if (n == 0)
            break;
        begin += n;
    }
    std::size_t end = s.size();
    while (end > begin) {
        const std::size_t n = space_before(s, end);
        if (n == 0)
            break;
        end -= n;
    }
    return s.substr(begin, end - begin);
}

bool equals_ignoring_case(std::string_view s, std::string_view lower_word) noexcept
{
    if (s.size() != lower_word.size())
        return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lower_word[i])
            return false;
    }
    return true;
}

// Digits with single underscores between them, from s[i]; advances i past
// them and returns how many digits there were. An underscore that is not
// followed by a digit is left for the caller, who then rejects the text.
std::size_t scan_digits(std::string_view s, std::size_t &i, bool &underscore) noexcept
{
    std::size_t digits = 0;
    while (i < s.size()) {
        if (is_digit(s[i])) {
            ++digits;
            ++i;
        } else if (s[i] == '_' && digits > 0 && i + 1 < s.size() && is_digit(s[i + 1])) {
            underscore = true;
            ++i;
        } else {
            break;
        }
    }
    return digits;
}

// For a text that std::from_chars found out of range: whether it was too
// large (true) or too small. A zero-valued mantissa never gets here, and
// anything out of range lies above 1e308 or below 1e-323, so the decimal
// exponent of the leading non-zero digit decides.
bool overflows(std::string_view digits) noexcept
{
    constexpr std::int64_t EXPONENT_LIMIT = std::int64_t{1} << 40;
    std::int64_t lead = 0; // decimal exponent of the leading non-zero digit
    std::size_t i = 0;
    std::int64_t after_lead = 0; // integer digits after the leading one
    bool found = false;
    for (; i < digits.size() && is_digit(digits[i]); ++i) {
        if (found)
            ++after_lead;
        else if (digits[i] != '0')
            found = true;
    }
    if (found) {
        lead = after_lead;
    } else if (i < digits.size() && digits[i] == '.') {
        for (++i; i < digits.size() && is_digit(digits[i]); ++i) {
            --lead;
            if (digits[i] != '0')
                break;
        }
    }
    for (; i < digits.size() && digits[i] != 'e' && digits[i] != 'E'; ++i) {
    }
    std::int64_t exponent = 0;
    if (i < digits.size()) {
        ++i;
        const bool negative = i < digits.size() && digits[i] == '-';
        if (i < digits.size() && (digits[i] == '-' || digits[i] == '+'))
            ++i;
        for (; i < digits.size() && exponent < EXPONENT_LIMIT; ++i)
            exponent = exponent * 10 + (digits[i] - '0');
        if (negative)
            exponent = -exponent;
    }
    return lead + exponent >= 0;
}

// Digits with at most one point and no exponent, whose digits make a whole
// number up to 2^53 and with at most 22 after the point: that number and the
// power of ten are both exact doubles, so one division, rounded by the FPU,
// is the correctly rounded value. Most typed amounts are such; anything else
// is left to std::from_chars.
std::optional<double> convert_short(std::string_view digits) noexcept
{
    static_assert(std::numeric_limits<double>::is_iec559 && FLT_EVAL_METHOD == 0,
                  "the division must round once, to double");
    constexpr std::uint64_t EXACT_LIMIT = std::uint64_t{1} << 53;
    constexpr std::array<double, 23> POWERS = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::uint64_t whole = 0;
    std::size_t after_point = 0;
    bool point = false;
    for (const char c : digits) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!is_digit(c))
            return std::nullopt;
        whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
        if (whole > EXACT_LIMIT)
            return std::nullopt;
        after_point += point;
    }
    if (after_point >= POWERS.size())
        return std::nullopt;
    return static_cast<double>(whole) / POWERS[after_point];
}

std::optional<double> convert(std::string_view digits) noexcept
{
    if (const std::optional<double> exact = convert_short(digits))
        return exact;
    double value = 0;
    const char *const end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value, std::chars_format::general);
    if (ptr != end)
        return std::nullopt;
    if (ec == std::errc::result_out_of_range)
        return overflows(digits) ? std::numeric_limits<double>::infinity() : 0.0;
    if (ec != std::errc{})
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> parse_number(std::string_view text) noexcept
{
    std::string_view s = trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return std::nullopt;

    if (equals_ignoring_case(s, "inf") || equals_ignoring_case(s, "infinity"))
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    if (equals_ignoring_case(s, "nan"))
        return std::copysign(std::numeric_limits<double>::quiet_NaN(), negative ? -1.0 : 1.0);

    std::size_t i = 0;
    bool underscore = false;
    std::size_t mantissa_digits = scan_digits(s, i, underscore);
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa_digits += scan_digits(s, i, underscore);
    }
    if (mantissa_digits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (scan_digits(s, i, underscore) == 0)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;

    std::optional<double> value;
    if (!underscore) {
        value = convert(s);
    } else {
        auto strip = [s](char *out) {
            char *p = out;
            for (const char c : s) {
                if (c != '_')
                    *p++ = c;
            }
            return static_cast<std::size_t>(p - out);
        };
        std::array<char, 128> small;
        if (s.size() <= small.size()) {
            value = convert({small.data(), strip(small.data())});
        } else {
            try {
                std::string copy(s.size(), '\0');
                value = convert({copy.data(), strip(copy.data())});
            } catch (const std::bad_alloc &) {
                return std::nullopt;
            }
        }
    }
    if (value && negative)
        *value = -*value;
    return value;
}

} // namespace kestrand::calc
