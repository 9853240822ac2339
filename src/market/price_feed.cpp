#include "price_feed.h"

#include "asset_catalogue.h"
#include "position_size.h"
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
    if (const AssetSpec *asset = find_asset(name)) {
        // Another asset's price or error must not stand under this name
        // while its own price is on its way.
        if ((m_state == PriceState::Price || m_state == PriceState::PriceError) &&
            m_shown_symbol != asset->symbol) {
            show(PriceState::NothingChosen);
            set_detail({});
        }
        refresh();
    } else if (is_group_heading(name)) {
        show(PriceState::HeadingChosen);
        set_detail({});
    }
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
    if (wants_price() && has_live_data()) {
        ask(false);
        // Counted after the ask: a source may answer at once.
        if (!m_paused && m_state == PriceState::Price && ++m_ticks_without_price >= STALE_TICKS)
            expire_stale_price();
    }
    m_timer->start();
}

void PriceFeed::refresh()
{
    if (has_live_data()) {
        ask(true);
        return;
    }
    show(PriceState::NoLiveData);
}

void PriceFeed::ask(bool asked)
{
    const AssetSpec *asset = find_asset(m_asset);
    if (!asset || !m_quotes || m_paused)
        return;
    // Its answer is on its way: a second request would only queue behind it.
    if (m_in_flight.contains(asset->symbol))
        return;
    const QString held = why_held_back();
    if (!held.isEmpty()) {
        if (asked) {
            // The trader asked for a price now and none can come: the row
            // must not go on showing an older one as live.
            m_shown_symbol = asset->symbol;
            show(PriceState::PriceError);
            set_detail(held);
            emit held_back(held);
        }
        return;
    }
    // Marked before it is sent, as a source may answer at once (0: not known
    // yet).
    m_in_flight.insert(asset->symbol, 0);
    const quint64 id = m_quotes->request_price(asset->symbol);
    if (const auto it = m_in_flight.find(asset->symbol); it != m_in_flight.end() && it.value() == 0)
        it.value() = id;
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
        m_offline_detail = QStringLiteral("No network since %1: the price is asked for again "
                                          "once the machine is online")
                               .arg(clock_time(m_clocks.wall()));
        set_detail(m_offline_detail);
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
    using std::chrono::milliseconds;
    auto wait = std::chrono::duration_cast<milliseconds>(*end - now);
    // The try comes with the first tick of the cycle at or after the wait's
    // end.
    const int remaining = m_timer->remainingTime();
    const milliseconds cycle(m_timer->interval());
    if (m_timer->isActive() && remaining >= 0 && cycle.count() > 0) {
        milliseconds tick(remaining);
        if (tick < wait)
            tick += cycle * ((wait - tick + cycle - milliseconds(1)) / cycle);
        wait = tick;
    }
    // To the nearest second: the tick may come a few milliseconds either way.
    const QDateTime when = m_clocks.wall().addMSecs(wait.count() + 500);
    return QStringLiteral(". Next try at %1").arg(clock_time(when));
}

QString PriceFeed::why_held_back() const
{
    if (!m_online)
        return m_offline_detail;
    if (m_pacer.may_ask(m_clocks.steady()))
        return {};
    return m_wait_reason + next_try();
}

void PriceFeed::show(PriceState state, double price)
{
    m_state = state;
    m_price = price;
    emit state_changed(state, price);
}

void PriceFeed::expire_stale_price()
{
    QString why = why_held_back();
    if (why.isEmpty() && m_in_flight.contains(m_shown_symbol))
        why = QStringLiteral("No answer yet from the price service");
    else if (why.isEmpty())
        why = m_last_failure;
    QString detail = QStringLiteral("Last price %1, received at %2")
                         .arg(QString::fromStdString(calc::format_grouped2(m_price)),
                              clock_time(m_received_wall));
    if (!why.isEmpty())
        detail += QStringLiteral(". ") + why;
    show(PriceState::PriceError);
    set_detail(detail);
}

void PriceFeed::set_detail(const QString &detail)
{
    m_detail = detail;
    emit detail_changed(m_detail);
}

void PriceFeed::on_answer(quint64 request_id, const QString &symbol, bool ok, double price,
                          const QuoteFailure &failure)
{
    const auto now = m_clocks.steady();
    const QString at = clock_time(m_clocks.wall());
    // Every answer tells how the service is, also one that is not shown.
    const auto wait_before = m_pacer.wait_end(now);
    m_pacer.answered(failure, now);
    if (const auto it = m_in_flight.constFind(symbol);
        it != m_in_flight.cend() && (it.value() == request_id || it.value() == 0))
        m_in_flight.erase(it);
    if (!ok) {
        m_last_failure = QStringLiteral("%1 at %2").arg(reason(failure), at);
        // The wait is told by the failure that set its end.
        if (const auto wait = m_pacer.wait_end(now); wait && wait != wait_before)
            m_wait_reason = m_last_failure;
    }

    // A late answer for an asset chosen earlier, or one overtaken by a newer
    // answer for the same asset, would show the wrong price: drop it.
    const AssetSpec *chosen = find_asset(m_asset);
    if (!chosen || chosen->symbol != symbol)
        return;
    quint64 &last_shown = m_last_shown_request[symbol];
    if (request_id <= last_shown)
        return;
    last_shown = request_id;
    m_shown_symbol = symbol;
    if (ok) {
        m_ticks_without_price = 0;
        m_received_wall = m_clocks.wall();
        show(PriceState::Price, price);
        set_detail(QStringLiteral("Received at %1").arg(at));
        return;
    }
    show(PriceState::PriceError);
    set_detail(m_last_failure + next_try());
}

} // namespace kestrand
