#pragma once

#include "quote_source.h"
#include "request_pacer.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;

namespace kestrand {

struct AssetSpec;

// The clocks a price feed reads and its source of jitter; tests turn them by
// hand.
struct FeedClocks
{
    std::function<RequestPacer::Clock::time_point()> steady = RequestPacer::Clock::now;
    std::function<QDateTime()> wall = QDateTime::currentDateTime;
    std::function<double()> jitter; // in [0, 1); a random one when empty
};

// The live price of the chosen asset, and what the price row has to say about
// it, as facts (State and Detail; the row puts them into words). The price
// is asked for when the trader picks an asset, on refresh(), and on every
// tick of a 5-second cycle while an asset is chosen. Of the answers, only
// those for the asset still chosen, and no older than one already shown,
// come through; the row never keeps another asset's price or error once a
// new asset is chosen. Whether live data works at all is settled once, at
// settle_live_data() or the first time a price is asked for, whichever comes
// first; without it the row tells the trader to restart (NoLiveData).
//
// Within the price service's limits: nothing is sent while a request for the
// same asset is still under way, while the service has asked to wait or
// failures spread the requests out (RequestPacer), while the machine is
// offline, or while the window is minimised; the 5-second timer keeps
// ticking. A refresh or a new choice that cannot be sent shows a price error
// at once and says why (held_back). A price not refreshed for three cycles
// turns to a price error too. The row's tool tip (detail_changed) tells when
// the shown price came, or why there is none and when the next try will be.
// Picking nothing (an entry the catalogue does not have) drops what the row
// shows and asks for nothing.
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

    // What the price row says.
    enum class State {
        NothingChosen, // no asset picked
        HeadingChosen, // a group heading picked: the trader is asked for an asset
        Price,         // a price came for the asset chosen
        PriceError,    // the asset chosen has no price this time
        NoLiveData,    // no price can be fetched in this run
    };

    // What the row's text alone cannot say.
    struct Detail
    {
        enum class Said {
            Nothing,
            Received,    // the price shown came at `at`
            Failed,      // failure came at `at`; a wait ends at next_try, if one goes on
            Offline,     // no network since `at`
            NoAnswerYet, // the request sent is still under way
        };
        Said said = Said::Nothing;
        QDateTime at = {};
        QuoteFailure failure = {};
        // The tick at which the next request may go out, unrounded.
        QDateTime next_try = {};
        // A price no longer shown as live: the last one, and when it came.
        std::optional<double> last_price = {};
        QDateTime last_received = {};
    };

    static constexpr std::chrono::milliseconds DEFAULT_INTERVAL{5000};
    // A price not refreshed on this many ticks in a row (15 s) is no longer
    // shown as live.
    static constexpr int STALE_TICKS = 3;

    // Live data settled by check, which runs once, when first needed:
    // loading the TLS library need not hold up the first frame.
    explicit PriceFeed(LiveDataCheck check, QObject *parent = nullptr, FeedClocks clocks = {});

    void settle_live_data();

    // The trader picked entry of the catalogue (null: nothing): an asset's
    // price is asked for at once, a heading asks the trader for an asset.
    void choose(const AssetSpec *entry);
    // Asks for the chosen asset's price now.
    void refresh();

    // While paused (the window minimised) nothing is sent; on resuming the
    // price is asked for at once, unless inside a wait, then every 5 seconds.
    void set_paused(bool paused);
    // Whether the machine is online, where the system can tell: nothing is
    // sent while it is not, and the price is asked for at once when it is
    // again.
    void set_online(bool online);

    // Applies from the next tick on; tests shorten the cycle.
    void set_interval(std::chrono::milliseconds interval);

signals:
    // What the price row says now; price is the price for State::Price.
    void state_changed(kestrand::PriceFeed::State state, double price);
    // What the row's text alone cannot say: when the shown price came, or
    // why there is none and when the next try will be.
    void detail_changed(const kestrand::PriceFeed::Detail &detail);
    // A refresh or a new choice sent nothing; detail says why.
    void held_back(const kestrand::PriceFeed::Detail &detail);

private:
    void tick();
    [[nodiscard]] bool has_live_data();
    [[nodiscard]] bool wants_price() const;
    // Sends a request for the chosen asset unless paused, offline or inside
    // a wait; the trader asked for it when asked is true.
    void ask(bool asked);
    // Asks at once after a pause or an offline spell, then every cycle.
    void resume();
    void on_answer(quint64 request_id, const QString &symbol, double price,
                   const QuoteFailure &failure);
    // When the tick that may ask again comes; null outside a wait.
    [[nodiscard]] QDateTime next_try() const;
    // Why nothing can be sent now (offline, or inside a wait), with the next
    // try; nothing when a request may go out.
    [[nodiscard]] std::optional<Detail> why_held_back() const;
    void show(State state, double price = 0);
    // Turns the price shown into a price error that keeps it in the tool tip.
    void expire_stale_price();
    void set_detail(const Detail &detail);

    QTimer *m_timer;                 // child, named price_timer
    LiveDataCheck m_live_data_check; // empty once settled
    QPointer<QuoteSource> m_quotes;
    bool m_has_live_data = false;
    const AssetSpec *m_chosen = nullptr; // in the catalogue, or null
    // For each symbol, the newest request whose answer has been shown: an
    // answer older than that is stale and dropped.
    QHash<QString, quint64> m_last_shown_request;
    // For each symbol, the request under way; a refresh meanwhile sends
    // nothing more.
    QHash<QString, quint64> m_in_flight;
    // What the row shows, and for which symbol.
    State m_state = State::NothingChosen;
    QString m_shown_symbol;
    double m_price = 0;
    int m_ticks_without_price = 0; // while a price is shown, not minimised
    QDateTime m_received_wall;     // of the shown price
    // The failure that started the wait going on, with its time: a wait may
    // come from an answer for an asset chosen earlier.
    Detail m_wait_reason;
    std::optional<Detail> m_last_failure; // with its time
    QDateTime m_offline_since;
    FeedClocks m_clocks;
    RequestPacer m_pacer;
    bool m_paused = false;
    bool m_online = true;
};

} // namespace kestrand
