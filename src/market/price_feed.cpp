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

} // namespace

PriceFeed::PriceFeed(LiveDataCheck check, QObject *parent, FeedClocks clocks)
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

void PriceFeed::choose(const AssetSpec *entry)
{
    m_chosen = entry;
    if (entry && entry->heading) {
        show(State::HeadingChosen);
        set_detail({});
        return;
    }
    // Another asset's price or error must not stand under this name while
    // its own price is on its way, nor under no name at all.
    if ((m_state == State::Price || m_state == State::PriceError) &&
        (!entry || m_shown_symbol != entry->symbol)) {
        show(State::NothingChosen);
        set_detail({});
    }
    if (entry)
        refresh();
}

void PriceFeed::set_interval(std::chrono::milliseconds interval)
{
    m_timer->setInterval(interval);
}

bool PriceFeed::wants_price() const
{
    return m_chosen && !m_chosen->heading;
}

void PriceFeed::tick()
{
    // Nothing chosen asks nothing of live data, so the first tick at start-up
    // leaves it unsettled.
    if (wants_price() && has_live_data()) {
        ask(false);
        // Counted after the ask: a source may answer at once.
        if (!m_paused && m_state == State::Price && ++m_ticks_without_price >= STALE_TICKS)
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
    show(State::NoLiveData);
}

void PriceFeed::ask(bool asked)
{
    if (!wants_price() || !m_quotes || m_paused)
        return;
    const QString &symbol = m_chosen->symbol;
    // Its answer is on its way: a second request would only queue behind it.
    if (m_in_flight.contains(symbol))
        return;
    if (const std::optional<Detail> held = why_held_back()) {
        if (asked) {
            // The trader asked for a price now and none can come: the row
            // must not go on showing an older one as live.
            m_shown_symbol = symbol;
            show(State::PriceError);
            set_detail(*held);
            emit held_back(*held);
        }
        return;
    }
    // Marked before it is sent, as a source may answer at once (0: not known
    // yet).
    m_in_flight.insert(symbol, 0);
    const quint64 id = m_quotes->request_price(symbol);
    if (const auto it = m_in_flight.find(symbol); it != m_in_flight.end() && it.value() == 0)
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
        m_offline_since = m_clocks.wall();
        set_detail({Detail::Said::Offline, m_offline_since});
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

QDateTime PriceFeed::next_try() const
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
    return m_clocks.wall().addMSecs(wait.count());
}

std::optional<PriceFeed::Detail> PriceFeed::why_held_back() const
{
    if (!m_online)
        return Detail{Detail::Said::Offline, m_offline_since};
    if (m_pacer.may_ask(m_clocks.steady()))
        return std::nullopt;
    Detail why = m_wait_reason;
    why.next_try = next_try();
    return why;
}

void PriceFeed::show(State state, double price)
{
    m_state = state;
    m_price = price;
    emit state_changed(state, price);
}

void PriceFeed::expire_stale_price()
{
    std::optional<Detail> why = why_held_back();
    if (!why && m_in_flight.contains(m_shown_symbol))
        why = Detail{Detail::Said::NoAnswerYet};
    else if (!why)
        why = m_last_failure;
    Detail detail = why.value_or(Detail{});
    detail.last_price = m_price;
    detail.last_received = m_received_wall;
    show(State::PriceError);
    set_detail(detail);
}

void PriceFeed::set_detail(const Detail &detail)
{
    emit detail_changed(detail);
}

void PriceFeed::on_answer(quint64 request_id, const QString &symbol, double price,
                          const QuoteFailure &failure)
{
    const bool ok = failure.kind == QuoteFailure::Kind::None;
    const auto now = m_clocks.steady();
    const QDateTime at = m_clocks.wall();
    // Every answer tells how the service is, also one that is not shown.
    const auto wait_before = m_pacer.wait_end(now);
    m_pacer.answered(failure, now);
    if (const auto it = m_in_flight.constFind(symbol);
        it != m_in_flight.cend() && (it.value() == request_id || it.value() == 0))
        m_in_flight.erase(it);
    if (!ok) {
        m_last_failure = Detail{Detail::Said::Failed, at, failure};
        // The wait is told by the failure that set its end.
        if (const auto wait = m_pacer.wait_end(now); wait && wait != wait_before)
            m_wait_reason = *m_last_failure;
    }

    // A late answer for an asset chosen earlier, or one overtaken by a newer
    // answer for the same asset, would show the wrong price: drop it.
    if (!wants_price() || m_chosen->symbol != symbol)
        return;
    quint64 &last_shown = m_last_shown_request[symbol];
    if (request_id <= last_shown)
        return;
    last_shown = request_id;
    m_shown_symbol = symbol;
    if (ok) {
        m_ticks_without_price = 0;
        m_received_wall = at;
        show(State::Price, price);
        set_detail({Detail::Said::Received, at});
        return;
    }
    show(State::PriceError);
    Detail detail = *m_last_failure;
    detail.next_try = next_try();
    set_detail(detail);
}

} // namespace kestrand
