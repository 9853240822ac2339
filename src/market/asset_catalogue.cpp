#include "asset_catalogue.h"

#include <algorithm>

namespace kestrand {

const std::array<AssetSpec, 14> ASSET_SPECS{{
    {QStringLiteral("EURUSD"), QStringLiteral("EURUSD=X"), 10},
    {QStringLiteral("GBPUSD"), QStringLiteral("GBPUSD=X"), 10},
    {QStringLiteral("USDJPY"), QStringLiteral("USDJPY=X"), 7},
    {QStringLiteral("AUDUSD"), QStringLiteral("AUDUSD=X"), 10},
    {QStringLiteral("USDCAD"), QStringLiteral("USDCAD=X"), 7},
    {QStringLiteral("NAS100 (Nasdaq)"), QStringLiteral("NQ=F"), 20},
    {QStringLiteral("US30 (Dow)"), QStringLiteral("YM=F"), 5},
    {QStringLiteral("SPX500 (S&P)"), QStringLiteral("ES=F"), 50},
    {QStringLiteral("XAUUSD (Gold)"), QStringLiteral("GC=F"), 10},
    {QStringLiteral("USOIL (Crude)"), QStringLiteral("CL=F"), 10},
    {QStringLiteral("BTCUSD"), QStringLiteral("BTC-USD"), 1},
    {QStringLiteral("ETHUSD"), QStringLiteral("ETH-USD"), 1},
    {QStringLiteral("SOLUSD"), QStringLiteral("SOL-USD"), 1},
    {QStringLiteral("XRPUSD"), QStringLiteral("XRP-USD"), 1},
}};

const QStringList ASSET_DISPLAY_LIST{
    QStringLiteral("--- FOREX ---"),
    QStringLiteral("EURUSD"),
    QStringLiteral("GBPUSD"),
    QStringLiteral("USDJPY"),
    QStringLiteral("AUDUSD"),
    QStringLiteral("USDCAD"),
    QStringLiteral("--- FUTURES / INDICES ---"),
    QStringLiteral("NAS100 (Nasdaq)"),
    QStringLiteral("US30 (Dow)"),
    QStringLiteral("SPX500 (S&P)"),
    QStringLiteral("XAUUSD (Gold)"),
    QStringLiteral("USOIL (Crude)"),
    QStringLiteral("--- CRYPTO ---"),
    QStringLiteral("BTCUSD"),
    QStringLiteral("ETHUSD"),
    QStringLiteral("SOLUSD"),
    QStringLiteral("XRPUSD"),
};

const AssetSpec *find_asset(const QString &name) noexcept
{
    const auto it = std::find_if(ASSET_SPECS.begin(), ASSET_SPECS.end(),
                                 [&](const AssetSpec &asset) { return asset.name == name; });
    return it == ASSET_SPECS.end() ? nullptr : &*it;
}

bool is_group_heading(const QString &text)
{
    return text.contains(QStringLiteral("---"));
}

} // namespace kestrand
