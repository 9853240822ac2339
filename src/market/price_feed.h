#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

class QTimer;

namespace kestrand {

class QuoteSource;

// The live price of the chosen asset and the text the price row shows for it.
// The price is asked for when the trader picks an asset, on refresh(), and on
// every tick of a 5-second cycle while an asset is chosen. Of the answers,
// only those for the asset still chosen, and no older than one already
// shown, come through. Whether live data works at all is settled once, at
// settle_live_data() or the first time a price is asked for, whichever comes
// first; without it the row tells the trader to restart.
class PriceFeed : public QObject
{
    Q_OBJECT

public:
    // Where live prices come from (not owned; null when live data is
    // unavailable) and whether the TLS backend loaded.
    struct LiveData
    {
        QuoteSource *quotes = nullptr;
        bool available = false;
    };
    using LiveDataCheck = std::function<LiveData()>;

    static constexpr std::chrono::milliseconds default_interval{5000};

    // Live data settled at once. quotes must outlive the feed.
    PriceFeed(QuoteSource *quotes, bool has_live_data, QObject *parent = nullptr);
    // Live data settled later by check, which runs once: loading the TLS
    // library need not hold up the first frame.
    explicit PriceFeed(LiveDataCheck check, QObject *parent = nullptr);

    void settle_live_data();

    // The drop-down's current text: an asset, a group heading or nothing.
    void set_asset(const QString &name);
    [[nodiscard]] const QString &asset() const noexcept { return m_asset; }
    // The trader picked name: an asset's price is asked for at once, a
    // heading asks the trader for an asset.
    void choose(const QString &name);
    // Asks for the chosen asset's price now.
    void refresh();

    // Applies from the next tick on; tests shorten the cycle.
    void set_interval(std::chrono::milliseconds interval);

signals:
    // The price row's new text.
    void text_changed(const QString &text);
    // No price can be fetched in this run.
    void live_data_missing();

private:
    void tick();
    [[nodiscard]] bool has_live_data();
    void on_answer(quint64 request_id, const QString &symbol, bool ok, double price);

    QTimer *m_timer;                 // child, named price_timer
    LiveDataCheck m_live_data_check; // empty once settled
    QPointer<QuoteSource> m_quotes;
    bool m_has_live_data = false;
    QString m_asset;
    // For each symbol, the newest request whose answer has been shown: an
    // answer older than that is stale and dropped.
    QHash<QString, quint64> m_last_shown_request;
};

} // namespace kestrand
