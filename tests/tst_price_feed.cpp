// The asset picker and the price row: choosing assets, the refresh cycle, the
// texts the row shows, stale answers and the unavailable path.

#include "app_fixture.h"
#include "asset_catalogue.h"
#include "palette.h"
#include "themed_combo.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace kestrand;
using namespace kestrand::test;

namespace {

void choose(KestrandApp &app, const QString &text)
{
    const int index = app.asset_combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    app.asset_combo->setCurrentIndex(index);
    emit app.asset_combo->activated(index);
}

QColor price_colour(const KestrandApp &app)
{
    return app.lbl_price->palette().color(QPalette::WindowText);
}

} // namespace

class TestPriceFeed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void catalogue_and_drop_down();
    void choosing_fills_asset_value_data();
    void choosing_fills_asset_value();
    void choosing_again_replaces_typed_value();
    void heading_asks_for_an_asset();
    void answers_are_formatted_data();
    void answers_are_formatted();
    void stale_answers_are_dropped();
    void row_keeps_text_while_fetching();
    void timer_fetches_only_for_an_asset();
    void refresh_button();
    void unavailable_live_data();
    void live_data_settled_once_on_first_need_data();
    void live_data_settled_once_on_first_need();
};

void TestPriceFeed::catalogue_and_drop_down()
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

    AppFixture f;
    QCOMPARE(f.app->asset_combo->count(), 17);
    QCOMPARE(f.app->asset_combo->itemText(0), QStringLiteral("--- FOREX ---"));
    QCOMPARE(f.app->asset_combo->itemText(16), QStringLiteral("XRPUSD"));
    QVERIFY(!f.app->asset_combo->isEditable());
    QCOMPARE(f.app->asset_var(), QString());
    QCOMPARE(f.app->lbl_price->text(), QStringLiteral("Live Price: --"));
    QCOMPARE(f.app->asset_combo->accessibleName(), QStringLiteral("Select Asset"));
    QCOMPARE(f.app->btn_refresh->text(), QStringLiteral("↻"));
    QCOMPARE(f.app->btn_refresh->accessibleName(), QStringLiteral("Refresh price"));
    QCOMPARE(f.app->lbl_price->accessibleDescription(), QStringLiteral("Live price"));
    const auto captions = f.app->asset_frame->findChildren<QLabel *>();
    QCOMPARE(captions.size(), 1);
    QCOMPARE(captions.first()->buddy(), f.app->asset_combo);
    // The start-up tick asks for nothing while nothing is chosen.
    QVERIFY(f.quotes->requests.isEmpty());
}

void TestPriceFeed::choosing_fills_asset_value_data()
{
    QTest::addColumn<QString>("asset");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("lots");

    QTest::newRow("forex pair") << "USDJPY"
                                << "7"
                                << "USDJPY=X"
                                << "7.14";
    QTest::newRow("index future") << "SPX500 (S&P)"
                                  << "50"
                                  << "ES=F"
                                  << "1.00";
    QTest::newRow("gold") << "XAUUSD (Gold)"
                          << "10"
                          << "GC=F"
                          << "5.00";
    QTest::newRow("crypto") << "BTCUSD"
                            << "1"
                            << "BTC-USD"
                            << "50.00";
}

void TestPriceFeed::choosing_fills_asset_value()
{
    QFETCH(QString, asset);
    QFETCH(QString, value);
    QFETCH(QString, symbol);
    QFETCH(QString, lots);
    AppFixture f;
    choose(*f.app, asset);
    QCOMPARE(f.app->entry_asset->text(), value);
    QCOMPARE(f.app->lbl_lots->text(), lots);
    QCOMPARE(f.app->lbl_risk_amt->text(), QStringLiteral("$500.00"));
    QCOMPARE(f.app->lbl_fails->text(), QStringLiteral("10"));
    QCOMPARE(f.quotes->requests.size(), 1);
    QCOMPARE(f.quotes->requests.first().symbol, symbol);
}

void TestPriceFeed::choosing_again_replaces_typed_value()
{
    AppFixture f;
    choose(*f.app, QStringLiteral("USDJPY"));
    f.app->entry_asset->setText(QStringLiteral("12"));
    QTest::keyRelease(f.app->entry_asset, Qt::Key_2);
    QCOMPARE(f.app->lbl_lots->text(), QStringLiteral("4.17"));
    choose(*f.app, QStringLiteral("USDJPY"));
    QCOMPARE(f.app->entry_asset->text(), QStringLiteral("7"));
    QCOMPARE(f.app->lbl_lots->text(), QStringLiteral("7.14"));
    QCOMPARE(f.quotes->requests.size(), 2);
}

void TestPriceFeed::heading_asks_for_an_asset()
{
    AppFixture f;
    f.app->entry_asset->setText(QStringLiteral("12"));
    choose(*f.app, QStringLiteral("--- CRYPTO ---"));
    QCOMPARE(f.app->lbl_price->text(), QStringLiteral("Select an Asset"));
    QCOMPARE(price_colour(*f.app), QColor(COLOR_GOLD));
    QCOMPARE(f.app->entry_asset->text(), QStringLiteral("12"));
    // No recalculation: the panel still shows the start-up figures.
    QCOMPARE(f.app->lbl_lots->text(), QStringLiteral("5.00"));
    QVERIFY(f.quotes->requests.isEmpty());
}

void TestPriceFeed::answers_are_formatted_data()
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

void TestPriceFeed::answers_are_formatted()
{
    QFETCH(bool, ok);
    QFETCH(double, price);
    QFETCH(QString, shown);
    AppFixture f;
    choose(*f.app, QStringLiteral("EURUSD"));
    f.quotes->answer(0, ok, price);
    QCOMPARE(f.app->lbl_price->text(), shown);
    QCOMPARE(f.app->lbl_price->accessibleName(), shown);
    QCOMPARE(price_colour(*f.app), QColor(COLOR_GOLD));
}

void TestPriceFeed::stale_answers_are_dropped()
{
    AppFixture f;
    choose(*f.app, QStringLiteral("XAUUSD (Gold)")); // request 0
    choose(*f.app, QStringLiteral("BTCUSD"));        // request 1
    f.quotes->answer(1, true, 97208.17);
    QCOMPARE(f.app->lbl_price->text(), QStringLiteral("Live: 97,208.17"));
    // Gold's late answer must not show under BTCUSD, price or error.
    f.quotes->answer(0, true, 2952.5);
    f.quotes->answer(0, false, 0);
    QCOMPARE(f.app->lbl_price->text(), QStringLiteral("Live: 97,208.17"));

    // Of two requests for the same asset, an older answer arriving after a
    // newer one is dropped; in order, both show.
    f.app->refresh_price(); // request 2
    f.app->refresh_price(); // request 3
    f.quotes->answer(3, true, 97300);
    f.quotes->answer(2, true, 97250);
    QCOMPARE(f.app->lbl_price->text(), QStringLiteral("Live: 97,300.00"));
    f.app->refresh_price(); // request 4
    f.app->refresh_price(); // request 5
    f.quotes->answer(4, false, 0);
    QCOMPARE(f.app->lbl_price->text(), QStringLiteral("Price Error"));
    f.quotes->answer(5, true, 97400);
    QCOMPARE(f.app->lbl_price->text(), QStringLiteral("Live: 97,400.00"));

    // Back to gold: an answer of gold's is again welcome, even an old one.
    choose(*f.app, QStringLiteral("XAUUSD (Gold)")); // request 6
    f.quotes->answer(0, true, 2952.5);
    QCOMPARE(f.app->lbl_price->text(), QStringLiteral("Live: 2,952.50"));

    // Nothing shows once a heading is chosen.
    choose(*f.app, QStringLiteral("--- FOREX ---"));
    f.quotes->answer(6, true, 2960);
    QCOMPARE(f.app->lbl_price->text(), QStringLiteral("Select an Asset"));
}

void TestPriceFeed::row_keeps_text_while_fetching()
{
    AppFixture f;
    choose(*f.app, QStringLiteral("EURUSD"));
    f.quotes->answer(0, true, 1.0436);
    choose(*f.app, QStringLiteral("GBPUSD"));
    QCOMPARE(f.app->lbl_price->text(), QStringLiteral("Live: 1.04"));
    f.quotes->answer(1, true, 1.2611);
    QCOMPARE(f.app->lbl_price->text(), QStringLiteral("Live: 1.26"));
}

void TestPriceFeed::timer_fetches_only_for_an_asset()
{
    AppFixture f;
    QCOMPARE(f.app->price_timer.interval(), 5000);
    QVERIFY(f.app->price_timer.isActive());
    QVERIFY(f.app->price_timer.isSingleShot());

    f.app->set_price_interval(5);
    f.app->price_timer.start();
    QSignalSpy ticks(&f.app->price_timer, &QTimer::timeout);
    QTRY_VERIFY(ticks.size() >= 3);
    QVERIFY(f.quotes->requests.isEmpty());
    QCOMPARE(f.app->lbl_price->text(), QStringLiteral("Live Price: --"));

    choose(*f.app, QStringLiteral("--- FUTURES / INDICES ---"));
    ticks.clear();
    QTRY_VERIFY(ticks.size() >= 3);
    QVERIFY(f.quotes->requests.isEmpty());
    QCOMPARE(f.app->lbl_price->text(), QStringLiteral("Select an Asset"));

    choose(*f.app, QStringLiteral("NAS100 (Nasdaq)"));
    // The cycle keeps re-arming itself: several ticks, each one fetch.
    QTRY_VERIFY(f.quotes->requests.size() >= 4);
    for (const auto &request : std::as_const(f.quotes->requests))
        QCOMPARE(request.symbol, QStringLiteral("NQ=F"));
    QVERIFY(f.app->price_timer.isActive());
}

void TestPriceFeed::refresh_button()
{
    AppFixture f;
    QTest::mouseClick(f.app->btn_refresh, Qt::LeftButton);
    QVERIFY(f.quotes->requests.isEmpty());
    QCOMPARE(f.app->lbl_price->text(), QStringLiteral("Live Price: --"));

    choose(*f.app, QStringLiteral("--- CRYPTO ---"));
    QTest::mouseClick(f.app->btn_refresh, Qt::LeftButton);
    QVERIFY(f.quotes->requests.isEmpty());

    choose(*f.app, QStringLiteral("ETHUSD"));
    QTest::mouseClick(f.app->btn_refresh, Qt::LeftButton);
    QCOMPARE(f.quotes->requests.size(), 2);
    QCOMPARE(f.quotes->requests.last().symbol, QStringLiteral("ETH-USD"));
}

void TestPriceFeed::unavailable_live_data()
{
    AppFixture f(false);
    const QColor red(0xFF, 0x55, 0x55);
    f.app->set_price_interval(5);
    f.app->price_timer.start();
    QSignalSpy ticks(&f.app->price_timer, &QTimer::timeout);
    QTRY_VERIFY(ticks.size() >= 3);
    QCOMPARE(f.app->lbl_price->text(), QStringLiteral("Live Price: --"));

    choose(*f.app, QStringLiteral("SOLUSD"));
    QCOMPARE(f.app->entry_asset->text(), QStringLiteral("1"));
    QCOMPARE(f.app->lbl_price->text(), QStringLiteral("Restart app to fix!"));
    QCOMPARE(price_colour(*f.app), red);

    // The red stays for the rest of the run.
    choose(*f.app, QStringLiteral("--- CRYPTO ---"));
    QCOMPARE(f.app->lbl_price->text(), QStringLiteral("Select an Asset"));
    QCOMPARE(price_colour(*f.app), red);
    ticks.clear();
    QTRY_VERIFY(ticks.size() >= 3);
    QCOMPARE(f.app->lbl_price->text(), QStringLiteral("Select an Asset"));
    QTest::mouseClick(f.app->btn_refresh, Qt::LeftButton);
    QCOMPARE(f.app->lbl_price->text(), QStringLiteral("Restart app to fix!"));
    QVERIFY(f.quotes->requests.isEmpty());
}

void TestPriceFeed::live_data_settled_once_on_first_need_data()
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
void TestPriceFeed::live_data_settled_once_on_first_need()
{
    QFETCH(QString, first);
    QFETCH(bool, available);
    QFETCH(int, checks);
    QFETCH(QString, price_text);

    QWidget root;
    auto *quotes = new FakeQuoteSource(&root);
    int ran = 0;
    auto *app = new KestrandApp(&root, [&] {
        ++ran;
        return KestrandApp::LiveData{available ? quotes : nullptr, available};
    });
    QCOMPARE(ran, 0);

    if (first == u"ticks") {
        app->set_price_interval(5);
        app->price_timer.start();
        QSignalSpy ticks(&app->price_timer, &QTimer::timeout);
        QTRY_VERIFY(ticks.size() >= 3);
    } else if (first == u"choose") {
        choose(*app, QStringLiteral("ETHUSD"));
    } else if (first == u"refresh") {
        QTest::mouseClick(app->btn_refresh, Qt::LeftButton);
    } else {
        app->settle_live_data();
    }
    QCOMPARE(ran, checks);
    QCOMPARE(app->lbl_price->text(), price_text);

    app->settle_live_data();
    choose(*app, QStringLiteral("BTCUSD"));
    QTest::mouseClick(app->btn_refresh, Qt::LeftButton);
    QCOMPARE(ran, 1);
    if (!available) {
        QVERIFY(quotes->requests.isEmpty());
        QCOMPARE(app->lbl_price->text(), QStringLiteral("Restart app to fix!"));
        return;
    }
    QVERIFY(!quotes->requests.isEmpty());
    QCOMPARE(quotes->requests.last().symbol, QStringLiteral("BTC-USD"));
    quotes->answer(quotes->requests.size() - 1, true, 43210.5);
    QCOMPARE(app->lbl_price->text(), QStringLiteral("Live: 43,210.50"));
}

QTEST_MAIN(TestPriceFeed)
#include "tst_price_feed.moc"
