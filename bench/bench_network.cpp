// The window against a price service that misbehaves, on a loopback server
// running in its own thread.
//
//   bench_network stall [SECONDS]   (default 20)
//     The UI thread's longest stalls, first with the window idle and the
//     trader typing, then for SECONDS while every price request meets a
//     server that hangs, resets the connection or drips its answer one byte
//     a second, in turn. Stalls are measured as the gaps between the ticks
//     of a 1 ms timer on the UI thread: any work that keeps the thread busy
//     delays the next tick by as long. The thread's CPU time within each gap
//     is shown too, since a gap may also be the system running another
//     process.
//
//   bench_network close [ROUNDS]    (default 10)
//     Time from closing the window to the end of the process, with no
//     request open and with eight requests hanging on the server (six
//     connected, two queued). Each round starts the program anew.
//
// Runs on the platform QT_QPA_PLATFORM names; offscreen when unset.

#include "asset_catalogue.h"
#include "bench_stats.h"
#include "kestrand_app.h"
#include "mini_http_server.h"
#include "price_feed.h"
#include "quote_client.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace kestrand;
using namespace kestrand::test;
using kestrand::bench::percentile;

namespace {

long long steady_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QByteArray chart_answer(double price)
{
    return http("200 OK", R"({"chart":{"result":[{"meta":{"symbol":"EURUSD=X",)"
                          R"("regularMarketPrice":)" +
                              QByteArray::number(price) + "}}],\"error\":null}}");
}

// A MiniHttpServer living in a thread of its own, so that its work never
// runs on the UI thread being measured.
class ServerThread
{
public:
    explicit ServerThread(MiniHttpServer::Script script,
                          std::chrono::milliseconds drip = std::chrono::milliseconds(1000))
    {
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_anchor,
            [&] {
                m_server = new MiniHttpServer(std::move(script));
                m_server->keep_requests(false);
                m_server->set_drip_interval(drip);
                m_url = m_server->url();
            },
            Qt::BlockingQueuedConnection);
    }

    ~ServerThread()
    {
        QMetaObject::invokeMethod(
            &m_anchor, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QUrl url() const { return m_url; }

    int open_connections()
    {
        int open = 0;
        QMetaObject::invokeMethod(
            &m_anchor, [&] { open = m_server->open_connections(); }, Qt::BlockingQueuedConnection);
        return open;
    }

private:
    QThread m_thread;
    QObject m_anchor;
    MiniHttpServer *m_server = nullptr;
    QUrl m_url;
};

void choose_asset(const KestrandApp &window, const QString &name)
{
    auto *combo = window.findChild<QComboBox *>(QStringLiteral("asset_combo"));
    const int index = combo->findText(name);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

long long thread_cpu_ns()
{
#ifdef _WIN32
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return 0;
    const auto ticks = [](FILETIME t) {
        return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return (ticks(kernel) + ticks(user)) * 100; // in units of 100 ns
#else
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
#endif
}

// Measures the event loop's gaps: a 1 ms timer on the UI thread ticks late
// by as long as anything keeps the thread busy. A gap can also be the
// system running something else; the CPU time the UI thread used within
// each gap tells the two apart.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(1);
        connect(&m_ticker, &QTimer::timeout, this, [this] {
            const long long now = steady_ns();
            const long long cpu = thread_cpu_ns();
            if (m_last_tick_ns) {
                m_gaps_ms.push_back((now - m_last_tick_ns) / 1e6);
                m_busy_ms.push_back((cpu - m_last_cpu_ns) / 1e6);
            }
            m_last_tick_ns = now;
            m_last_cpu_ns = cpu;
        });
        m_ticker.start();
    }

    void reset()
    {
        m_gaps_ms.clear();
        m_busy_ms.clear();
        m_last_tick_ns = 0;
    }

    static void print_header()
    {
        std::printf("%-40s %7s %7s %7s %7s %6s %9s %6s\n", "", "ticks", "median", "p99.9", "max",
                    ">16ms", "max busy", ">16ms");
    }

    void print(const char *phase) const
    {
        const auto over = [](const std::vector<double> &ms) {
            return static_cast<long long>(
                std::count_if(ms.begin(), ms.end(), [](double v) { return v > 16; }));
        };
        const auto most = [](const std::vector<double> &ms) {
            return ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end());
        };
        std::printf("%-40s %7zu %7.2f %7.2f %7.2f %6lld %9.2f %6lld\n", phase, m_gaps_ms.size(),
                    percentile(m_gaps_ms, 0.5), percentile(m_gaps_ms, 0.999), most(m_gaps_ms),
                    over(m_gaps_ms), most(m_busy_ms), over(m_busy_ms));
    }

private:
    QTimer m_ticker;
    std::vector<double> m_gaps_ms;
    std::vector<double> m_busy_ms;
    long long m_last_tick_ns = 0;
    long long m_last_cpu_ns = 0;
};

void run_for(int msec)
{
    QEventLoop loop;
    QTimer::singleShot(msec, &loop, &QEventLoop::quit);
    loop.exec();
}

int stall(int seconds)
{
    const Action rotation[] = {Action::Hang, Action::Reset, Action::Drip};
    ServerThread server([&rotation](int n) { return Step{rotation[n % 3], chart_answer(1.0436)}; });

    QuoteClient quotes(server.url());
    PriceFeed feed([&quotes] { return PriceFeed::LiveData{&quotes, true}; });
    KestrandApp window(feed);
    // Four refreshes a second instead of one every five seconds: more
    // requests in the same time. The deadline stays at its 10 seconds.
    feed.set_interval(std::chrono::milliseconds(250));
    window.show();
    run_for(500);

    // The trader types into the risk field 20 times a second; every third
    // value puts the panel into danger and takes it out again.
    const QString risks[] = {QStringLiteral("1"), QStringLiteral("0.5"), QStringLiteral("2")};
    int typed = 0;
    QTimer typist;
    auto *risk = window.findChild<QLineEdit *>(QStringLiteral("entry_risk"));
    QObject::connect(&typist, &QTimer::timeout, &window, [&] {
        risk->setText(risks[typed++ % 3]);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
        QApplication::sendEvent(risk, &release);
    });
    typist.start(50);

    int answers = 0;
    QObject::connect(&quotes, &QuoteSource::finished, &window, [&answers] { ++answers; });

    StallMeter meter;
    std::printf("platform %s; gaps between the ticks of a 1 ms timer on the UI thread and the\n"
                "CPU time the thread used within a gap (busy), in ms\n",
                qgetenv("QT_QPA_PLATFORM").constData());
    StallMeter::print_header();
    run_for(5000);
    meter.print("idle window, typing (5 s)");

    meter.reset();
    choose_asset(window, QStringLiteral("EURUSD"));
    const int phase_ms = seconds * 1000;
    QElapsedTimer clock;
    clock.start();
    int most_open = 0;
    while (clock.elapsed() < phase_ms) {
        run_for(500);
        most_open = std::max(most_open, server.open_connections());
    }
    char phase[64];
    std::snprintf(phase, sizeof phase, "hang/reset/drip server, typing (%d s)", seconds);
    meter.print(phase);
    std::printf("%d requests answered (all failures), up to %d connections open at once, "
                "%d key releases\n",
                answers, most_open, typed);
    return 0;
}

// The program's main() with its window against a hanging server: fires
// requests, then closes the window when told on standard input.
int close_child(const QUrl &server, int requests)
{
    QuoteClient quotes(server);
    PriceFeed feed([&quotes] { return PriceFeed::LiveData{&quotes, true}; });
    KestrandApp window(feed);
    window.show();
    // One asset after another: a refresh of an asset whose request is under
    // way sends nothing more.
    const QStringList assets =
        asset_display_texts().filter(QRegularExpression(QStringLiteral("^[^-]")));
    for (int i = 0; i < requests; ++i)
        choose_asset(window, assets.at(i % assets.size()));
    std::printf("ready\n");
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &window, [&window, &input] {
        input.setEnabled(false);
        std::printf("closing %lld\n", steady_ns());
        std::fflush(stdout);
        window.close();
    });
    return QApplication::exec();
}

// Milliseconds from the child's "closing" to its end, or -1.
double close_once(ServerThread &server, int requests)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("close-child"), server.url().toString(), QString::number(requests)});
    if (!child.waitForStarted(5000))
        return -1;

    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (!out.contains("ready\n") && clock.elapsed() < 10'000) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput();
    }
    // Wait until the hanging requests really are on the server.
    const int expected = std::min(requests, 6);
    while (server.open_connections() < expected && clock.elapsed() < 10'000)
        QThread::msleep(5);
    const int open = server.open_connections();

    long long ended_ns = 0;
    QObject::connect(&child, &QProcess::finished, &child, [&ended_ns] { ended_ns = steady_ns(); });
    child.write("close\n");
    child.waitForFinished(15'000);
    out += child.readAllStandardOutput();
    const qsizetype at = out.indexOf("closing ");
    if (at < 0 || ended_ns == 0 || open < expected)
        return -1;
    const long long closing_ns = out.mid(at + 8).split('\n').value(0).toLongLong();
    return (ended_ns - closing_ns) / 1e6;
}

int close_bench(int rounds)
{
    ServerThread server([](int) { return Step{Action::Hang, {}}; });
    std::printf("platform %s, %d rounds; window closed to process ended, in ms\n",
                qgetenv("QT_QPA_PLATFORM").constData(), rounds);
    std::printf("%-36s %8s %8s %8s\n", "", "median", "min", "max");
    for (int requests : {0, 8}) {
        std::vector<double> ms;
        for (int i = 0; i < rounds; ++i) {
            const double took = close_once(server, requests);
            if (took < 0) {
                std::fprintf(stderr, "bench_network: a close round failed\n");
                return 1;
            }
            ms.push_back(took);
        }
        std::printf("%-36s %8.1f %8.1f %8.1f\n",
                    requests ? "8 requests hanging (6 connected)" : "no request open",
                    percentile(ms, 0.5), *std::min_element(ms.begin(), ms.end()),
                    *std::max_element(ms.begin(), ms.end()));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "close-child" && argc > 3) {
        QApplication application(argc, argv);
        return close_child(QUrl(QString::fromLocal8Bit(argv[2])), std::atoi(argv[3]));
    }
    if (mode == "close") {
        QCoreApplication application(argc, argv);
        return close_bench(argc > 2 ? std::atoi(argv[2]) : 10);
    }
    if (mode == "stall") {
        QApplication application(argc, argv);
        return stall(argc > 2 ? std::atoi(argv[2]) : 20);
    }
    std::fprintf(stderr, "usage: bench_network stall [SECONDS] | close [ROUNDS]\n");
    return 2;
}
