// The window left alone with a price coming every 5 seconds: what it costs
// the machine while a trader looks elsewhere. The window runs in a child
// process (the program's window, price feed and following whether the
// machine is online, as main() sets them up) against a loopback price
// service in this process, which answers every request at once. Once the
// first price is shown and what follows the first frame has settled, the
// child reads its own resource usage (getrusage: all its threads, also
// those that have ended) at the start and the end of SECONDS (default 60).
// Prints the CPU time per minute (user and system) and the wake-ups per
// second: the voluntary context switches of all its threads, each a thread
// going to sleep and so followed by one wake-up, with the involuntary ones
// (taken off the processor while running) beside them. Asking the child
// for a reading wakes it once, which the figures include.
//   bench_idle [SECONDS]
// Runs on the platform QT_QPA_PLATFORM names; offscreen when unset. Linux.

#include "kestrand_app.h"
#include "mini_http_server.h"
#include "price_feed.h"
#include "quote_client.h"
#include "reachability.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

using namespace kestrand;
using namespace kestrand::test;

namespace {

QByteArray chart_answer()
{
    return http("200 OK", R"({"chart":{"result":[{"meta":{"symbol":"EURUSD=X",)"
                          R"("regularMarketPrice":1.0436}}],"error":null}})");
}

long long microseconds(const timeval &time)
{
    return time.tv_sec * 1'000'000LL + time.tv_usec;
}

// The program's window against the service at server; says "ready" once the
// first price is shown, and prints its resource usage for every line on
// standard input.
int child(const QUrl &server)
{
    // As the program's main() sets it: one helper thread for the painter's
    // large fills.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QuoteClient quotes(server);
    PriceFeed feed([&quotes] { return PriceFeed::LiveData{&quotes, true}; });
    KestrandApp window(feed);
    window.show();
    follow_reachability(feed);
    bool ready = false;
    QObject::connect(&feed, &PriceFeed::state_changed, &window,
                     [&ready](PriceFeed::State state, double) {
                         if (state == PriceFeed::State::Price && !ready) {
                             ready = true;
                             std::printf("ready\n");
                             std::fflush(stdout);
                         }
                     });
    auto *combo = window.findChild<QComboBox *>(QStringLiteral("asset_combo"));
    const int index = combo->findText(QStringLiteral("EURUSD"));
    combo->setCurrentIndex(index);
    emit combo->activated(index);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &window, [] {
        char line[16];
        if (read(STDIN_FILENO, line, sizeof line) <= 0) {
            QApplication::quit();
            return;
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const qsizetype threads = QDir(QStringLiteral("/proc/self/task"))
                                      .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                      .size();
        std::printf("usage %lld %lld %ld %ld %lld\n", microseconds(usage.ru_utime),
                    microseconds(usage.ru_stime), usage.ru_nvcsw, usage.ru_nivcsw,
                    static_cast<long long>(threads));
        std::fflush(stdout);
    });
    return QApplication::exec();
}

struct Usage
{
    long long user_us = 0;
    long long system_us = 0;
    long long voluntary = 0;
    long long involuntary = 0;
    long long threads = 0;
};

void run_for(int msec)
{
    QEventLoop loop;
    QTimer::singleShot(msec, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits until out holds a line beginning with what, and takes it out.
QByteArray take_line(QProcess &window, QByteArray &out, const QByteArray &what)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20'000 && window.state() != QProcess::NotRunning) {
        const qsizetype at = out.indexOf(what);
        const qsizetype end = at < 0 ? -1 : out.indexOf('\n', at);
        if (end >= 0) {
            const QByteArray line = out.mid(at, end - at);
            out.remove(0, end + 1);
            return line;
        }
        run_for(20);
    }
    return {};
}

bool read_usage(QProcess &window, QByteArray &out, Usage &usage)
{
    window.write("usage\n");
    const QByteArray line = take_line(window, out, "usage ");
    return std::sscanf(line.constData(), "usage %lld %lld %lld %lld %lld", &usage.user_us,
                       &usage.system_us, &usage.voluntary, &usage.involuntary, &usage.threads) == 5;
}

int measure(int seconds)
{
    MiniHttpServer server(Action::Answer, chart_answer());
    server.keep_requests(false);

    QProcess window;
    window.setStandardErrorFile(QProcess::nullDevice());
    QByteArray out;
    QObject::connect(&window, &QProcess::readyReadStandardOutput, &window,
                     [&] { out += window.readAllStandardOutput(); });
    window.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("child"), server.url().toString()});
    if (take_line(window, out, "ready").isEmpty()) {
        std::fprintf(stderr, "bench_idle: the window showed no price\n");
        return 1;
    }
    // What follows the first frame and the first answer has run by now.
    run_for(2000);

    Usage start;
    Usage end;
    const int requests_before = server.request_count();
    const bool read = read_usage(window, out, start);
    run_for(seconds * 1000);
    const int requests = server.request_count() - requests_before;
    if (!read || !read_usage(window, out, end)) {
        std::fprintf(stderr, "bench_idle: the window did not report its usage\n");
        return 1;
    }
    window.closeWriteChannel();
    if (!window.waitForFinished(5000))
        window.kill();

    const double minutes = seconds / 60.0;
    std::printf("platform %s, window idle for %d s, %d prices asked for and answered\n",
                qgetenv("QT_QPA_PLATFORM").constData(), seconds, requests);
    std::printf("%-48s %9.1f\n", "CPU time per minute, user + system (ms)",
                double(end.user_us - start.user_us + end.system_us - start.system_us) / 1000 /
                    minutes);
    std::printf("%-48s %9.1f\n", "of it, system (ms)",
                double(end.system_us - start.system_us) / 1000 / minutes);
    std::printf("%-48s %9.2f\n", "wake-ups per second (voluntary switches)",
                double(end.voluntary - start.voluntary) / seconds);
    std::printf("%-48s %9.2f\n", "involuntary switches per second",
                double(end.involuntary - start.involuntary) / seconds);
    std::printf("%-48s %9lld / %lld\n", "threads at the start / end", start.threads, end.threads);
    return requests > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 2 && QByteArray(argv[1]) == "child") {
        QApplication application(argc, argv);
        return child(QUrl(QString::fromLocal8Bit(argv[2])));
    }
    QCoreApplication application(argc, argv);
    return measure(argc > 1 ? std::atoi(argv[1]) : 60);
}
