#pragma once

// The position-size calculation: parsing the four input texts, the arithmetic
// and the formatting of the three figures. Plain C++ with no Qt, so it can be
// tested and fuzzed on its own.

#include <optional>
#include <string>
#include <string_view>

namespace kestrand::calc {

// Reads one input field as a real number, independent of the user's locale.
// Accepts surrounding whitespace (ASCII and the Unicode spaces a paste can
// bring), an optional sign, a decimal number with optional exponent and single
// underscores between digits, or inf / infinity / nan in any case. Everything
// else yields nullopt. Out-of-range values read as a correctly rounded
// conversion gives them (1e400 -> inf, 1e-400 -> 0).
[[nodiscard]] std::optional<double> parse_number(std::string_view text) noexcept;

struct Figures
{
    double risk_amount = 0;
    double lot_size = 0;
    // The daily loss limit over the risk amount, truncated toward zero. Always
    // finite; never negative zero.
    double trades_left = 0;
};

// The arithmetic on parsed inputs. nullopt when the calculation stops: a zero
// stop-loss or asset value, a zero divisor, or a trades-left quotient that is
// not finite.
[[nodiscard]] std::optional<Figures> compute(double balance, double risk_pct, double sl,
                                             double asset_val) noexcept;

// The trader is in danger when fewer than this many losing trades fit inside
// the daily loss limit.
inline constexpr double DANGER_BELOW_TRADES = 3;

struct PanelText
{
    std::string lots;        // "5.00"
    std::string risk_amount; // "$500.00"
    std::string trades_left; // "10"
    bool danger = false;
};

// The whole path from the four field texts to the panel's texts and state.
// nullopt when any text does not parse or the calculation stops: the panel
// then keeps what it shows.
[[nodiscard]] std::optional<PanelText> calculate(std::string_view balance, std::string_view risk,
                                                 std::string_view sl, std::string_view asset);

// Two decimals, exactly rounded (ties to even on the binary value), no
// grouping: "5.00", "-0.00", "inf", "-inf", "nan".
[[nodiscard]] std::string format_fixed2(double value);

// As format_fixed2 with a comma before each group of three integer digits:
// "1,234,567.89".
[[nodiscard]] std::string format_grouped2(double value);

// "$" and the grouped amount; a minus sign follows the dollar sign: "$-500.00".
[[nodiscard]] std::string format_money(double value);

// A finite whole number with all its digits, no grouping, "0" never "-0". A
// fraction is cut off toward zero.
[[nodiscard]] std::string format_whole(double value);

} // namespace kestrand::calc
