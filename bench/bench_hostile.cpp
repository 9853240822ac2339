// The price feed with the real quote client against a hostile or broken
// service on loopback, over TLS with a certificate made for the run (the
// openssl tool) and trusted by this process only.
//
//   bench_hostile recover [SECONDS]       (default 150)
//     Every TLS handshake hangs for the first 12 s, then the service answers
//     well. Prints how many requests reached the service in the SECONDS
//     after the stall, and when the first price came.
//
//   bench_hostile h2 MODE [SECONDS] [SERVER]   (default 20 s)
//     tests/support/h2_hostile_server.py (or SERVER) insists on HTTP/2 and floods
//     in MODE (ping, settings, continuation, headers) while the feed asks
//     on its 5-second cycle. Prints the protocol each handshake settled
//     on, the peak resident memory and the longest gap between the ticks of
//     a 10 ms timer on the event loop. Stops early above 2 GiB.

#include "asset_catalogue.h"
#include "mini_http_server.h"
#include "price_feed.h"
#include "process_probe.h"
#include "quote_client.h"
#include "test_certificate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

using namespace kestrand;
using namespace kestrand::test;

namespace {

// The catalogue's entry for EURUSD, the asset both runs follow.
const AssetSpec *eurusd()
{
    const auto it = std::find_if(ASSET_DISPLAY_LIST.begin(), ASSET_DISPLAY_LIST.end(),
                                 [](const AssetSpec &entry) { return entry.name == u"EURUSD"; });
    assert(it != ASSET_DISPLAY_LIST.end());
    return &*it;
}

QByteArray chart_answer()
{
    return http("200 OK", R"({"chart":{"result":[{"meta":{"symbol":"EURUSD=X",)"
                          R"("regularMarketPrice":1.0436}}],"error":null}})");
}

int recover(const TestCertificate &tls, int seconds)
{
    constexpr qint64 STALL_MS = 12'000;
    QElapsedTimer clock;
    clock.start();
    MiniHttpServer server([&clock](int) {
        if (clock.elapsed() < STALL_MS)
            return Step{Action::StallHandshake, {}};
        return Step{Action::Answer, chart_answer()};
    });
    server.keep_requests(false);
    server.use_tls(tls.certificate, tls.key);
    QuoteClient client(server.url());
    PriceFeed feed([&client] { return PriceFeed::LiveData{&client, true}; });
    qint64 first_price = -1;
    qint64 price_shown_ms = 0;
    qint64 shown_since = -1;
    QObject::connect(&feed, &PriceFeed::state_changed, &feed, [&](PriceFeed::State state, double) {
        const qint64 now = clock.elapsed();
        if (state == PriceFeed::State::Price) {
            if (first_price < 0 && now >= STALL_MS)
                first_price = now - STALL_MS;
            if (shown_since < 0)
                shown_since = now;
        } else if (shown_since >= 0) {
            price_shown_ms += now - std::max(shown_since, STALL_MS);
            shown_since = -1;
        }
    });
    feed.choose(eurusd());
    QTimer::singleShot(STALL_MS + seconds * 1000LL, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    if (shown_since >= 0)
        price_shown_ms += clock.elapsed() - std::max(shown_since, STALL_MS);
    std::printf("requests reaching the service in %d s after a 12-s stall: %d\n", seconds,
                server.request_count());
    std::printf("first price %s%.1f s after the stall; price shown %.0f %% of the time\n",
                first_price < 0 ? "never: " : "", double(std::max<qint64>(first_price, 0)) / 1000,
                100.0 * double(price_shown_ms) / (seconds * 1000.0));
    return 0;
}

int h2(const TestCertificate &tls, const QString &mode, int seconds, const QString &script)
{
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QFile::exists(QStringLiteral("/usr/bin/python3"))
                     ? QStringLiteral("/usr/bin/python3")
                     : QStringLiteral("python3"),
                 {script, tls.certificate_path, tls.key_path, mode});
    if (!server.waitForReadyRead(10'000)) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    const int port = server.readLine().trimmed().toInt();
    QUrl base;
    base.setScheme(QStringLiteral("https"));
    base.setHost(QStringLiteral("127.0.0.1"));
    base.setPort(port);

    QuoteClient client(base);
    PriceFeed feed([&client] { return PriceFeed::LiveData{&client, true}; });
    int answers = 0;
    QObject::connect(&client, &QuoteSource::finished, &client, [&answers] { ++answers; });
    const qint64 start_kib = resident_kib();
    qint64 peak_kib = start_kib;
    qint64 longest_gap = 0;
    QElapsedTimer since_tick;
    since_tick.start();
    QElapsedTimer run;
    run.start();
    qint64 stopped_ms = -1;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, &heartbeat, [&] {
        longest_gap = std::max(longest_gap, since_tick.restart());
        peak_kib = std::max(peak_kib, resident_kib());
        if (peak_kib > 2 * 1024 * 1024 && stopped_ms < 0) {
            stopped_ms = run.elapsed();
            QCoreApplication::quit();
        }
    });
    heartbeat.start(10);
    feed.choose(eurusd());
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    QByteArray protocols = server.readAll().trimmed();
    protocols.replace('\n', ", ");
    server.kill();
    server.waitForFinished();
    std::printf("%s flood, %d s: handshakes: %s; answers: %d; resident memory %.1f MiB at "
                "start, peak %.1f MiB; longest event-loop gap %lld ms",
                qPrintable(mode), seconds, protocols.constData(), answers, double(start_kib) / 1024,
                double(peak_kib) / 1024, longest_gap);
    if (stopped_ms >= 0)
        std::printf("; stopped over 2 GiB after %.1f s", double(stopped_ms) / 1000);
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTemporaryDir dir;
    const std::optional<TestCertificate> tls = make_test_certificate(dir);
    if (!tls) {
        std::fprintf(stderr, "the openssl tool is needed to make a certificate\n");
        return 1;
    }
    trust_for_this_process(tls->certificate);
    if (args.value(1) == u"recover")
        return recover(*tls, args.size() > 2 ? args.at(2).toInt() : 150);
    if (args.value(1) == u"h2" && args.size() > 2)
        return h2(*tls, args.at(2), args.size() > 3 ? args.at(3).toInt() : 20,
                  args.size() > 4
                      ? args.at(4)
                      : QStringLiteral(KESTRAND_TEST_SUPPORT_DIR "/h2_hostile_server.py"));
    std::fprintf(stderr, "usage: bench_hostile recover [SECONDS] | h2 MODE [SECONDS] [SERVER]\n");
    return 2;
}
