/*
 * Turns the four field texts into the panel's texts. Parsing, arithmetic and formatting run in
 * that order, and an empty result from parsing or arithmetic ends the run, so the caller gets a
 * complete PanelText or none.
 */
#include "position_size.h"

#include <cmath>

namespace kestrand::calc {

namespace {

// The daily loss limit is 5 % of the balance.
constexpr double DAILY_LIMIT_SHARE = 0.05;

} // namespace

std::optional<Figures> compute(double balance, double risk_pct, double sl,
                               double asset_val) noexcept
{
    // A NaN compares unequal to zero, so it flows through and shows as nan.
    if (sl == 0 || asset_val == 0)
        return std::nullopt;
    Figures figures;
    // For example, balance 10000, risk 1, stop-loss 50 and asset value 2 give a risk amount of
    // 100, a lot size of 1 and 500 / 100 = 5 trades left.
    figures.risk_amount = balance * (risk_pct / 100);
    const double divisor = sl * asset_val;
    // Two non-zero factors can still underflow to zero, as 1e-200 * 1e-200 does.
    if (divisor == 0)
        return std::nullopt;
    figures.lot_size = figures.risk_amount / divisor;
    const double daily_limit_amt = balance * DAILY_LIMIT_SHARE;
    if (figures.risk_amount == 0)
        return std::nullopt;
    const double quotient = daily_limit_amt / figures.risk_amount;
    // A NaN balance or risk stops here, while a NaN stop-loss or asset value reaches only
    // lot_size.
    if (!std::isfinite(quotient))
        return std::nullopt;
    // Adding zero turns the -0 of a small negative quotient into +0.
    figures.trades_left = std::trunc(quotient) + 0.0;
    return figures;
}

std::optional<PanelText> calculate(std::string_view balance, std::string_view risk,
                                   std::string_view sl, std::string_view asset)
{
    const std::optional<double> balance_value = parse_number(balance);
    if (!balance_value)
        return std::nullopt;
    const std::optional<double> sl_value = parse_number(sl);
    if (!sl_value)
        return std::nullopt;
    const std::optional<double> risk_value = parse_number(risk);
    if (!risk_value)
        return std::nullopt;
    const std::optional<double> asset_value = parse_number(asset);
    if (!asset_value)
        return std::nullopt;
    const std::optional<Figures> figures =
        compute(*balance_value, *risk_value, *sl_value, *asset_value);
    if (!figures)
        return std::nullopt;
    // Danger is judged on the truncated count: a quotient of 2.5 becomes 2 and sets it, exactly 3
    // does not.
    return PanelText{format_fixed2(figures->lot_size), format_money(figures->risk_amount),
                     format_whole(figures->trades_left),
                     figures->trades_left < DANGER_BELOW_TRADES};
}

} // namespace kestrand::calc
