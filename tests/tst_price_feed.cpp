// The price feed without a window: the catalogue it works from, what it asks
// for and when, the texts it gives the price row, stale answers, the refresh
// cycle and the live-data check.

#include "asset_catalogue.h"
#include "fake_quote_source.h"
#include "price_feed.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace kestrand;
using namespace kestrand::test;
using namespace std::chrono_literals;

namespace {

// A feed on a scripted source, with the texts it has given the price row.
struct Feed
{
    explicit Feed(bool has_live_data = true)
        : feed(&quotes, has_live_data)
    {}

    // The text the row shows now: the last one given, or the row's own.
    [[nodiscard]] QString shown() const
    {
        return texts.isEmpty() ? QStringLiteral("Live Price: --")
                               : texts.constLast().at(0).toString();
    }

    [[nodiscard]] QTimer *timer() const
    {
        return feed.findChild<QTimer *>(QStringLiteral("price_timer"));
    }

    FakeQuoteSource quotes;
    PriceFeed feed;
    QSignalSpy texts{&feed, &PriceFeed::text_changed};
    QSignalSpy missing{&feed, &PriceFeed::live_data_missing};
};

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
    void answers_are_formatted_data();
    void answers_are_formatted();
    void stale_answers_are_dropped();
    void row_keeps_text_while_fetching();
    void timer_fetches_only_for_an_asset();
    void refresh();
    void unavailable_live_data();
    void live_data_settled_once_on_first_need_data();
    void live_data_settled_once_on_first_need();
};

void tst_PriceFeed::catalogue()
{
    QCOMPARE(ASSET_SPECS.size(), size_t(14));
    QCOMPARE(ASSET_DISPLAY_LIST.size(), 17);
    int headings = 0;
    for (const QString &entry : ASSET_DISPLAY_LIST) {
        headings += is_group_heading(entry);
        QVERIFY(is_group_heading(entry) || find_asset(entry));
    }
    QCOMPARE(headings, 3);
    QCOMPARE(find_asset(QStringLiteral("XAUUSD (Gold)"))->symbol, QStringLiteral("GC=F"));
    QVERIFY(!find_asset(QStringLiteral("--- CRYPTO ---")));

    // The start-up tick asks for nothing while nothing is chosen.
    Feed f;
    QCOMPARE(f.feed.asset(), QString());
    QVERIFY(f.quotes.requests.isEmpty());
    QVERIFY(f.texts.isEmpty());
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
    f.feed.choose(asset);
    QCOMPARE(f.feed.asset(), asset);
    QCOMPARE(f.quotes.requests.size(), 1);
    QCOMPARE(f.quotes.requests.first().symbol, symbol);
    // The same choice again asks again.
    f.feed.choose(asset);
    QCOMPARE(f.quotes.requests.size(), 2);
    QVERIFY(f.texts.isEmpty());
}

void tst_PriceFeed::heading_asks_for_an_asset()
{
    Feed f;
    f.feed.choose(QStringLiteral("--- CRYPTO ---"));
    QCOMPARE(f.shown(), QStringLiteral("Select an Asset"));
    QCOMPARE(f.texts.size(), 1);
    QVERIFY(f.missing.isEmpty());
    QVERIFY(f.quotes.requests.isEmpty());
}

void tst_PriceFeed::answers_are_formatted_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("shown");

    QTest::newRow("forex") << true << 1.08423 << "Live: 1.08";
    QTest::newRow("half") << true << 0.5 << "Live: 0.50";
    QTest::newRow("grouped") << true << 1234567.891 << "Live: 1,234,567.89";
    QTest::newRow("recorded bitcoin") << true << 97208.17 << "Live: 97,208.17";
    QTest::newRow("recorded euro") << true << 1.0436 << "Live: 1.04";
    QTest::newRow("thousand") << true << 1000.0 << "Live: 1,000.00";
    QTest::newRow("not a number") << true << std::numeric_limits<double>::quiet_NaN()
                                  << "Live: nan";
    QTest::newRow("failure") << false << 0.0 << "Price Error";
}

void tst_PriceFeed::answers_are_formatted()
{
    QFETCH(bool, ok);
    QFETCH(double, price);
    QFETCH(QString, shown);
    Feed f;
    f.feed.choose(QStringLiteral("EURUSD"));
    f.quotes.answer(0, ok, price);
    QCOMPARE(f.texts.size(), 1);
    QCOMPARE(f.shown(), shown);
    QVERIFY(f.missing.isEmpty());
}

void tst_PriceFeed::stale_answers_are_dropped()
{
    Feed f;
    f.feed.choose(QStringLiteral("XAUUSD (Gold)")); // request 0
    f.feed.choose(QStringLiteral("BTCUSD"));        // request 1
    f.quotes.answer(1, true, 97208.17);
    QCOMPARE(f.shown(), QStringLiteral("Live: 97,208.17"));
    // Gold's late answer must not show under BTCUSD, price or error.
    f.quotes.answer(0, true, 2952.5);
    f.quotes.answer(0, false, 0);
    QCOMPARE(f.texts.size(), 1);

    // Of two requests for the same asset, an older answer arriving after a
    // newer one is dropped; in order, both show.
    f.feed.refresh(); // request 2
    f.feed.refresh(); // request 3
    f.quotes.answer(3, true, 97300);
    f.quotes.answer(2, true, 97250);
    QCOMPARE(f.shown(), QStringLiteral("Live: 97,300.00"));
    QCOMPARE(f.texts.size(), 2);
    f.feed.refresh(); // request 4
    f.feed.refresh(); // request 5
    f.quotes.answer(4, false, 0);
    QCOMPARE(f.shown(), QStringLiteral("Price Error"));
    f.quotes.answer(5, true, 97400);
    QCOMPARE(f.shown(), QStringLiteral("Live: 97,400.00"));

    // Back to gold: an answer of gold's is again welcome, even an old one.
    f.feed.choose(QStringLiteral("XAUUSD (Gold)")); // request 6
    f.quotes.answer(0, true, 2952.5);
    QCOMPARE(f.shown(), QStringLiteral("Live: 2,952.50"));

    // Nothing shows once a heading is chosen.
    f.feed.choose(QStringLiteral("--- FOREX ---"));
    f.quotes.answer(6, true, 2960);
    QCOMPARE(f.shown(), QStringLiteral("Select an Asset"));
}

void tst_PriceFeed::row_keeps_text_while_fetching()
{
    Feed f;
    f.feed.choose(QStringLiteral("EURUSD"));
    f.quotes.answer(0, true, 1.0436);
    f.feed.choose(QStringLiteral("GBPUSD"));
    QCOMPARE(f.texts.size(), 1);
    QCOMPARE(f.shown(), QStringLiteral("Live: 1.04"));
    f.quotes.answer(1, true, 1.2611);
    QCOMPARE(f.shown(), QStringLiteral("Live: 1.26"));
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
    QVERIFY(f.texts.isEmpty());

    f.feed.choose(QStringLiteral("--- FUTURES / INDICES ---"));
    ticks.clear();
    QTRY_VERIFY(ticks.size() >= 3);
    QVERIFY(f.quotes.requests.isEmpty());
    QCOMPARE(f.texts.size(), 1);
    QCOMPARE(f.shown(), QStringLiteral("Select an Asset"));

    f.feed.choose(QStringLiteral("NAS100 (Nasdaq)"));
    // The cycle keeps re-arming itself: several ticks, each one fetch.
    QTRY_VERIFY(f.quotes.requests.size() >= 4);
    for (const auto &request : std::as_const(f.quotes.requests))
        QCOMPARE(request.symbol, QStringLiteral("NQ=F"));
    QVERIFY(timer->isActive());

    // The cycle follows the drop-down's text, however it changed.
    f.feed.set_asset(QStringLiteral("ETHUSD"));
    const qsizetype before = f.quotes.requests.size();
    QTRY_VERIFY(f.quotes.requests.size() > before + 1);
    QCOMPARE(f.quotes.requests.constLast().symbol, QStringLiteral("ETH-USD"));
}

void tst_PriceFeed::refresh()
{
    Feed f;
    f.feed.refresh();
    QVERIFY(f.quotes.requests.isEmpty());
    f.feed.choose(QStringLiteral("--- CRYPTO ---"));
    f.feed.refresh();
    QVERIFY(f.quotes.requests.isEmpty());

    f.feed.choose(QStringLiteral("ETHUSD"));
    f.feed.refresh();
    QCOMPARE(f.quotes.requests.size(), 2);
    QCOMPARE(f.quotes.requests.last().symbol, QStringLiteral("ETH-USD"));
    QCOMPARE(f.texts.size(), 1); // "Select an Asset" only
}

void tst_PriceFeed::unavailable_live_data()
{
    Feed f(false);
    f.feed.set_interval(5ms);
    f.timer()->start();
    QSignalSpy ticks(f.timer(), &QTimer::timeout);
    QTRY_VERIFY(ticks.size() >= 3);
    QVERIFY(f.texts.isEmpty());

    f.feed.choose(QStringLiteral("SOLUSD"));
    QCOMPARE(f.shown(), QStringLiteral("Restart app to fix!"));
    QCOMPARE(f.missing.size(), 1);

    // The cycle never asks; an explicit refresh says it again.
    f.feed.choose(QStringLiteral("--- CRYPTO ---"));
    QCOMPARE(f.shown(), QStringLiteral("Select an Asset"));
    ticks.clear();
    QTRY_VERIFY(ticks.size() >= 3);
    QCOMPARE(f.shown(), QStringLiteral("Select an Asset"));
    f.feed.refresh();
    QCOMPARE(f.shown(), QStringLiteral("Restart app to fix!"));
    QCOMPARE(f.missing.size(), 2);
    QVERIFY(f.quotes.requests.isEmpty());
}

void tst_PriceFeed::live_data_settled_once_on_first_need_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("available");
    QTest::addColumn<int>("checks");
    QTest::addColumn<QString>("price_text");

    const QString idle = QStringLiteral("Live Price: --");
    const QString restart = QStringLiteral("Restart app to fix!");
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
    QSignalSpy texts(&feed, &PriceFeed::text_changed);
    const auto shown = [&texts] {
        return texts.isEmpty() ? QStringLiteral("Live Price: --")
                               : texts.constLast().at(0).toString();
    };
    QCOMPARE(ran, 0);

    if (first == u"ticks") {
        QTimer *timer = feed.findChild<QTimer *>(QStringLiteral("price_timer"));
        feed.set_interval(5ms);
        timer->start();
        QSignalSpy ticks(timer, &QTimer::timeout);
        QTRY_VERIFY(ticks.size() >= 3);
    } else if (first == u"choose") {
        feed.choose(QStringLiteral("ETHUSD"));
    } else if (first == u"refresh") {
        feed.refresh();
    } else {
        feed.settle_live_data();
    }
    QCOMPARE(ran, checks);
    QCOMPARE(shown(), price_text);

    feed.settle_live_data();
    feed.choose(QStringLiteral("BTCUSD"));
    feed.refresh();
    QCOMPARE(ran, 1);
    if (!available) {
        QVERIFY(quotes.requests.isEmpty());
        QCOMPARE(shown(), QStringLiteral("Restart app to fix!"));
        return;
    }
    QVERIFY(!quotes.requests.isEmpty());
    QCOMPARE(quotes.requests.last().symbol, QStringLiteral("BTC-USD"));
    quotes.answer(int(quotes.requests.size() - 1), true, 43210.5);
    QCOMPARE(shown(), QStringLiteral("Live: 43,210.50"));
}

QTEST_GUILESS_MAIN(tst_PriceFeed)
#include "tst_price_feed.moc"
