// The window with the real quote client against a loopback server: what the
// price row shows for recorded answers and for every kind of failure, and
// that the window keeps working while a request is under way; recovery after
// TLS handshakes that stalled, and refreshes merged while a request is under
// way.

#include "asset_catalogue.h"
#include "kestrand_app.h"
#include "mini_http_server.h"
#include "price_feed.h"
#include "quote_client.h"
#include "recorded_answers.h"
#include "test_certificate.h"
#include "themed_combo.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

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
    void recovers_after_stalled_handshakes();
    void refreshes_merge_while_under_way();
};

namespace {

// The window on a feed with the real client.
struct LiveWindow
{
    explicit LiveWindow(const QUrl &base)
        : client(base)
    {}

    void choose(const QString &asset)
    {
        const int index = combo->findText(asset);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    QuoteClient client;
    PriceFeed feed{&client, true};
    KestrandApp window{feed};
    ThemedCombo *combo = window.findChild<ThemedCombo *>(QStringLiteral("asset_combo"));
    QLabel *price = window.findChild<QLabel *>(QStringLiteral("lbl_price"));
    QPushButton *refresh = window.findChild<QPushButton *>(QStringLiteral("btn_refresh"));
};

} // namespace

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

// A captive portal or a hotel network: for 12 s every TLS handshake hangs,
// then the service is good. The connections left hanging must not hold up
// the requests after them: the price is back within 10 s, on the real 5-s
// cycle and 10-s deadline.
void tst_LivePrice::recovers_after_stalled_handshakes()
{
    QTemporaryDir dir;
    const std::optional<TestCertificate> tls = make_test_certificate(dir);
    if (!tls)
        QSKIP("the openssl tool is needed to make the test's certificate");
    trust_for_this_process(tls->certificate);

    QElapsedTimer since_start;
    since_start.start();
    MiniHttpServer server([&since_start](int) {
        if (since_start.elapsed() < 12'000)
            return Step{Action::StallHandshake, {}};
        return Step{Action::Answer, http("200 OK", fixture("BTC-USD.json"))};
    });
    QVERIFY(server.isListening());
    server.use_tls(tls->certificate, tls->key);

    LiveWindow w(server.url());
    w.choose(QStringLiteral("BTCUSD"));
    QTRY_COMPARE_WITH_TIMEOUT(w.price->text(), QStringLiteral("Price Error"), 12'000);
    const qint64 left = 22'000 - since_start.elapsed();
    QVERIFY(left > 0);
    QTRY_COMPARE_WITH_TIMEOUT(w.price->text(), QStringLiteral("Live: 97,208.17"), int(left));
    qInfo() << "price back" << since_start.elapsed() - 12'000 << "ms after the stall ended";
}

// 200 presses of the refresh button in 3 s, against a service that takes
// 100 ms to answer: never more than one request under way, no time-out and
// no error for requests queued behind each other.
void tst_LivePrice::refreshes_merge_while_under_way()
{
    MiniHttpServer server(Action::AnswerAfter, http("200 OK", fixture("EURUSD=X.json")));
    QVERIFY(server.isListening());
    server.set_answer_delay(100ms);
    LiveWindow w(server.url());
    QSignalSpy answers(&w.client, &QuoteSource::finished);
    QSignalSpy shown(&w.feed, &PriceFeed::state_changed);
    w.choose(QStringLiteral("EURUSD"));
    int most_open = 0;
    for (int press = 0; press < 200; ++press) {
        QTest::mouseClick(w.refresh, Qt::LeftButton);
        most_open = std::max(most_open, server.open_connections());
        QTest::qWait(15);
    }
    QTRY_COMPARE(w.price->text(), QStringLiteral("Live: 1.04"));
    QTRY_COMPARE(answers.size(), server.request_count());
    qInfo() << server.request_count() << "requests for 200 presses";
    // About one request per answer time, and a tick or two.
    QVERIFY2(server.request_count() <= 40, qPrintable(QString::number(server.request_count())));
    QVERIFY(most_open <= 1);
    for (const QList<QVariant> &report : std::as_const(shown))
        QCOMPARE(report.at(0).value<PriceState>(), PriceState::Price);
    for (const QList<QVariant> &answer : std::as_const(answers))
        QVERIFY(answer.at(2).toBool());
}

QTEST_MAIN(tst_LivePrice)
#include "tst_live_price.moc"
