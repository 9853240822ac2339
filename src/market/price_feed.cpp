#include "price_feed.h"

#include "asset_catalogue.h"
#include "quote_source.h"

#include <QRandomGenerator>
#include <QTimer>

#include <utility>

namespace kestrand {

namespace {

std::function<double()> jitter_or_random(std::function<double()> jitter)
{
    if (jitter)
        return jitter;
    return [] { return QRandomGenerator::global()->generateDouble(); };
}

QString clock_time(const QDateTime &when)
{
    return when.toString(QStringLiteral("HH:mm:ss"));
}

// Why there is no price, in a few words.
QString reason(const QuoteFailure &failure)
{
    using Kind = QuoteFailure::Kind;
    switch (failure.kind) {
    case Kind::None:
        break;
    case Kind::Timeout:
        return QStringLiteral("No answer from the price service within the time limit");
    case Kind::Network:
        return QStringLiteral("No connection to the price service");
    case Kind::TooManyRequests:
        return QStringLiteral("The price service refused: too many requests");
    case Kind::ServiceError:
        return QStringLiteral("The price service failed (HTTP %1)").arg(failure.http_status);
    case Kind::NoPrice:
        return failure.http_status == 200
                   ? QStringLiteral("The answer held no price")
                   : QStringLiteral("The answer held no price (HTTP %1)").arg(failure.http_status);
    }
    return {};
}

} // namespace

PriceFeed::PriceFeed(QuoteSource *quotes, bool has_live_data, QObject *parent, Clocks clocks)
    : PriceFeed(
          [quotes, has_live_data] {
              return LiveData{quotes, has_live_data};
          },
          parent, std::move(clocks))
{
    settle_live_data();
}

PriceFeed::PriceFeed(LiveDataCheck check, QObject *parent, Clocks clocks)
    : QObject(parent)
    , m_timer(new QTimer(this))
    , m_live_data_check(std::move(check))
    , m_clocks(std::move(clocks))
    , m_pacer(jitter_or_random(m_clocks.jitter))
{
    // Single-shot, started again at the end of each tick. Tests find it by
    // its name.
    m_timer->setObjectName(QStringLiteral("price_timer"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(DEFAULT_INTERVAL);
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

void PriceFeed::choose(const QString &name)
{
    m_asset = name;
    if (find_asset(name))
        refresh();
    else if (is_group_heading(name))
        emit state_changed(PriceState::HeadingChosen, 0);
}

void PriceFeed::set_interval(std::chrono::milliseconds interval)
{
    m_timer->setInterval(interval);
}

bool PriceFeed::wants_price() const
{
    return !m_asset.isEmpty() && !is_group_heading(m_asset);
}

void PriceFeed::tick()
{
    // Nothing chosen asks nothing of live data, so the first tick at start-up
    // leaves it unsettled.
    if (wants_price() && has_live_data())
        ask(false);
    m_timer->start();
}

void PriceFeed::refresh()
{
    if (has_live_data()) {
        ask(true);
        return;
    }
    emit state_changed(PriceState::NoLiveData, 0);
}

void PriceFeed::ask(bool asked)
{
    const AssetSpec *asset = find_asset(m_asset);
    if (!asset || !m_quotes || m_paused)
        return;
    if (!m_online || !m_pacer.may_ask(m_clocks.steady())) {
        if (asked)
            emit held_back(m_detail);
        return;
    }
    m_quotes->request_price(asset->symbol);
}

void PriceFeed::set_paused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (!paused)
        resume();
}

void PriceFeed::set_online(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    if (!online) {
        set_detail(QStringLiteral("No network since %1: the price is asked for again once "
                                  "the machine is online")
                       .arg(clock_time(m_clocks.wall())));
        return;
    }
    resume();
}

void PriceFeed::resume()
{
    if (!wants_price() || !has_live_data())
        return;
    ask(false);
    m_timer->start(); // the next tick a whole cycle on
}

QString PriceFeed::next_try() const
{
    const auto now = m_clocks.steady();
    const auto end = m_pacer.wait_end(now);
    if (!end)
        return {};
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*end - now);
    return QStringLiteral(". Next try at %1")
        .arg(clock_time(m_clocks.wall().addMSecs(wait.count())));
}

void PriceFeed::set_detail(const QString &detail)
{
    m_detail = detail;
    emit detail_changed(m_detail);
}

void PriceFeed::on_answer(quint64 request_id, const QString &symbol, bool ok, double price,
                          const QuoteFailure &failure)
{
    // Every answer tells how the service is, also one that is not shown.
    m_pacer.answered(failure, m_clocks.steady());

    // A late answer for an asset chosen earlier, or one overtaken by a newer
    // answer for the same asset, would show the wrong price: drop it.
    const AssetSpec *chosen = find_asset(m_asset);
    if (!chosen || chosen->symbol != symbol)
        return;
    quint64 &last_shown = m_last_shown_request[symbol];
    if (request_id <= last_shown)
        return;
    last_shown = request_id;
    if (ok)
        emit state_changed(PriceState::Price, price);
    else
        emit state_changed(PriceState::PriceError, 0);
    const QString at = clock_time(m_clocks.wall());
    set_detail(ok ? QStringLiteral("Received at %1").arg(at)
                  : QStringLiteral("%1 at %2%3").arg(reason(failure), at, next_try()));
}

} // namespace kestrand
