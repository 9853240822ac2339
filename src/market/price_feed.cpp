#include "price_feed.h"

#include "asset_catalogue.h"
#include "position_size.h"
#include "quote_source.h"

#include <QTimer>

#include <utility>

namespace kestrand {

PriceFeed::PriceFeed(QuoteSource *quotes, bool has_live_data, QObject *parent)
    : PriceFeed(
          [quotes, has_live_data] {
              return LiveData{quotes, has_live_data};
          },
          parent)
{
    settle_live_data();
}

PriceFeed::PriceFeed(LiveDataCheck check, QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
    , m_live_data_check(std::move(check))
{
    // Single-shot, started again at the end of each tick. Tests find it by
    // its name.
    m_timer->setObjectName(QStringLiteral("price_timer"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(default_interval);
    connect(m_timer, &QTimer::timeout, this, &PriceFeed::tick);
    tick();
}

void PriceFeed::settle_live_data()
{
    if (!m_live_data_check)
        return;
    const LiveDataCheck check = std::exchange(m_live_data_check, {});
    const LiveData live = check();
    m_has_live_data = live.available;
    m_quotes = live.quotes;
    if (m_quotes)
        connect(m_quotes, &QuoteSource::finished, this, &PriceFeed::on_answer);
}

bool PriceFeed::has_live_data()
{
    settle_live_data();
    return m_has_live_data;
}

void PriceFeed::set_asset(const QString &name)
{
    m_asset = name;
}

void PriceFeed::choose(const QString &name)
{
    m_asset = name;
    if (find_asset(name))
        refresh();
    else if (is_group_heading(name))
        emit text_changed(QStringLiteral("Select an Asset"));
}

void PriceFeed::set_interval(std::chrono::milliseconds interval)
{
    m_timer->setInterval(interval);
}

void PriceFeed::tick()
{
    // Nothing chosen asks nothing of live data, so the first tick at start-up
    // leaves it unsettled.
    if (!m_asset.isEmpty() && !is_group_heading(m_asset) && has_live_data())
        refresh();
    m_timer->start();
}

void PriceFeed::refresh()
{
    if (has_live_data()) {
        const AssetSpec *asset = find_asset(m_asset);
        if (asset && m_quotes)
            m_quotes->request_price(asset->symbol);
        return;
    }
    emit live_data_missing();
    emit text_changed(QStringLiteral("Restart app to fix!"));
}

void PriceFeed::on_answer(quint64 request_id, const QString &symbol, bool ok, double price)
{
    // A late answer for an asset chosen earlier, or one overtaken by a newer
    // answer for the same asset, would show the wrong price: drop it.
    const AssetSpec *chosen = find_asset(m_asset);
    if (!chosen || chosen->symbol != symbol)
        return;
    quint64 &last_shown = m_last_shown_request[symbol];
    if (request_id <= last_shown)
        return;
    last_shown = request_id;
    emit text_changed(ok ? QStringLiteral("Live: ") +
                               QString::fromStdString(calc::format_grouped2(price))
                         : QStringLiteral("Price Error"));
}

} // namespace kestrand
