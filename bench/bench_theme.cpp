// Resident memory across theme toggles in the shown window: each toggle
// presses the moon (or sun) button and lets the window repaint. Prints the
// resident memory after a warm-up and after every tenth of the toggles, and
// the growth per thousand toggles.
//   bench_theme [TOGGLES]   (default 10000)
// Runs on the platform QT_QPA_PLATFORM names; offscreen when unset. Linux
// only: it reads VmRSS from /proc/self/status.

#include "kestrand_app.h"
#include "price_feed.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long long resident_kib()
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long long kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kib = std::atoll(line + 6);
    std::fclose(status);
    return kib;
}

void toggle(QPushButton *button, int times)
{
    for (int i = 0; i < times; ++i) {
        button->click();
        QCoreApplication::processEvents();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    const int toggles = argc > 1 ? std::max(10, std::atoi(argv[1])) : 10000;

    kestrand::PriceFeed feed([] { return kestrand::PriceFeed::LiveData{nullptr, true}; });
    kestrand::KestrandApp window(feed);
    window.show();
    auto *button = window.findChild<QPushButton *>(QStringLiteral("btn_theme"));
    if (!button) {
        std::fprintf(stderr, "bench_theme: no theme button\n");
        return 1;
    }
    // Both themes drawn once: fonts, glyphs and pixmaps are loaded.
    toggle(button, 20);
    const long long start = resident_kib();
    std::printf("platform %s, %d theme toggles\n", qgetenv("QT_QPA_PLATFORM").constData(), toggles);
    std::printf("%10s %14s\n", "toggles", "resident MiB");
    std::printf("%10d %14.1f\n", 0, start / 1024.0);
    long long now = start;
    for (int step = 1; step <= 10; ++step) {
        toggle(button, toggles / 10);
        now = resident_kib();
        std::printf("%10d %14.1f\n", step * (toggles / 10), now / 1024.0);
    }
    std::printf("growth: %.1f MiB, %.1f KiB per 1000 toggles\n", (now - start) / 1024.0,
                double(now - start) * 1000.0 / toggles);
    return 0;
}
