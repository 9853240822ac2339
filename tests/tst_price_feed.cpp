// The price feed and the price row it reports to: the catalogue it works
// from, what it asks for and when, what it reports to the row, stale answers,
// the refresh cycle and the live-data check.

#include "asset_catalogue.h"
#include "fake_quote_source.h"
#include "position_size.h"
#include "price_feed.h"
#include "price_link.h"
#include "price_row.h"
#include "reachability.h"

#include <QDateTime>
#include <QLabel>
#ifdef Q_OS_LINUX
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#else
#include <QNetworkInformation>
#endif
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace kestrand;
using namespace kestrand::test;
using namespace std::chrono_literals;

namespace {

using State = PriceFeed::State;

// The catalogue's entry the drop-down shows as name; null for a name it does
// not have.
const AssetSpec *entry(const QString &name)
{
    const auto it =
        std::find_if(ASSET_DISPLAY_LIST.begin(), ASSET_DISPLAY_LIST.end(),
                     [&name](const AssetSpec &candidate) { return candidate.name == name; });
    return it == ASSET_DISPLAY_LIST.end() ? nullptr : &*it;
}

// Live data settled on quotes.
PriceFeed::LiveDataCheck live(QuoteSource &quotes, bool available = true)
{
    return [&quotes, available] { return PriceFeed::LiveData{&quotes, available}; };
}

// A report to the price row in a few words, the price as the row rounds it.
QString described(State state, double price)
{
    switch (state) {
    case State::NothingChosen:
        return QStringLiteral("nothing chosen");
    case State::HeadingChosen:
        return QStringLiteral("heading chosen");
    case State::Price:
        return QStringLiteral("price ") + QString::fromStdString(calc::format_grouped2(price));
    case State::PriceError:
        return QStringLiteral("price error");
    case State::NoLiveData:
        return QStringLiteral("no live data");
    }
    return {};
}

// The last report of those spied, or what the row starts with.
QString last_report(const QSignalSpy &reports)
{
    if (reports.isEmpty())
        return described(State::NothingChosen, 0);
    const QList<QVariant> &last = reports.constLast();
    return described(last.at(0).value<State>(), last.at(1).toDouble());
}

qsizetype count_of(const QSignalSpy &reports, State state)
{
    return std::count_if(reports.begin(), reports.end(), [state](const QList<QVariant> &report) {
        return report.at(0).value<State>() == state;
    });
}

// A feed on a scripted source, with what it has reported to the price row.
struct Feed
{
    explicit Feed(bool has_live_data = true)
        : feed(live(quotes, has_live_data))
    {}

    // What the row shows now.
    [[nodiscard]] QString shown() const { return last_report(reports); }
    // How often the feed said live data is missing.
    [[nodiscard]] qsizetype missing() const { return count_of(reports, State::NoLiveData); }

    [[nodiscard]] QTimer *timer() const
    {
        return feed.findChild<QTimer *>(QStringLiteral("price_timer"));
    }

    FakeQuoteSource quotes;
    PriceFeed feed;
    QSignalSpy reports{&feed, &PriceFeed::state_changed};
};

using Kind = QuoteFailure::Kind;

// A feed on a scripted source and on clocks the test turns: its timer is
// ticked by hand, every request is answered at once with what the script
// says for it.
struct PacedFeed
{
    using Script = std::function<QuoteFailure(int n)>;

    explicit PacedFeed(Script answer = {})
        : script(std::move(answer))
    {
        feed.findChild<QTimer *>(QStringLiteral("price_timer"))->stop();
        connect_price_row(feed, row);
        QObject::connect(&quotes, &FakeQuoteSource::asked, &quotes, [this] {
            const auto n = int(quotes.requests.size() - 1);
            asked_at.append(int(now.count() / 1000));
            if (script && answer_at_once) {
                const QuoteFailure failure = script(n);
                quotes.answer(n, failure.kind == Kind::None, 1.0436, failure);
            }
        });
    }

    void tick()
    {
        QMetaObject::invokeMethod(feed.findChild<QTimer *>(QStringLiteral("price_timer")),
                                  "timeout");
    }

    // The 5-second cycle from the present time for seconds.
    void run_for(int seconds)
    {
        for (int i = 0; i < seconds / 5; ++i) {
            now += 5s;
            tick();
        }
    }

    std::chrono::milliseconds now{0};
    double jitter = 0.999;
    Script script;
    bool answer_at_once = true;
    QList<int> asked_at; // seconds
    FakeQuoteSource quotes;
    PriceFeed feed{
        live(quotes), nullptr,
        FeedClocks{
            [this] { return std::chrono::steady_clock::time_point(now); },
            [this] { return QDateTime(QDate(2026, 12, 15), QTime(14, 0)).addMSecs(now.count()); },
            [this] { return jitter; }}};
    QSignalSpy held_back{&feed, &PriceFeed::held_back};
    // The row the window shows the feed in, with the tool tip's words.
    PriceRow row;
    QLabel *lbl_price = row.findChild<QLabel *>(QStringLiteral("lbl_price"));

    [[nodiscard]] QString detail() const { return lbl_price->toolTip(); }
};

QuoteFailure refused(std::optional<std::chrono::seconds> retry_after = std::nullopt)
{
    return {Kind::TooManyRequests, 429, retry_after};
}

} // namespace

class tst_PriceFeed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void catalogue();
    void choosing_asks_for_the_price_data();
    void choosing_asks_for_the_price();
    void heading_asks_for_an_asset();
    void answers_are_reported_data();
    void answers_are_reported();
    void stale_answers_are_dropped();
    void row_clears_for_another_asset();
    void timer_fetches_only_for_an_asset();
    void refresh();
    void unavailable_live_data();
    void live_data_settled_once_on_first_need_data();
    void live_data_settled_once_on_first_need();

    void pacing_data();
    void pacing();
    void detail_data();
    void detail();
    void refresh_inside_a_wait_says_so();
    void wait_told_by_the_failure_that_set_it();
    void next_try_comes_with_a_tick();
    void minimised_asks_nothing();
    void offline_asks_nothing();
    void online_as_the_system_says();
    void clock_jumps();
};

void tst_PriceFeed::catalogue()
{
    // A heading is any entry whose text contains "---": those entries, and
    // no others, are marked as headings. Every asset stands under a heading,
    // with a symbol of its own and a value; each entry is found at its
    // index, and no entry outside the table.
    QStringList names;
    QStringList symbols;
    for (size_t i = 0; i < ASSET_DISPLAY_LIST.size(); ++i) {
        const AssetSpec &entry = ASSET_DISPLAY_LIST[i];
        QCOMPARE(entry.name.contains(QStringLiteral("---")), entry.heading);
        QCOMPARE(catalogue_entry(qsizetype(i)), &entry);
        QVERIFY2(!names.contains(entry.name), qPrintable(entry.name));
        names.append(entry.name);
        if (entry.heading) {
            QVERIFY(entry.symbol.isEmpty());
            QCOMPARE(entry.val, 0);
            continue;
        }
        QVERIFY2(ASSET_DISPLAY_LIST.front().heading, qPrintable(entry.name));
        QVERIFY2(!entry.symbol.isEmpty() && !symbols.contains(entry.symbol),
                 qPrintable(entry.name));
        symbols.append(entry.symbol);
        QVERIFY2(entry.val > 0, qPrintable(entry.name));
    }
    QCOMPARE(asset_display_texts(), names);
    QCOMPARE(entry(QStringLiteral("XAUUSD (Gold)"))->symbol, QStringLiteral("GC=F"));
    QCOMPARE(entry(QStringLiteral("USDJPY"))->val, 7);
    QVERIFY(!catalogue_entry(-1));
    QVERIFY(!catalogue_entry(qsizetype(ASSET_DISPLAY_LIST.size())));

    // The start-up tick asks for nothing while nothing is chosen.
    Feed f;
    QVERIFY(f.quotes.requests.isEmpty());
    QVERIFY(f.reports.isEmpty());
}

void tst_PriceFeed::choosing_asks_for_the_price_data()
{
    QTest::addColumn<QString>("asset");
    QTest::addColumn<QString>("symbol");

    QTest::newRow("forex pair") << "USDJPY"
                                << "USDJPY=X";
    QTest::newRow("index future") << "SPX500 (S&P)"
                                  << "ES=F";
    QTest::newRow("gold") << "XAUUSD (Gold)"
                          << "GC=F";
    QTest::newRow("crypto") << "BTCUSD"
                            << "BTC-USD";
}

void tst_PriceFeed::choosing_asks_for_the_price()
{
    QFETCH(QString, asset);
    QFETCH(QString, symbol);
    Feed f;
    f.feed.choose(entry(asset));
    QCOMPARE(f.quotes.requests.size(), 1);
    QCOMPARE(f.quotes.requests.first().symbol, symbol);
    // The same choice again while its request is under way sends nothing
    // more; once the answer came, it asks again.
    f.feed.choose(entry(asset));
    QCOMPARE(f.quotes.requests.size(), 1);
    QVERIFY(f.reports.isEmpty());
    f.quotes.answer(0, true, 1.5);
    f.feed.choose(entry(asset));
    QCOMPARE(f.quotes.requests.size(), 2);
}

void tst_PriceFeed::heading_asks_for_an_asset()
{
    Feed f;
    f.feed.choose(entry(QStringLiteral("--- CRYPTO ---")));
    QCOMPARE(f.shown(), QStringLiteral("heading chosen"));
    QCOMPARE(f.reports.size(), 1);
    QVERIFY(f.missing() == 0);
    QVERIFY(f.quotes.requests.isEmpty());
}

void tst_PriceFeed::answers_are_reported_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("price");

    QTest::newRow("forex") << true << 1.08423;
    QTest::newRow("grouped") << true << 1234567.891;
    QTest::newRow("recorded bitcoin") << true << 97208.17;
    QTest::newRow("not a number") << true << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("failure") << false << 0.0;
}

// The answer's price goes to the row as it came; the row rounds it.
void tst_PriceFeed::answers_are_reported()
{
    QFETCH(bool, ok);
    QFETCH(double, price);
    Feed f;
    f.feed.choose(entry(QStringLiteral("EURUSD")));
    f.quotes.answer(0, ok, price);
    QCOMPARE(f.reports.size(), 1);
    const QList<QVariant> &report = f.reports.constFirst();
    QCOMPARE(report.at(0).value<State>(), ok ? State::Price : State::PriceError);
    if (ok) {
        const double reported = report.at(1).toDouble();
        QVERIFY(reported == price || (std::isnan(price) && std::isnan(reported)));
    }
    QVERIFY(f.missing() == 0);
}

void tst_PriceFeed::stale_answers_are_dropped()
{
    Feed f;
    f.feed.choose(entry(QStringLiteral("XAUUSD (Gold)"))); // request 0
    f.feed.choose(entry(QStringLiteral("BTCUSD")));        // request 1
    f.quotes.answer(1, true, 97208.17);
    QCOMPARE(f.shown(), QStringLiteral("price 97,208.17"));
    // Gold's late answer must not show under BTCUSD, price or error.
    f.quotes.answer(0, true, 2952.5);
    f.quotes.answer(0, false, 0);
    QCOMPARE(f.reports.size(), 1);

    // Answers for the same asset, in order, all show.
    f.feed.refresh(); // request 2
    f.quotes.answer(2, true, 97300);
    QCOMPARE(f.shown(), QStringLiteral("price 97,300.00"));
    QCOMPARE(f.reports.size(), 2);
    f.feed.refresh(); // request 3
    f.quotes.answer(3, false, 0);
    QCOMPARE(f.shown(), QStringLiteral("price error"));
    f.feed.refresh(); // request 4
    f.quotes.answer(4, true, 97400);
    QCOMPARE(f.shown(), QStringLiteral("price 97,400.00"));
    // An answer older than one shown is dropped.
    f.quotes.answer(2, true, 97250);
    QCOMPARE(f.shown(), QStringLiteral("price 97,400.00"));

    // Back to gold: BTCUSD's price goes at once, and an answer of gold's
    // is again welcome, even an old one.
    f.feed.choose(entry(QStringLiteral("XAUUSD (Gold)"))); // request 5
    QCOMPARE(f.shown(), QStringLiteral("nothing chosen"));
    f.quotes.answer(0, true, 2952.5);
    QCOMPARE(f.shown(), QStringLiteral("price 2,952.50"));

    // Nothing shows once a heading is chosen.
    f.feed.choose(entry(QStringLiteral("--- FOREX ---")));
    f.quotes.answer(5, true, 2960);
    QCOMPARE(f.shown(), QStringLiteral("heading chosen"));
}

// While the new asset's price is on its way the row shows no price rather
// than the one before, of another asset; a refresh of the same asset keeps
// its price.
void tst_PriceFeed::row_clears_for_another_asset()
{
    Feed f;
    f.feed.choose(entry(QStringLiteral("EURUSD")));
    f.quotes.answer(0, true, 1.0436);
    f.feed.refresh();
    QCOMPARE(f.shown(), QStringLiteral("price 1.04"));
    f.quotes.answer(1, true, 1.0437);
    f.feed.choose(entry(QStringLiteral("GBPUSD")));
    QCOMPARE(f.shown(), QStringLiteral("nothing chosen"));
    f.quotes.answer(2, true, 1.2611);
    QCOMPARE(f.shown(), QStringLiteral("price 1.26"));
    // An error of another asset's goes too.
    f.feed.refresh();
    f.quotes.answer(3, false, 0);
    f.feed.choose(entry(QStringLiteral("EURUSD")));
    QCOMPARE(f.shown(), QStringLiteral("nothing chosen"));

    // Choosing nothing (an entry the catalogue lacks) drops the price shown,
    // shows none that comes late and asks for none.
    f.quotes.answer(4, true, 1.0438);
    f.feed.refresh(); // request 5
    QCOMPARE(f.shown(), QStringLiteral("price 1.04"));
    f.feed.choose(nullptr);
    QCOMPARE(f.shown(), QStringLiteral("nothing chosen"));
    f.quotes.answer(5, true, 1.0439);
    QCOMPARE(f.shown(), QStringLiteral("nothing chosen"));
    f.feed.refresh();
    QCOMPARE(f.quotes.requests.size(), 6);
}

void tst_PriceFeed::timer_fetches_only_for_an_asset()
{
    Feed f;
    QTimer *timer = f.timer();
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 5000);
    QVERIFY(timer->isActive());
    QVERIFY(timer->isSingleShot());

    f.feed.set_interval(5ms);
    timer->start();
    QSignalSpy ticks(timer, &QTimer::timeout);
    QTRY_VERIFY(ticks.size() >= 3);
    QVERIFY(f.quotes.requests.isEmpty());
    QVERIFY(f.reports.isEmpty());

    f.feed.choose(entry(QStringLiteral("--- FUTURES / INDICES ---")));
    ticks.clear();
    QTRY_VERIFY(ticks.size() >= 3);
    QVERIFY(f.quotes.requests.isEmpty());
    QCOMPARE(f.reports.size(), 1);
    QCOMPARE(f.shown(), QStringLiteral("heading chosen"));

    // Answered at once, so that every tick may ask.
    QObject::connect(&f.quotes, &FakeQuoteSource::asked, &f.quotes,
                     [&f] { f.quotes.answer(int(f.quotes.requests.size() - 1), true, 1.0); });
    f.feed.choose(entry(QStringLiteral("NAS100 (Nasdaq)")));
    // The cycle keeps re-arming itself: several ticks, each one fetch.
    QTRY_VERIFY(f.quotes.requests.size() >= 4);
    for (const auto &request : std::as_const(f.quotes.requests))
        QCOMPARE(request.symbol, QStringLiteral("NQ=F"));
    QVERIFY(timer->isActive());

    // The cycle follows a new choice.
    f.feed.choose(entry(QStringLiteral("ETHUSD")));
    const qsizetype before = f.quotes.requests.size();
    QTRY_VERIFY(f.quotes.requests.size() > before + 1);
    QCOMPARE(f.quotes.requests.constLast().symbol, QStringLiteral("ETH-USD"));
}

void tst_PriceFeed::refresh()
{
    Feed f;
    f.feed.refresh();
    QVERIFY(f.quotes.requests.isEmpty());
    f.feed.choose(entry(QStringLiteral("--- CRYPTO ---")));
    f.feed.refresh();
    QVERIFY(f.quotes.requests.isEmpty());

    f.feed.choose(entry(QStringLiteral("ETHUSD")));
    f.quotes.answer(0, false, 0);
    f.feed.refresh();
    QCOMPARE(f.quotes.requests.size(), 2);
    QCOMPARE(f.quotes.requests.last().symbol, QStringLiteral("ETH-USD"));
    QCOMPARE(f.reports.size(), 2); // "heading chosen", the first answer
}

void tst_PriceFeed::unavailable_live_data()
{
    Feed f(false);
    f.feed.set_interval(5ms);
    f.timer()->start();
    QSignalSpy ticks(f.timer(), &QTimer::timeout);
    QTRY_VERIFY(ticks.size() >= 3);
    QVERIFY(f.reports.isEmpty());

    f.feed.choose(entry(QStringLiteral("SOLUSD")));
    QCOMPARE(f.shown(), QStringLiteral("no live data"));
    QCOMPARE(f.missing(), 1);

    // The cycle never asks; an explicit refresh says it again.
    f.feed.choose(entry(QStringLiteral("--- CRYPTO ---")));
    QCOMPARE(f.shown(), QStringLiteral("heading chosen"));
    ticks.clear();
    QTRY_VERIFY(ticks.size() >= 3);
    QCOMPARE(f.shown(), QStringLiteral("heading chosen"));
    f.feed.refresh();
    QCOMPARE(f.shown(), QStringLiteral("no live data"));
    QCOMPARE(f.missing(), 2);
    QVERIFY(f.quotes.requests.isEmpty());
}

void tst_PriceFeed::live_data_settled_once_on_first_need_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("available");
    QTest::addColumn<int>("checks");
    QTest::addColumn<QString>("price_text");

    const QString idle = QStringLiteral("nothing chosen");
    const QString restart = QStringLiteral("no live data");
    QTest::newRow("ticks, nothing chosen") << "ticks" << true << 0 << idle;
    QTest::newRow("ticks, nothing chosen, unavailable") << "ticks" << false << 0 << idle;
    QTest::newRow("asset chosen") << "choose" << true << 1 << idle;
    QTest::newRow("asset chosen, unavailable") << "choose" << false << 1 << restart;
    QTest::newRow("refresh, nothing chosen") << "refresh" << true << 1 << idle;
    QTest::newRow("refresh, nothing chosen, unavailable") << "refresh" << false << 1 << restart;
    QTest::newRow("settled after the first frame") << "settle" << true << 1 << idle;
    QTest::newRow("settled after the first frame, unavailable") << "settle" << false << 1 << idle;
}

// The program settles live data after its first frame; whatever asks for a
// price first settles it then, and it never changes afterwards.
void tst_PriceFeed::live_data_settled_once_on_first_need()
{
    QFETCH(QString, first);
    QFETCH(bool, available);
    QFETCH(int, checks);
    QFETCH(QString, price_text);

    FakeQuoteSource quotes;
    int ran = 0;
    PriceFeed feed([&] {
        ++ran;
        return PriceFeed::LiveData{available ? &quotes : nullptr, available};
    });
    QSignalSpy reports(&feed, &PriceFeed::state_changed);
    const auto shown = [&reports] { return last_report(reports); };
    QCOMPARE(ran, 0);

    if (first == u"ticks") {
        QTimer *timer = feed.findChild<QTimer *>(QStringLiteral("price_timer"));
        feed.set_interval(5ms);
        timer->start();
        QSignalSpy ticks(timer, &QTimer::timeout);
        QTRY_VERIFY(ticks.size() >= 3);
    } else if (first == u"choose") {
        feed.choose(entry(QStringLiteral("ETHUSD")));
    } else if (first == u"refresh") {
        feed.refresh();
    } else {
        feed.settle_live_data();
    }
    QCOMPARE(ran, checks);
    QCOMPARE(shown(), price_text);

    feed.settle_live_data();
    feed.choose(entry(QStringLiteral("BTCUSD")));
    feed.refresh();
    QCOMPARE(ran, 1);
    if (!available) {
        QVERIFY(quotes.requests.isEmpty());
        QCOMPARE(shown(), QStringLiteral("no live data"));
        return;
    }
    QVERIFY(!quotes.requests.isEmpty());
    QCOMPARE(quotes.requests.last().symbol, QStringLiteral("BTC-USD"));
    quotes.answer(int(quotes.requests.size() - 1), true, 43210.5);
    QCOMPARE(shown(), QStringLiteral("price 43,210.50"));
}

void tst_PriceFeed::pacing_data()
{
    QTest::addColumn<PacedFeed::Script>("script");
    QTest::addColumn<double>("jitter");
    QTest::addColumn<QList<int>>("asked_at"); // seconds, over 10 minutes

    const auto good = [](int) { return QuoteFailure{}; };
    QList<int> every_5s;
    for (int t = 0; t <= 600; t += 5)
        every_5s.append(t);
    QTest::newRow("good answers: every 5 s") << PacedFeed::Script(good) << 0.999 << every_5s;
    QTest::newRow("no price in the answers: every 5 s") << PacedFeed::Script([](int) {
        return QuoteFailure{Kind::NoPrice, 200, std::nullopt};
    }) << 0.999 << every_5s;

    // 5, 10, 20, 40, 80, 120, 120 ... seconds at the top of the jitter.
    const QList<int> service_backoff{0, 5, 15, 35, 75, 155, 275, 395, 515};
    QTest::newRow("429 without Retry-After: doubling up to 2 minutes")
        << PacedFeed::Script([](int) { return refused(); }) << 0.999 << service_backoff;
    QTest::newRow("503 without Retry-After: the same") << PacedFeed::Script([](int) {
        return QuoteFailure{Kind::ServiceError, 503, std::nullopt};
    }) << 0.999 << service_backoff;
    // At the bottom of the jitter half of each: 5, 5, 10, 20, 40, 60, 60 ...
    QTest::newRow("429 at the bottom of the jitter: never under 5 s")
        << PacedFeed::Script([](int) { return refused(); }) << 0.0
        << QList<int>{0, 5, 10, 20, 40, 80, 140, 200, 260, 320, 380, 440, 500, 560};
    // 5, 10, 20, 30, 30 ...
    QList<int> network_backoff{0, 5, 15, 35};
    for (int t = 65; t <= 600; t += 30)
        network_backoff.append(t);
    QTest::newRow("connection refused: doubling up to 30 s") << PacedFeed::Script([](int) {
        return QuoteFailure{Kind::Network, 0, std::nullopt};
    }) << 0.999 << network_backoff;
    QTest::newRow("no answer in time: the same") << PacedFeed::Script([](int) {
        return QuoteFailure{Kind::Timeout, 0, std::nullopt};
    }) << 0.999 << network_backoff;

    // Refused twice with Retry-After: 20, then good answers.
    QList<int> obeyed{0, 20, 40};
    for (int t = 45; t <= 600; t += 5)
        obeyed.append(t);
    QTest::newRow("429 with Retry-After: 20, twice, then good answers")
        << PacedFeed::Script([](int n) { return n < 2 ? refused(20s) : QuoteFailure{}; }) << 0.999
        << obeyed;
    QTest::newRow("Retry-After of a day: capped at 10 minutes")
        << PacedFeed::Script([](int) { return refused(24h); }) << 0.999 << QList<int>{0, 600};
    QTest::newRow("Retry-After of 0: still a 5-second cycle")
        << PacedFeed::Script([](int) { return refused(0s); }) << 0.999 << every_5s;
    // Four refusals, then one good answer brings back the 5-second cycle.
    QList<int> recovered{0, 5, 15, 35, 75};
    for (int t = 80; t <= 600; t += 5)
        recovered.append(t);
    QTest::newRow("one good answer ends the wait")
        << PacedFeed::Script([](int n) { return n < 4 ? refused() : QuoteFailure{}; }) << 0.999
        << recovered;
}

void tst_PriceFeed::pacing()
{
    QFETCH(PacedFeed::Script, script);
    QFETCH(double, jitter);
    QFETCH(QList<int>, asked_at);

    PacedFeed f(script);
    f.jitter = jitter;
    f.feed.choose(entry(QStringLiteral("EURUSD")));
    f.run_for(600);
    QCOMPARE(f.asked_at, asked_at);
}

void tst_PriceFeed::detail_data()
{
    QTest::addColumn<QuoteFailure>("failure");
    QTest::addColumn<QString>("detail");

    QTest::newRow("price") << QuoteFailure{} << "Received at 14:00:00";
    QTest::newRow("no answer in time")
        << QuoteFailure{Kind::Timeout, 0, std::nullopt}
        << "No answer from the price service within the time limit at 14:00:00. "
           "Next try at 14:00:05";
    QTest::newRow("too many requests")
        << refused(120s)
        << "The price service refused: too many requests at 14:00:00. Next try at 14:02:00";
    QTest::newRow("service error")
        << QuoteFailure{Kind::ServiceError, 502, std::nullopt}
        << "The price service failed (HTTP 502) at 14:00:00. Next try at 14:00:05";
    QTest::newRow("no network") << QuoteFailure{Kind::Network, 0, std::nullopt}
                                << "No connection to the price service at 14:00:00. Next try at "
                                   "14:00:05";
    QTest::newRow("no price") << QuoteFailure{Kind::NoPrice, 200, std::nullopt}
                              << "The answer held no price at 14:00:00";
    QTest::newRow("not found") << QuoteFailure{Kind::NoPrice, 404, std::nullopt}
                               << "The answer held no price (HTTP 404) at 14:00:00";
}

// The row's tool tip says what its text cannot; the text stays the
// program's own.
void tst_PriceFeed::detail()
{
    QFETCH(QuoteFailure, failure);
    QFETCH(QString, detail);
    PacedFeed f([failure](int) { return failure; });
    QSignalSpy reports(&f.feed, &PriceFeed::state_changed);
    f.feed.choose(entry(QStringLiteral("EURUSD")));
    QCOMPARE(f.detail(), detail);
    QCOMPARE(last_report(reports), failure.kind == Kind::None ? QStringLiteral("price 1.04")
                                                              : QStringLiteral("price error"));
}

void tst_PriceFeed::refresh_inside_a_wait_says_so()
{
    PacedFeed f([](int) { return refused(60s); });
    f.feed.choose(entry(QStringLiteral("EURUSD")));
    QCOMPARE(f.asked_at, QList<int>{0});
    f.now += 10s;
    f.feed.refresh();
    f.feed.choose(entry(QStringLiteral("GBPUSD")));
    QCOMPARE(f.asked_at, QList<int>{0});
    QCOMPARE(f.held_back.size(), 2);
    // The row says it at once, and keeps it in its tool tip.
    QCOMPARE(f.detail(), QStringLiteral("The price service refused: too many requests at 14:00:00. "
                                        "Next try at 14:01:00"));
    f.run_for(50);
    QCOMPARE(f.asked_at, (QList<int>{0, 60}));
}

// Inside a long wait a shorter one asked for by a later failure changes
// nothing: the tool tip still names the refusal, and a refresh meanwhile
// sends nothing more for the asset under way.
void tst_PriceFeed::wait_told_by_the_failure_that_set_it()
{
    PacedFeed f;
    f.feed.choose(entry(QStringLiteral("GBPUSD")));
    f.feed.choose(entry(QStringLiteral("EURUSD")));
    f.feed.refresh();
    QCOMPARE(f.asked_at, (QList<int>{0, 0}));
    f.quotes.answer(0, false, 0, refused(600s));
    f.now += 1s;
    f.quotes.answer(1, false, 0, {Kind::Timeout, 0, std::nullopt});
    QCOMPARE(f.detail(), QStringLiteral("No answer from the price service within the time "
                                        "limit at 14:00:01. Next try at 14:10:00"));
    f.now += 1s;
    f.feed.choose(entry(QStringLiteral("BTCUSD")));
    QCOMPARE(f.detail(), QStringLiteral("The price service refused: too many requests at "
                                        "14:00:00. Next try at 14:10:00"));
    QCOMPARE(f.asked_at.size(), 2);
}

// The try after a wait comes with the cycle's first tick at or after its
// end, and the tool tip says when that is: a wait of 12 s asked for just
// after the start-up tick ends with the tick 15 s on.
void tst_PriceFeed::next_try_comes_with_a_tick()
{
    FakeQuoteSource quotes;
    const auto start = std::chrono::steady_clock::now();
    PriceFeed feed(live(quotes), nullptr,
                   FeedClocks{[start] { return start; },
                              [] { return QDateTime(QDate(2026, 12, 15), QTime(14, 0)); },
                              [] { return 0.999; }});
    PriceRow row;
    connect_price_row(feed, row);
    feed.choose(entry(QStringLiteral("EURUSD")));
    quotes.answer(0, false, 0, refused(12s));
    QCOMPARE(row.findChild<QLabel *>(QStringLiteral("lbl_price"))->toolTip(),
             QStringLiteral("The price service refused: too many requests at 14:00:00. "
                            "Next try at 14:00:15"));
}

void tst_PriceFeed::minimised_asks_nothing()
{
    PacedFeed f([](int) { return QuoteFailure{}; });
    f.feed.choose(entry(QStringLiteral("EURUSD")));
    f.feed.set_paused(true);
    f.run_for(30);
    f.feed.refresh();
    QCOMPARE(f.asked_at, QList<int>{0});
    // Shown again: at once, then on the cycle.
    f.now += 2s;
    f.feed.set_paused(false);
    QCOMPARE(f.asked_at, (QList<int>{0, 32}));
    QVERIFY(f.feed.findChild<QTimer *>(QStringLiteral("price_timer"))->isActive());
    f.run_for(10);
    QCOMPARE(f.asked_at, (QList<int>{0, 32, 37, 42}));

    // Shown again inside a wait: nothing until it ends.
    PacedFeed g([](int) { return refused(60s); });
    g.feed.choose(entry(QStringLiteral("EURUSD")));
    g.feed.set_paused(true);
    g.run_for(30);
    g.feed.set_paused(false);
    g.run_for(30);
    QCOMPARE(g.asked_at, (QList<int>{0, 60}));
}

void tst_PriceFeed::offline_asks_nothing()
{
    PacedFeed f([](int) { return QuoteFailure{}; });
    f.feed.choose(entry(QStringLiteral("EURUSD")));
    f.now += 1s;
    f.feed.set_online(false);
    QCOMPARE(f.detail(), QStringLiteral("No network since 14:00:01: the price is asked for "
                                        "again once the machine is online"));
    f.run_for(60);
    f.feed.refresh();
    QCOMPARE(f.asked_at, QList<int>{0});
    QCOMPARE(f.held_back.size(), 1);
    f.feed.set_online(true);
    QCOMPARE(f.asked_at, (QList<int>{0, 61}));
    QCOMPARE(f.detail(), QStringLiteral("Received at 14:01:01"));
}

// The system's own word on the network, through the backend Qt loads: on
// Windows the network list manager, which the program ships. Only a machine
// the system calls disconnected is offline.
void tst_PriceFeed::online_as_the_system_says()
{
    PacedFeed f([](int) { return QuoteFailure{}; });
    follow_reachability(f.feed);
#ifdef Q_OS_LINUX
    // What NetworkManager says, if the machine has it; disconnected and
    // disconnecting are offline (tst_reachability goes through every state).
    bool online = true;
    if (const QDBusConnection bus = QDBusConnection::systemBus(); bus.isConnected()) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.NetworkManager"),
            QStringLiteral("/org/freedesktop/NetworkManager"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.freedesktop.NetworkManager") << QStringLiteral("State");
        const QDBusReply<QDBusVariant> state = bus.call(get, QDBus::BlockWithGui);
        if (state.isValid()) {
            const uint nm_state = state.value().variant().toUInt();
            online = nm_state != 20 && nm_state != 30;
            qInfo() << "NetworkManager state" << nm_state;
        } else {
            qInfo() << "No NetworkManager:" << state.error().message();
        }
    }
    QCoreApplication::processEvents();
#else
    const QNetworkInformation *information = QNetworkInformation::instance();
#ifdef Q_OS_WIN
    QVERIFY(information);
    QCOMPARE(information->backendName(), QStringLiteral("networklistmanager"));
#endif
    if (!information)
        QSKIP("Qt has no backend here that tells whether the machine is online");
    const bool online =
        information->reachability() != QNetworkInformation::Reachability::Disconnected;
    qInfo() << information->backendName() << information->reachability();
#endif
    f.feed.choose(entry(QStringLiteral("EURUSD")));
    QCOMPARE(f.asked_at.size(), online ? 1 : 0);
}

// A steady clock does not jump, but should one: a jump forward ends a wait
// as the time passed would, one backward ends it too, and neither makes the
// feed ask more often than its cycle.
void tst_PriceFeed::clock_jumps()
{
    PacedFeed f([](int) { return refused(300s); });
    f.feed.choose(entry(QStringLiteral("EURUSD")));
    f.now += 6h; // a night's sleep
    f.tick();
    QCOMPARE(f.asked_at.size(), 2);
    f.now -= 1h;
    f.tick();
    QCOMPARE(f.asked_at.size(), 3);
    f.tick(); // the same instant: the wait asked for holds again
    QCOMPARE(f.asked_at.size(), 3);
}

QTEST_MAIN(tst_PriceFeed)
#include "tst_price_feed.moc"
