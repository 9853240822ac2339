// The window with the real quote client against a loopback server: what the
// price row shows for recorded answers and for every kind of failure, and
// that the window keeps working while a request is under way.

#include "asset_catalogue.h"
#include "kestrand_app.h"
#include "mini_http_server.h"
#include "price_feed.h"
#include "quote_client.h"
#include "recorded_answers.h"
#include "themed_combo.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace kestrand;
using namespace kestrand::test;
using namespace std::chrono_literals;

class tst_LivePrice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void price_row_data();
    void price_row();
};

void tst_LivePrice::price_row_data()
{
    QTest::addColumn<QString>("asset");
    QTest::addColumn<int>("action");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("shown");

    QTest::newRow("recorded euro") << "EURUSD" << int(Action::Answer)
                                   << http("200 OK", fixture("EURUSD=X.json")) << "Live: 1.04";
    QTest::newRow("recorded gold") << "XAUUSD (Gold)" << int(Action::Answer)
                                   << http("200 OK", fixture("GC=F.json")) << "Live: 2,952.50";
    QTest::newRow("recorded bitcoin")
        << "BTCUSD" << int(Action::Answer) << http("200 OK", fixture("BTC-USD.json"))
        << "Live: 97,208.17";
    QTest::newRow("unknown symbol")
        << "BTCUSD" << int(Action::Answer) << http("404 Not Found", fixture("not-found.404.json"))
        << "Price Error";
    QTest::newRow("throttled 429")
        << "BTCUSD" << int(Action::Answer)
        << http("429 Too Many Requests", "Too Many Requests", "text/plain") << "Price Error";
    QTest::newRow("throttled 200 plain text")
        << "BTCUSD" << int(Action::Answer)
        << http("200 OK", "Edge: Too Many Requests", "text/plain") << "Price Error";
    QTest::newRow("html page") << "BTCUSD" << int(Action::Answer)
                               << http("200 OK", "<html><body>Oops</body></html>", "text/html")
                               << "Price Error";
    QTest::newRow("hangs past the deadline")
        << "BTCUSD" << int(Action::Hang) << QByteArray() << "Price Error";
    QTest::newRow("drips past the deadline")
        << "BTCUSD" << int(Action::Drip) << http("200 OK", fixture("BTC-USD.json"))
        << "Price Error";
    QTest::newRow("connection reset")
        << "BTCUSD" << int(Action::Reset) << QByteArray() << "Price Error";
    QTest::newRow("closed without answer")
        << "BTCUSD" << int(Action::Close) << QByteArray() << "Price Error";
    QTest::newRow("nothing listening")
        << "BTCUSD" << int(Action::Refused) << QByteArray() << "Price Error";
}

void tst_LivePrice::price_row()
{
    QFETCH(QString, asset);
    QFETCH(int, action);
    QFETCH(QByteArray, answer);
    QFETCH(QString, shown);

    MiniHttpServer server(Action(action), answer);
    QVERIFY(server.isListening());
    const QUrl base = server.url();
    if (Action(action) == Action::Refused)
        server.close();

    QuoteClient client(base);
    client.set_timeout(400ms);
    PriceFeed feed(&client, true);
    KestrandApp window(feed);
    auto *combo = window.findChild<ThemedCombo *>(QStringLiteral("asset_combo"));
    auto *price = window.findChild<QLabel *>(QStringLiteral("lbl_price"));

    // The event loop must keep turning while the request is under way.
    QTimer heartbeat;
    QSignalSpy beats(&heartbeat, &QTimer::timeout);
    heartbeat.start(10);

    const int index = combo->findText(asset);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    // Choosing an asset never waits for the network.
    QCOMPARE(price->text(), QStringLiteral("Live Price: --"));

    QTRY_COMPARE(price->text(), shown);
    if (Action(action) == Action::Hang || Action(action) == Action::Drip)
        QVERIFY2(beats.size() >= 10, qPrintable(QString::number(beats.size())));
    if (Action(action) == Action::Answer) {
        QCOMPARE(server.requests.size(), 1);
        const QByteArray symbol =
            QUrl::toPercentEncoding(find_asset(asset) ? find_asset(asset)->symbol : QString());
        QVERIFY(server.requests.first().startsWith("GET /v8/finance/chart/" + symbol +
                                                   "?range=1d&interval=1d HTTP/1.1\r\n"));
    }
}

QTEST_MAIN(tst_LivePrice)
#include "tst_live_price.moc"
