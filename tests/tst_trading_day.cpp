// A whole trading day of the window left open: 17,280 refresh cycles (one
// every 5 s for 24 hours, on a shortened timer) against a loopback server that
// answers, fails, throttles, hangs, resets and drips in turn, and 10,000 key
// releases in between. Nothing may pile up, and the price row must show the
// newest answer.

#include "kestrand_app.h"
#include "mini_http_server.h"
#include "position_size.h"
#include "price_feed.h"
#include "process_probe.h"
#include "quote_client.h"
#include "recorded_answers.h"
#include "results_panel.h"
#include "themed_combo.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <array>
#include <memory>

using namespace kestrand;
using namespace kestrand::test;
using namespace std::chrono_literals;

namespace {

// The 5-second cycle and the 10-second deadline, shortened in the same
// proportion, would leave hardly any time to answer. The deadline is long
// enough for loopback answers and short enough that hangs hold only a few
// of the network manager's six connections at a time; were they all held,
// the other requests would wait and expire before reaching the server.
//
// Under the sanitizers every cycle takes several times longer, so the
// cycle and the deadline are longer and the day shorter. Freed memory then
// sits in quarantine, so resident memory says nothing about leaks there
// (LeakSanitizer covers those).
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define KESTRAND_SANITIZED 1
constexpr int DAY_CYCLES = 5'000;
constexpr int KEY_RELEASES = 3'000;
constexpr int PRICE_INTERVAL_MS = 3;
constexpr auto DEADLINE = 60ms;
#else
constexpr int DAY_CYCLES = 17'280; // one every 5 s for 24 hours
constexpr int KEY_RELEASES = 10'000;
constexpr int PRICE_INTERVAL_MS = 1;
constexpr auto DEADLINE = 20ms;
#endif
constexpr int RESIDENT_GROWTH_LIMIT_KIB = 2048;

// The server's rotation. Every valid answer carries its own price, so the
// row can be traced back to the answer it shows.
class Rotation
{
public:
    Rotation()
        : m_recorded(fixture("EURUSD=X.json"))
    {
        Q_ASSERT(m_recorded.contains("\"regularMarketPrice\": 1.0436,"));
    }

    Step operator()(int n)
    {
        static constexpr std::array<Action, 8> ACTIONS = {
            Action::Answer, Action::Answer, Action::Answer, Action::Answer,
            Action::Hang,   Action::Answer, Action::Reset,  Action::Drip,
        };
        const int slot = n % int(ACTIONS.size());
        const Action action = ACTIONS[slot];
        ++count[action];
        switch (slot) {
        case 0:
        case 2: {
            QByteArray body = m_recorded;
            body.replace("\"regularMarketPrice\": 1.0436,",
                         "\"regularMarketPrice\": " + QByteArray::number(1000 + n * 0.01, 'f', 2) +
                             ',');
            return {action, http("200 OK", body)};
        }
        case 1:
            return {action, http("500 Internal Server Error", R"({"finance":{"error":null}})")};
        case 3:
            return {action, http("429 Too Many Requests", "Too Many Requests", "text/plain")};
        case 5:
            return {action, http("200 OK", "Edge: Too Many Requests", "text/plain")};
        case 7:
            return {action, http("200 OK", m_recorded)};
        default:
            return {action, {}};
        }
    }

    QMap<Action, int> count;

private:
    QByteArray m_recorded;
};

// How many objects of each class hang below these roots, and how many timers
// they hold (QTimer objects and QObject::startTimer timers alike).
struct Census
{
    QMap<QByteArray, int> classes;
    int timers = 0;

    bool operator==(const Census &) const = default;
};

Census take_census(std::initializer_list<const QObject *> roots)
{
    Census census;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (const QObject *root : roots) {
        QList<QObject *> objects = root->findChildren<QObject *>();
        objects.prepend(const_cast<QObject *>(root));
        for (QObject *object : objects) {
            ++census.classes[object->metaObject()->className()];
            census.timers += int(dispatcher->registeredTimers(object).size());
        }
    }
    return census;
}

QByteArray describe(const Census &census)
{
    QByteArray text = "timers " + QByteArray::number(census.timers) + ";";
    for (auto it = census.classes.cbegin(); it != census.classes.cend(); ++it)
        text += ' ' + it.key() + '=' + QByteArray::number(it.value());
    return text;
}

// The trader keeps adjusting the four fields.
class Typist
{
public:
    explicit Typist(const QWidget &window)
        : m_balance(find<QLineEdit>(window, "entry_balance"))
        , m_risk(find<QLineEdit>(window, "entry_risk"))
        , m_sl(find<QLineEdit>(window, "entry_sl"))
        , m_asset(find<QLineEdit>(window, "entry_asset"))
        , m_lots(find<QLabel>(window, "lbl_lots"))
        , m_risk_amt(find<QLabel>(window, "lbl_risk_amt"))
        , m_fails(find<QLabel>(window, "lbl_fails"))
        , m_panel(find<ResultsPanel>(window, "result_frame"))
    {}

    void release_next_key()
    {
        static const std::array<std::array<const char *, 3>, 4> TEXTS = {{
            {"100000", "50_000", "2.5e5"},
            {"0.5", "2", "1.25"},
            {"10", "15.5", "7"},
            {"10", "7", "1"},
        }};
        const int field = releases % 4;
        QLineEdit *entry = std::array{m_balance, m_risk, m_sl, m_asset}[field];
        entry->setText(QString::fromLatin1(TEXTS[field][(releases / 4) % 3]));
        QTest::keyRelease(entry, Qt::Key_0);
        ++releases;

        const auto expected =
            calc::calculate(m_balance->text().toStdString(), m_risk->text().toStdString(),
                            m_sl->text().toStdString(), m_asset->text().toStdString());
        if (!expected || m_lots->text() != QString::fromStdString(expected->lots) ||
            m_risk_amt->text() != QString::fromStdString(expected->risk_amount) ||
            m_fails->text() != QString::fromStdString(expected->trades_left) ||
            m_panel->is_danger() != expected->danger)
            ++mismatches;
    }

    int releases = 0;
    int mismatches = 0;

private:
    template<typename T> static T *find(const QWidget &window, const char *name)
    {
        T *found = window.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no widget named %s", name);
        return found;
    }

    QLineEdit *m_balance;
    QLineEdit *m_risk;
    QLineEdit *m_sl;
    QLineEdit *m_asset;
    QLabel *m_lots;
    QLabel *m_risk_amt;
    QLabel *m_fails;
    ResultsPanel *m_panel;
};

struct Answers
{
    int received = 0;
    int ok = 0;
    quint64 newest_id = 0;
    bool newest_ok = false;
    double newest_price = 0;
};

} // namespace

class tst_TradingDay : public QObject
{
    Q_OBJECT

private slots:
    void a_day_of_refreshes_and_typing();
};

void tst_TradingDay::a_day_of_refreshes_and_typing()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QLocale::setDefault(QLocale::c());

    Rotation rotation;
    MiniHttpServer server([&rotation](int n) { return rotation(n); });
    QVERIFY(server.isListening());
    server.keep_requests(false);
    // One byte every 5 ms: the answer would take seconds, the deadline ends it.
    server.set_drip_interval(5ms);

    const OpenFiles files_before = open_files();
    const qint64 resident_before = resident_kib();

    QuoteClient client(server.url());
    Answers answers;
    connect(&client, &QuoteSource::finished, this,
            [&answers](quint64 id, const QString &, double price, const QuoteFailure &failure) {
                const bool ok = failure.kind == QuoteFailure::Kind::None;
                ++answers.received;
                answers.ok += ok;
                if (id > answers.newest_id) {
                    answers.newest_id = id;
                    answers.newest_ok = ok;
                    answers.newest_price = price;
                }
            });

    // The server's refusals and failures would spread the requests out:
    // a clock that runs ten minutes on at every reading ends each wait, so
    // that every tick asks.
    FeedClocks clocks;
    clocks.steady = [at = std::chrono::steady_clock::now()]() mutable { return at += 10min; };
    PriceFeed feed([&client] { return PriceFeed::LiveData{&client, true}; }, nullptr, clocks);
    auto window = std::make_unique<KestrandApp>(feed);
    Typist typist(*window);
    QTimer *cycle = feed.findChild<QTimer *>(QStringLiteral("price_timer"));
    auto *combo = window->findChild<QComboBox *>(QStringLiteral("asset_combo"));
    auto *price = window->findChild<QLabel *>(QStringLiteral("lbl_price"));

    // Choosing the asset asks for its price at once; the first answer is a
    // valid one. After it the client and its network manager have made all
    // they keep.
    feed.set_interval(std::chrono::milliseconds(PRICE_INTERVAL_MS));
    cycle->stop();
    const int eurusd = combo->findText(QStringLiteral("EURUSD"));
    combo->setCurrentIndex(eurusd);
    emit combo->activated(eurusd);
    QTRY_COMPARE(answers.received, 1);
    QCOMPARE(price->text(), QStringLiteral("Live: 1,000.00"));
    client.set_timeout(DEADLINE);
    QTRY_VERIFY(client.findChildren<QNetworkReply *>().isEmpty());
    const Census census_before = take_census({window.get(), &client, &feed});
    const qint64 resident_start = resident_kib();
    const OpenFiles files_start = open_files();

    QEventLoop day;
    // The timer's own slot restarts it; this one runs after it and stops it
    // once the day is over.
    int cycles = 0;
    qint64 resident_warm = 0;
    OpenFiles files_warm;
    connect(cycle, &QTimer::timeout, this, [&] {
        ++cycles;
        while (qint64(typist.releases) < qint64(cycles) * KEY_RELEASES / DAY_CYCLES)
            typist.release_next_key();
        if (cycles == DAY_CYCLES / 20) {
            resident_warm = resident_kib();
            files_warm = open_files();
        }
        if (cycles == DAY_CYCLES) {
            cycle->stop();
            day.quit();
        }
    });
    // A real event loop: QTRY_* would sleep 10 ms between its rounds.
    QTimer::singleShot(30min, &day, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    cycle->start();
    day.exec();
    const qint64 day_ms = clock.elapsed();
    QCOMPARE(cycles, DAY_CYCLES);

    // Every request ends exactly once, hanging ones at their deadline: the
    // client numbers them from 1. A tick while a request is under way sends
    // nothing, so hanging and dripping answers, held for many ticks of the
    // shortened cycle, leave fewer requests than ticks.
    QTRY_COMPARE_WITH_TIMEOUT(quint64(answers.received), answers.newest_id, 10'000);
    QVERIFY2(answers.received > DAY_CYCLES / 20 && answers.received <= 1 + DAY_CYCLES,
             qPrintable(QString::number(answers.received)));
    QTRY_VERIFY(client.findChildren<QNetworkReply *>().isEmpty());
    // The network manager may keep a connection it opened for a request that
    // was given up before it was sent, idle for reuse (at most six per host,
    // for two minutes). Nothing else may stay open.
    QTRY_VERIFY(server.open_connections() <= 6);
    const int idle_connections = server.open_connections();
    // This also ends the network manager's thread.
    client.findChild<QNetworkAccessManager *>()->clearConnectionCache();
    QTRY_COMPARE(open_files().sockets, files_before.sockets);
    // Files that are not sockets (pipes, event descriptors of threads) must
    // not pile up. Every kind of answer has been met long before the warm-up
    // ends, so whatever is made once, when first needed, is made by then.
    // The network manager's thread, and its event descriptor, end with every
    // request that misses its deadline and start again with the next one, so
    // the warm-up may or may not have counted it; at the end it has gone.
    const OpenFiles files_end = open_files();
    QVERIFY2(files_end.others.size() <= files_warm.others.size(),
             qPrintable(files_warm.others.join(u' ') + QStringLiteral("\nbecame\n") +
                        files_end.others.join(u' ')));
    QTRY_COMPARE(server.open_connections(), 0);
    const Census census_after = take_census({window.get(), &client, &feed});
    QVERIFY2(census_after == census_before,
             describe(census_before) + "\nbecame\n" + describe(census_after));
    QVERIFY(!cycle->isActive());

    QCOMPARE(typist.releases, KEY_RELEASES);
    QCOMPARE(typist.mismatches, 0);
    for (Action action : {Action::Answer, Action::Hang, Action::Reset, Action::Drip})
        QVERIFY(rotation.count.value(action) > 0);
    QVERIFY(answers.ok < answers.received);

    const QString newest =
        answers.newest_ok ? QStringLiteral("Live: ") +
                                QString::fromStdString(calc::format_grouped2(answers.newest_price))
                          : QStringLiteral("Price Error");
    QCOMPARE(price->text(), newest);

    const qint64 resident_end = resident_kib();
    qInfo("%d refresh cycles and %d key releases in %.1f s; %d answers with a price, %d without; "
          "%d connections to the server",
          cycles, typist.releases, day_ms / 1000.0, answers.ok, answers.received - answers.ok,
          server.connection_count());
    qInfo("resident memory: %lld KiB before the window, %lld KiB after the first answer, "
          "%lld KiB after %d cycles, %lld KiB at the end: %+lld KiB over the day",
          resident_before, resident_start, resident_warm, DAY_CYCLES / 20, resident_end,
          resident_end - resident_start);
    qInfo("open files: %d, of them %d sockets, after the first answer; %d others after %d "
          "cycles and at the end; %d idle connections kept by the network manager",
          files_start.all, files_start.sockets, int(files_end.others.size()), DAY_CYCLES / 20,
          idle_connections);
#ifndef KESTRAND_SANITIZED
    QVERIFY2(resident_end - resident_start < RESIDENT_GROWTH_LIMIT_KIB,
             qPrintable(QStringLiteral("grew by %1 KiB").arg(resident_end - resident_start)));
#endif
}

QTEST_MAIN(tst_TradingDay)
#include "tst_trading_day.moc"
