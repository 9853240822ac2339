#include "asset_catalogue.h"

#include <algorithm>

namespace kestrand {

namespace {

AssetSpec heading(const QString &name, AssetGroup group)
{
    return {name, group, true};
}

AssetSpec asset(const QString &name, AssetGroup group, const QString &symbol, int val)
{
    return {name, group, false, symbol, val};
}

} // namespace

const std::vector<AssetSpec> ASSET_DISPLAY_LIST{
    heading(QStringLiteral("--- FOREX ---"), AssetGroup::Forex),
    asset(QStringLiteral("EURUSD"), AssetGroup::Forex, QStringLiteral("EURUSD=X"), 10),
    asset(QStringLiteral("GBPUSD"), AssetGroup::Forex, QStringLiteral("GBPUSD=X"), 10),
    asset(QStringLiteral("USDJPY"), AssetGroup::Forex, QStringLiteral("USDJPY=X"), 7),
    asset(QStringLiteral("AUDUSD"), AssetGroup::Forex, QStringLiteral("AUDUSD=X"), 10),
    asset(QStringLiteral("USDCAD"), AssetGroup::Forex, QStringLiteral("USDCAD=X"), 7),
    heading(QStringLiteral("--- FUTURES / INDICES ---"), AssetGroup::FuturesIndices),
    asset(QStringLiteral("NAS100 (Nasdaq)"), AssetGroup::FuturesIndices, QStringLiteral("NQ=F"),
          20),
    asset(QStringLiteral("US30 (Dow)"), AssetGroup::FuturesIndices, QStringLiteral("YM=F"), 5),
    asset(QStringLiteral("SPX500 (S&P)"), AssetGroup::FuturesIndices, QStringLiteral("ES=F"), 50),
    asset(QStringLiteral("XAUUSD (Gold)"), AssetGroup::FuturesIndices, QStringLiteral("GC=F"), 10),
    asset(QStringLiteral("USOIL (Crude)"), AssetGroup::FuturesIndices, QStringLiteral("CL=F"), 10),
    heading(QStringLiteral("--- CRYPTO ---"), AssetGroup::Crypto),
    asset(QStringLiteral("BTCUSD"), AssetGroup::Crypto, QStringLiteral("BTC-USD"), 1),
    asset(QStringLiteral("ETHUSD"), AssetGroup::Crypto, QStringLiteral("ETH-USD"), 1),
    asset(QStringLiteral("SOLUSD"), AssetGroup::Crypto, QStringLiteral("SOL-USD"), 1),
    asset(QStringLiteral("XRPUSD"), AssetGroup::Crypto, QStringLiteral("XRP-USD"), 1),
};

QStringList asset_display_texts()
{
    QStringList texts;
    texts.reserve(qsizetype(ASSET_DISPLAY_LIST.size()));
    for (const AssetSpec &entry : ASSET_DISPLAY_LIST)
        texts.append(entry.name);
    return texts;
}

const AssetSpec *find_asset(const QString &name) noexcept
{
    const auto it =
        std::find_if(ASSET_DISPLAY_LIST.begin(), ASSET_DISPLAY_LIST.end(),
                     [&](const AssetSpec &entry) { return !entry.heading && entry.name == name; });
    return it == ASSET_DISPLAY_LIST.end() ? nullptr : &*it;
}

bool is_group_heading(const QString &text)
{
    return text.contains(QStringLiteral("---"));
}

} // namespace kestrand
