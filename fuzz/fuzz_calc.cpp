// Splits the input at its first three line feeds into the balance, risk,
// stop-loss and asset-value fields and runs the whole calculation. Checks the
// parser against slow references written from the grammar (a hand-written
// state machine for texts of any length, a regular expression for short ones,
// and strtod in the C locale for the value), and the formatted figures
// against printf in the C locale, their shapes and their round trips.

#include "fuzz_check.h"
#include "position_size.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

using namespace kestrand::calc;

namespace {

bool identical(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool is_space_code_point(std::int32_t c)
{
    if ((c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
        c == 0x1680 || (c >= 0x2000 && c <= 0x200A))
        return true;
    return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

struct CodePoint
{
    std::int32_t value; // -1 for a byte that does not start a valid sequence
    std::size_t offset;
    std::size_t length;
};

// A plain UTF-8 decoder: good enough to find the white space at either end.
std::vector<CodePoint> decode(std::string_view s)
{
    std::vector<CodePoint> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = 1;
        std::int32_t value = -1;
        if (b < 0x80) {
            value = b;
        } else if ((b & 0xE0) == 0xC0 || (b & 0xF0) == 0xE0) {
            len = (b & 0xE0) == 0xC0 ? 2 : 3;
            value = b & (len == 2 ? 0x1F : 0x0F);
            for (std::size_t k = 1; k < len; ++k) {
                if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                    value = -1;
                    len = 1;
                    break;
                }
                value = value << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
            }
            if (value >= 0 && value < (len == 2 ? 0x80 : 0x800)) { // overlong form
                value = -1;
                len = 1;
            }
        }
        out.push_back({value, i, len});
        i += len;
    }
    return out;
}

std::string_view reference_trim(std::string_view s)
{
    const std::vector<CodePoint> points = decode(s);
    std::size_t first = 0;
    std::size_t last = points.size();
    while (first < last && is_space_code_point(points[first].value))
        ++first;
    while (last > first && is_space_code_point(points[last - 1].value))
        --last;
    if (first == last)
        return {};
    const std::size_t begin = points[first].offset;
    return s.substr(begin, points[last - 1].offset + points[last - 1].length - begin);
}

// The grammar as a state machine, one character at a time:
//   [+-]? ( inf | infinity | nan | mantissa exponent? )   (words in any case)
//   mantissa = digits ( "." digits? )? | "." digits
//   exponent = [eE] [+-]? digits
//   digits   = digit ( "_"? digit )*
bool grammar_accepts(std::string_view s)
{
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
        s.remove_prefix(1);
    std::string lower;
    for (const char c : s)
        lower += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    if (lower == "inf" || lower == "infinity" || lower == "nan")
        return true;

    enum State {
        Start,
        Int,       // a digit of the whole part was last
        IntLink,   // an underscore in the whole part was last
        LonePoint, // a point with no digit before it
        Point,     // a point after whole digits
        Frac,      // a digit of the fraction was last
        FracLink,  // an underscore in the fraction was last
        Exp,       // the exponent mark was last
        ExpSign,   // the exponent's sign was last
        ExpDigit,  // a digit of the exponent was last
        ExpLink,   // an underscore in the exponent was last
        Reject,
    };
    State state = Start;
    for (const char c : s) {
        const bool digit = c >= '0' && c <= '9';
        const bool link = c == '_';
        const bool point = c == '.';
        const bool mark = c == 'e' || c == 'E';
        const bool sign = c == '+' || c == '-';
        switch (state) {
        case Start:
            state = digit ? Int : point ? LonePoint : Reject;
            break;
        case Int:
            state = digit ? Int : link ? IntLink : point ? Point : mark ? Exp : Reject;
            break;
        case IntLink:
            state = digit ? Int : Reject;
            break;
        case LonePoint:
            state = digit ? Frac : Reject;
            break;
        case Point:
            state = digit ? Frac : mark ? Exp : Reject;
            break;
        case Frac:
            state = digit ? Frac : link ? FracLink : mark ? Exp : Reject;
            break;
        case FracLink:
            state = digit ? Frac : Reject;
            break;
        case Exp:
            state = digit ? ExpDigit : sign ? ExpSign : Reject;
            break;
        case ExpSign:
        case ExpLink:
            state = digit ? ExpDigit : Reject;
            break;
        case ExpDigit:
            state = digit ? ExpDigit : link ? ExpLink : Reject;
            break;
        case Reject:
            return false;
        }
    }
    return state == Int || state == Point || state == Frac || state == ExpDigit;
}

const std::regex &grammar()
{
    static const std::regex re(
        R"([+-]?(inf|infinity|nan|(\d(_?\d)*(\.(\d(_?\d)*)?)?|\.\d(_?\d)*)(e[+-]?\d(_?\d)*)?))",
        std::regex::ECMAScript | std::regex::icase | std::regex::optimize);
    return re;
}

locale_t c_locale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

double strtod_c(const std::string &text, char **end)
{
    return strtod_l(text.c_str(), end, c_locale());
}

void check_parse(std::string_view field)
{
    const std::optional<double> value = parse_number(field);
    const std::string_view core = reference_trim(field);

    CHECK(grammar_accepts(core) == value.has_value());
    // The regular expression recurses per character; keep it to short texts.
    if (core.size() <= 200) {
        const bool matches = std::regex_match(core.begin(), core.end(), grammar());
        CHECK(matches == value.has_value());
    }
    if (!value)
        return;

    std::string digits;
    for (const char c : core) {
        if (c != '_')
            digits += c;
    }
    const char last = digits.back();
    if (last == 'f' || last == 'F' || last == 'y' || last == 'Y') {
        CHECK(std::isinf(*value));
        CHECK(std::signbit(*value) == (digits.front() == '-'));
        return;
    }
    if (last == 'n' || last == 'N') {
        CHECK(std::isnan(*value));
        return;
    }
    char *end = nullptr;
    const double reference = strtod_c(digits, &end);
    CHECK(end == digits.c_str() + digits.size());
    CHECK(identical(*value, reference));
}

// printf in the C locale rounds the exact binary value, ties to even.
std::string printf_c(const char *format, double value)
{
    const locale_t previous = uselocale(c_locale());
    std::array<char, 512> buf;
    const int len = std::snprintf(buf.data(), buf.size(), format, value);
    uselocale(previous);
    CHECK(len > 0 && std::size_t(len) < buf.size());
    return {buf.data(), std::size_t(len)};
}

// A comma before each group of three integer digits, counted from the point.
std::string group_reference(const std::string &plain)
{
    const std::size_t point = plain.find('.');
    const std::size_t first_digit = plain.front() == '-' ? 1 : 0;
    std::string out = plain.substr(point);
    int in_group = 0;
    for (std::size_t i = point; i-- > first_digit;) {
        if (in_group == 3) {
            out.insert(out.begin(), ',');
            in_group = 0;
        }
        out.insert(out.begin(), plain[i]);
        ++in_group;
    }
    return plain.substr(0, first_digit) + out;
}

bool all_digits(std::string_view s)
{
    if (s.empty())
        return false;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool is_non_finite_word(std::string_view s)
{
    return s == "inf" || s == "-inf" || s == "nan";
}

// -?D+.DD with no leading zero, or inf, -inf, nan.
bool is_fixed2_shape(std::string_view s)
{
    if (is_non_finite_word(s))
        return true;
    if (!s.empty() && s.front() == '-')
        s.remove_prefix(1);
    const std::size_t point = s.find('.');
    if (point == std::string_view::npos || point == 0 || s.size() != point + 3)
        return false;
    const std::string_view whole = s.substr(0, point);
    return all_digits(whole) && all_digits(s.substr(point + 1)) &&
           (whole.size() == 1 || whole.front() != '0');
}

// -?D{1,3}(,DDD)*.DD, or inf, -inf, nan.
bool is_grouped2_shape(std::string_view s)
{
    if (is_non_finite_word(s))
        return true;
    if (!s.empty() && s.front() == '-')
        s.remove_prefix(1);
    const std::size_t point = s.find('.');
    if (point == std::string_view::npos || s.size() != point + 3 ||
        !all_digits(s.substr(point + 1)))
        return false;
    const std::string_view whole = s.substr(0, point);
    const std::size_t head = std::min(whole.find(','), whole.size());
    if (head == 0 || head > 3 || !all_digits(whole.substr(0, head)))
        return false;
    for (std::size_t i = head; i < whole.size(); i += 4) {
        if (i + 4 > whole.size() || whole[i] != ',' || !all_digits(whole.substr(i + 1, 3)))
            return false;
    }
    return whole.size() == 1 || whole.front() != '0';
}

// 0, or -?[1-9]D*.
bool is_whole_shape(std::string_view s)
{
    if (s == "0")
        return true;
    if (!s.empty() && s.front() == '-')
        s.remove_prefix(1);
    return all_digits(s) && s.front() != '0' && s.size() <= 309;
}

void check_format(double value)
{
    const std::string fixed = format_fixed2(value);
    const std::string grouped = format_grouped2(value);
    CHECK(is_fixed2_shape(fixed));
    CHECK(is_grouped2_shape(grouped));
    CHECK(format_money(value) == "$" + grouped);

    std::string ungrouped;
    for (const char c : grouped) {
        if (c != ',')
            ungrouped += c;
    }
    CHECK(ungrouped == fixed);

    if (!std::isfinite(value)) {
        CHECK(fixed == (std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf"));
        return;
    }
    const std::string reference = printf_c("%.2f", value);
    CHECK(fixed == reference);
    CHECK(grouped == group_reference(reference));
    CHECK((fixed.front() == '-') == std::signbit(value));
    const std::optional<double> back = parse_number(fixed);
    CHECK(back);
    const double magnitude = std::fabs(value);
    if (magnitude >= 0x1p52) // whole numbers: every digit is exact
        CHECK(*back == value);
    else
        CHECK(std::fabs(*back - value) <= 0.005 * (1 + 0x1p-40) + magnitude * 0x1p-51);

    const double whole = std::trunc(value);
    const std::string whole_text = format_whole(whole);
    const std::string whole_reference = printf_c("%.0f", whole);
    CHECK(whole_text == (whole_reference == "-0" ? "0" : whole_reference));
    CHECK(format_whole(value) == whole_text);
    CHECK(is_whole_shape(whole_text));
    CHECK(parse_number(whole_text) == whole);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    std::array<std::string_view, 4> fields;
    std::string_view rest = input;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t feed = rest.find('\n');
        fields[i] = rest.substr(0, feed);
        rest = feed == std::string_view::npos ? std::string_view() : rest.substr(feed + 1);
    }
    fields[3] = rest;

    for (const std::string_view field : fields) {
        check_parse(field);
        if (const std::optional<double> value = parse_number(field))
            check_format(*value);
    }

    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        check_format(raw);
    }

    const std::optional<PanelText> panel = calculate(fields[0], fields[1], fields[2], fields[3]);
    const std::optional<double> balance = parse_number(fields[0]);
    const std::optional<double> risk = parse_number(fields[1]);
    const std::optional<double> sl = parse_number(fields[2]);
    const std::optional<double> asset = parse_number(fields[3]);
    if (!balance || !risk || !sl || !asset) {
        CHECK(!panel);
        return 0;
    }
    const std::optional<Figures> figures = compute(*balance, *risk, *sl, *asset);
    CHECK(panel.has_value() == figures.has_value());
    if (!panel)
        return 0;

    CHECK(*sl != 0 && *asset != 0 && figures->risk_amount != 0);
    CHECK(std::isfinite(figures->trades_left) &&
          !(figures->trades_left == 0 && std::signbit(figures->trades_left)));
    CHECK(figures->trades_left == std::trunc(figures->trades_left));
    check_format(figures->lot_size);
    check_format(figures->risk_amount);

    CHECK(is_fixed2_shape(panel->lots));
    CHECK(panel->risk_amount.size() > 1 && panel->risk_amount.front() == '$' &&
          is_grouped2_shape(std::string_view(panel->risk_amount).substr(1)));
    CHECK(is_whole_shape(panel->trades_left));
    CHECK(parse_number(panel->trades_left) == figures->trades_left);
    // Danger below three trades, read off the text alone.
    const bool below_three = panel->trades_left.front() == '-' ||
                             (panel->trades_left.size() == 1 && panel->trades_left.front() < '3');
    CHECK(panel->danger == below_three);
    return 0;
}
