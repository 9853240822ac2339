/*
 * Builds one constant table of group headings and instruments at start-up and serves it by
 * position. The list of texts and the entry lookup both use the table's own order, so a row number
 * taken from the texts finds the matching entry. As the table never changes, pointers into it stay
 * valid until static data is destroyed at exit.
 */
#include "asset_catalogue.h"

namespace kestrand {

namespace {

AssetSpec heading(const QString &name)
{
    // The members left out keep their defaults: an empty symbol and a val of 0.
    return {name, true};
}

AssetSpec asset(const QString &name, const QString &symbol, int val)
{
    return {name, false, symbol, val};
}

} // namespace

const std::vector<AssetSpec> ASSET_DISPLAY_LIST{
    heading(QStringLiteral("--- FOREX ---")),
    asset(QStringLiteral("EURUSD"), QStringLiteral("EURUSD=X"), 10),
    asset(QStringLiteral("GBPUSD"), QStringLiteral("GBPUSD=X"), 10),
    asset(QStringLiteral("USDJPY"), QStringLiteral("USDJPY=X"), 7),
    asset(QStringLiteral("AUDUSD"), QStringLiteral("AUDUSD=X"), 10),
    asset(QStringLiteral("USDCAD"), QStringLiteral("USDCAD=X"), 7),
    heading(QStringLiteral("--- FUTURES / INDICES ---")),
    asset(QStringLiteral("NAS100 (Nasdaq)"), QStringLiteral("NQ=F"), 20),
    asset(QStringLiteral("US30 (Dow)"), QStringLiteral("YM=F"), 5),
    asset(QStringLiteral("SPX500 (S&P)"), QStringLiteral("ES=F"), 50),
    asset(QStringLiteral("XAUUSD (Gold)"), QStringLiteral("GC=F"), 10),
    asset(QStringLiteral("USOIL (Crude)"), QStringLiteral("CL=F"), 10),
    heading(QStringLiteral("--- CRYPTO ---")),
    asset(QStringLiteral("BTCUSD"), QStringLiteral("BTC-USD"), 1),
    asset(QStringLiteral("ETHUSD"), QStringLiteral("ETH-USD"), 1),
    asset(QStringLiteral("SOLUSD"), QStringLiteral("SOL-USD"), 1),
    asset(QStringLiteral("XRPUSD"), QStringLiteral("XRP-USD"), 1),
};

QStringList asset_display_texts()
{
    QStringList texts;
    texts.reserve(qsizetype(ASSET_DISPLAY_LIST.size()));
    for (const AssetSpec &entry : ASSET_DISPLAY_LIST)
        texts.append(entry.name);
    return texts;
}

const AssetSpec *catalogue_entry(qsizetype index) noexcept
{
    // With 17 entries, 0 to 16 pass, while -1 and 17 give null.
    if (index < 0 || size_t(index) >= ASSET_DISPLAY_LIST.size())
        return nullptr;
    return &ASSET_DISPLAY_LIST[size_t(index)];
}

} // namespace kestrand
