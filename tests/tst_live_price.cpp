// The window with the real quote client against a loopback server: what the
// price row shows for recorded answers and for every kind of failure, and
// that the window keeps working while a request is under way; the row
// through waits, refusals and offline spells on clocks the test turns;
// recovery after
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

#if defined(__SANITIZE_THREAD__)
// The test starts the openssl tool (and Python) with QProcess from a process
// that has threads; the child only runs exec, which ThreadSanitizer cannot
// tell, and it would stop the test.
extern "C" const char *__tsan_default_options()
{
    return "die_after_fork=0";
}
#endif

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
    void stale_price_data();
    void stale_price();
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
    PriceFeed feed{[this] { return PriceFeed::LiveData{&client, true}; }};
    KestrandApp window{feed};
    ThemedCombo *combo = window.findChild<ThemedCombo *>(QStringLiteral("asset_combo"));
    QLabel *price = window.findChild<QLabel *>(QStringLiteral("lbl_price"));
    QPushButton *refresh = window.findChild<QPushButton *>(QStringLiteral("btn_refresh"));
};

// One step of a stale-price scenario: at a time on the test's clock the
// trader or the cycle does something; once the answers counted so far have
// come, the row shows text with the tool tip, and so many requests were made.
struct FeedStep
{
    enum Op { Choose, Refresh, TicksUntil, Offline, Online, Await };
    double at; // seconds
    Op op;
    const char *asset; // for Choose
    int answers;       // answers come so far, in all
    const char *text;
    const char *tip;
    int requests;
};
using Scenario = QList<FeedStep>;
using Answers = QList<QByteArray>; // one per connection, in order; "later:" answers 300 ms after
                                   // the next answer

QByteArray refused(int retry_after)
{
    return "HTTP/1.1 429 Too Many Requests\r\nRetry-After: " + QByteArray::number(retry_after) +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

QByteArray price_answer(const char *price)
{
    return http("200 OK", QByteArray(R"({"chart":{"result":[{"meta":{"regularMarketPrice":)") +
                              price + "}}],\"error\":null}}");
}

// Counts the requests and answers of the client it stands for.
class CountingSource : public QuoteSource
{
public:
    explicit CountingSource(QuoteSource &inner)
        : m_inner(inner)
    {
        connect(
            &inner, &QuoteSource::finished, this,
            [this](quint64 id, const QString &symbol, double price, const QuoteFailure &failure) {
                ++answers;
                emit finished(id, symbol, price, failure);
            });
    }
    quint64 request_price(const QString &symbol) override
    {
        ++requests;
        return m_inner.request_price(symbol);
    }
    int requests = 0;
    int answers = 0;

private:
    QuoteSource &m_inner;
};

} // namespace

Q_DECLARE_METATYPE(Scenario)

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
    PriceFeed feed([&client] { return PriceFeed::LiveData{&client, true}; });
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
        const AssetSpec *entry = catalogue_entry(index);
        QVERIFY(entry);
        const QByteArray symbol = QUrl::toPercentEncoding(entry->symbol);
        QVERIFY(server.requests.first().startsWith("GET /v8/finance/chart/" + symbol +
                                                   "?range=1d&interval=1d HTTP/1.1\r\n"));
    }
}

void tst_LivePrice::stale_price_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<Scenario>("steps");
    using S = FeedStep;
    const char *none = "Live Price: --";
    const char *error = "Price Error";
    const char *euro = "Live: 1.08";
    const char *bitcoin = "Live: 97,208.17";

    // GBPUSD is refused with a wait of 10 minutes after EURUSD's price has
    // come; then BTCUSD is chosen. Its price never shows EURUSD's, and no
    // request goes out until the wait is over.
    QTest::newRow("an earlier asset's refusal, then another asset")
        << Answers{"later:" + refused(600), price_answer("1.08423"), price_answer("97208.17")}
        << Scenario{
               {0, S::Choose, "GBPUSD", 0, none, "", 1},
               {0.5, S::Choose, "EURUSD", 1, euro, "Received at 14:00:00", 2},
               {1.5, S::Await, "", 2, euro, "Received at 14:00:00", 2},
               {3, S::Choose, "BTCUSD", 2, error,
                "The price service refused: too many requests at 14:00:01. "
                "Next try at 14:10:02",
                2},
               {60, S::TicksUntil, "", 2, error,
                "The price service refused: too many requests at 14:00:01. "
                "Next try at 14:10:02",
                2},
               {605, S::TicksUntil, "", 3, bitcoin, "Received at 14:10:05", 3},
           };
    // Staying on EURUSD inside that wait: the price stays live for three
    // cycles, then turns to an error that keeps it in the tool tip.
    QTest::newRow("staying on an asset inside another's wait")
        << Answers{"later:" + refused(120), price_answer("1.08423"), price_answer("1.08511")}
        << Scenario{
               {0, S::Choose, "GBPUSD", 0, none, "", 1},
               {0.5, S::Choose, "EURUSD", 1, euro, "Received at 14:00:00", 2},
               {1.5, S::Await, "", 2, euro, "Received at 14:00:00", 2},
               {10, S::TicksUntil, "", 2, euro, "Received at 14:00:00", 2},
               {15, S::TicksUntil, "", 2, error,
                "Last price 1.08, received at 14:00:00. The price service refused: too many "
                "requests at 14:00:01. Next try at 14:02:02",
                2},
               {20, S::Refresh, "", 2, error,
                "The price service refused: too many requests at 14:00:01. "
                "Next try at 14:02:02",
                2},
               {120, S::TicksUntil, "", 2, error,
                "The price service refused: too many requests at 14:00:01. "
                "Next try at 14:02:02",
                2},
               {125, S::TicksUntil, "", 3, "Live: 1.09", "Received at 14:02:05", 3},
           };
    QTest::newRow("the asset's own refusal, then another asset")
        << Answers{price_answer("1.08423"), refused(30), price_answer("97208.17")}
        << Scenario{
               {0, S::Choose, "EURUSD", 1, euro, "Received at 14:00:00", 1},
               {5, S::TicksUntil, "", 2, error,
                "The price service refused: too many requests at 14:00:05. "
                "Next try at 14:00:35",
                2},
               {7, S::Choose, "BTCUSD", 2, error,
                "The price service refused: too many requests at 14:00:05. "
                "Next try at 14:00:35",
                2},
               {30, S::TicksUntil, "", 2, error,
                "The price service refused: too many requests at 14:00:05. "
                "Next try at 14:00:35",
                2},
               {35, S::TicksUntil, "", 3, bitcoin, "Received at 14:00:35", 3},
           };
    QTest::newRow("offline for a while")
        << Answers{price_answer("1.08423"), price_answer("1.08423")}
        << Scenario{
               {0, S::Choose, "EURUSD", 1, euro, "Received at 14:00:00", 1},
               {1, S::Offline, "", 1, euro,
                "No network since 14:00:01: the price is asked for again once the machine "
                "is online",
                1},
               {10, S::TicksUntil, "", 1, euro,
                "No network since 14:00:01: the price is asked for again once the machine "
                "is online",
                1},
               {15, S::TicksUntil, "", 1, error,
                "Last price 1.08, received at 14:00:00. No network since 14:00:01: the price "
                "is asked for again once the machine is online",
                1},
               {17, S::Online, "", 2, euro, "Received at 14:00:17", 2},
           };
}

// The price row at each step, the feed on clocks the test turns and the
// real client against a loopback server.
void tst_LivePrice::stale_price()
{
    QFETCH(Answers, answers);
    QFETCH(Scenario, steps);
    MiniHttpServer server([&answers](int n) {
        const QByteArray answer = answers.value(n);
        if (answer.startsWith("later:"))
            return Step{Action::AnswerAfterAnother, answer.mid(6)};
        return Step{Action::Answer, answer};
    });
    server.set_answer_delay(300ms);
    QVERIFY(server.isListening());
    QuoteClient client(server.url());
    CountingSource counted(client);
    std::chrono::milliseconds now{0};
    PriceFeed feed(
        [&counted] {
            return PriceFeed::LiveData{&counted, true};
        },
        nullptr,
        FeedClocks{
            [&now] { return std::chrono::steady_clock::time_point(now); },
            [&now] { return QDateTime(QDate(2026, 12, 15), QTime(14, 0)).addMSecs(now.count()); },
            [] { return 0.999; }});
    auto *timer = feed.findChild<QTimer *>(QStringLiteral("price_timer"));
    timer->stop();
    KestrandApp window(feed);
    auto *combo = window.findChild<ThemedCombo *>(QStringLiteral("asset_combo"));
    auto *price = window.findChild<QLabel *>(QStringLiteral("lbl_price"));
    std::chrono::milliseconds next_tick{5000};

    for (const FeedStep &step : std::as_const(steps)) {
        const auto at = std::chrono::milliseconds(qRound64(step.at * 1000));
        const QByteArray where = QByteArray::number(step.at) + " s";
        switch (step.op) {
        case FeedStep::TicksUntil:
            for (; next_tick <= at; next_tick += 5s) {
                now = next_tick;
                QMetaObject::invokeMethod(timer, "timeout");
                // The tick starts the timer again; its real time has no
                // place on the test's clock.
                timer->stop();
                QTRY_VERIFY2(counted.answers == counted.requests || counted.answers >= step.answers,
                             where);
            }
            break;
        case FeedStep::Choose: {
            now = at;
            const int index = combo->findText(QString::fromUtf8(step.asset));
            combo->setCurrentIndex(index);
            emit combo->activated(index);
            break;
        }
        case FeedStep::Refresh:
            now = at;
            window.findChild<QPushButton *>(QStringLiteral("btn_refresh"))->click();
            break;
        case FeedStep::Offline:
        case FeedStep::Online:
            now = at;
            feed.set_online(step.op == FeedStep::Online);
            break;
        case FeedStep::Await:
            now = at;
            break;
        }
        // Each request reaches the server before the next step, so that
        // the connections take the answers in the order the steps send them
        // (under Wine a later connection may otherwise come first).
        QTRY_VERIFY2(server.request_count() == counted.requests, where);
        QTRY_VERIFY2(counted.answers >= step.answers, where);
        QCOMPARE(counted.answers, step.answers);
        QVERIFY2(price->text() == QString::fromUtf8(step.text),
                 where + ": " + price->text().toUtf8());
        QVERIFY2(price->toolTip() == QString::fromUtf8(step.tip),
                 where + ": " + price->toolTip().toUtf8());
        QVERIFY2(counted.requests == step.requests,
                 where + ": " + QByteArray::number(counted.requests));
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
        QCOMPARE(report.at(0).value<PriceFeed::State>(), PriceFeed::State::Price);
    for (const QList<QVariant> &answer : std::as_const(answers))
        QCOMPARE(int(answer.at(3).value<QuoteFailure>().kind), int(QuoteFailure::Kind::None));
}

QTEST_MAIN(tst_LivePrice)
#include "tst_live_price.moc"
