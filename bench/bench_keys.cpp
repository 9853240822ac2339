// One key's whole path in the shown window: the key changes the risk's
// text, then its release comes; between them the window reads the four
// fields, parses, computes, formats and updates the panel's labels and
// danger state. Each key changes the risk, so every figure changes each
// time; in the second case no figure changes its width, in the third the
// danger banner and the panel's colours flip as well. In the fourth the text
// changes but not its number ("0.6" and "0.60"), so no figure changes: what
// the field itself costs of a key. Prints the median and spread in
// microseconds of the key (text change and release) and of the release
// alone, and the time until the panel (in the fourth case the field) has
// also been repainted. In the first three cases a second pass times what the
// key's targets were first set on: the field shows its new text before the
// clock starts, and the release then updates and repaints the panel.
//   bench_keys [RELEASES [CASE]]   (default 20001; CASE 1 to 4 runs that one
//   case alone, for a profiler)
// Runs on the platform QT_QPA_PLATFORM names; offscreen when unset.

#include "bench_stats.h"
#include "kestrand_app.h"
#include "key_bench.h"
#include "labelled_input.h"
#include "price_feed.h"
#include "results_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using kestrand::bench::PaintWatch;
using kestrand::bench::percentile;

int main(int argc, char *argv[])
{
    kestrand::bench::default_to_offscreen();
    QApplication application(argc, argv);
    const int releases = argc > 1 ? std::atoi(argv[1]) : 20001;
    const int only_case = argc > 2 ? std::atoi(argv[2]) : 0;
    // As the program's main() sets it: one helper thread for the painter's
    // large fills.
    QThreadPool::globalInstance()->setMaxThreadCount(1);

    kestrand::PriceFeed feed([] { return kestrand::PriceFeed::LiveData{nullptr, true}; });
    kestrand::KestrandApp window(feed);
    window.show();
    auto *lots = window.findChild<QLabel *>(QStringLiteral("lbl_lots"));
    auto *risk = window.findChild<QLineEdit *>(QStringLiteral("entry_risk"));
    kestrand::LabelledInput *risk_input = nullptr;
    for (QObject *up = risk; up && !risk_input; up = up->parent())
        risk_input = qobject_cast<kestrand::LabelledInput *>(up);
    auto *panel = window.findChild<kestrand::ResultsPanel *>(QStringLiteral("result_frame"));
    auto *watch = new PaintWatch(&window);
    auto *field_watch = new PaintWatch(&window);
    lots->installEventFilter(watch);
    risk->installEventFilter(field_watch);
    QElapsedTimer settle;
    settle.start();
    while (!watch->painted && settle.elapsed() < 5000)
        QCoreApplication::processEvents();

    std::printf("platform %s, %d key releases on the risk field per case\n",
                qgetenv("QT_QPA_PLATFORM").constData(), releases);
    std::printf("%-50s %9s %9s %9s\n", "", "median", "p90", "p99");

    struct Case
    {
        const char *name;
        QString risks[2];
        QString lots[2];
        bool danger[2];
    };
    // The window opens with a risk of 0.5, so each case starts elsewhere.
    const Case cases[] = {
        {"figures change, banner stays hidden",
         {QStringLiteral("1"), QStringLiteral("0.5")},
         {QStringLiteral("10.00"), QStringLiteral("5.00")},
         {false, false}},
        // Most keys: each figure keeps its number of digits, so its width.
        {"figures change at the same widths",
         {QStringLiteral("0.6"), QStringLiteral("0.7")},
         {QStringLiteral("6.00"), QStringLiteral("7.00")},
         {false, false}},
        {"figures change, banner shows and hides",
         {QStringLiteral("2"), QStringLiteral("0.5")},
         {QStringLiteral("20.00"), QStringLiteral("5.00")},
         {true, false}},
        {"the field changes, no figure does",
         {QStringLiteral("0.6"), QStringLiteral("0.60")},
         {QStringLiteral("6.00"), QStringLiteral("6.00")},
         {false, false}},
    };
    for (const Case &c : cases) {
        if (only_case > 0 && &c != &cases[only_case - 1])
            continue;
        // Until the lot size is painted; with no figure changing, the field.
        PaintWatch *until = c.lots[0] == c.lots[1] ? field_watch : watch;
        std::vector<double> key_us, update_us, repaint_us;
        key_us.reserve(std::size_t(releases));
        update_us.reserve(std::size_t(releases));
        repaint_us.reserve(std::size_t(releases));
        int wrong = 0;
        QElapsedTimer clock;
        for (int i = 0; i < releases; ++i) {
            QCoreApplication::processEvents();
            until->painted = false;

            // Typing changes the text on the key press, before the release.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
            clock.start();
            risk->setText(c.risks[i % 2]);
            const qint64 changed = clock.nsecsElapsed();
            QApplication::sendEvent(risk, &release);
            const qint64 updated = clock.nsecsElapsed();
            while (!until->painted && clock.elapsed() < 1000)
                QCoreApplication::processEvents();
            const qint64 repainted = clock.nsecsElapsed();

            key_us.push_back(updated / 1000.0);
            update_us.push_back((updated - changed) / 1000.0);
            repaint_us.push_back(repainted / 1000.0);
            wrong += !until->painted || lots->text() != c.lots[i % 2] ||
                     panel->is_danger() != c.danger[i % 2];
        }
        if (wrong) {
            std::fprintf(stderr, "bench_keys: the panel was wrong after %d releases\n", wrong);
            return 1;
        }
        std::printf("%s:\n", c.name);
        std::printf("  %-48s %9.1f %9.1f %9.1f\n", "key to labels and state updated (us)",
                    percentile(key_us, 0.5), percentile(key_us, 0.9), percentile(key_us, 0.99));
        std::printf("  %-48s %9.1f %9.1f %9.1f\n", "of it, the release alone (us)",
                    percentile(update_us, 0.5), percentile(update_us, 0.9),
                    percentile(update_us, 0.99));
        std::printf("  %-48s %9.1f %9.1f %9.1f\n", "key to panel repainted (us)",
                    percentile(repaint_us, 0.5), percentile(repaint_us, 0.9),
                    percentile(repaint_us, 0.99));
        if (until != watch)
            continue;
        // As the key's targets were first measured: the field takes its new
        // text and is repainted before the clock starts, and the release then
        // updates the panel. The field does not pass the change on meanwhile.
        std::vector<double> release_us;
        release_us.reserve(std::size_t(releases));
        for (int i = 0; i < releases; ++i) {
            // The first pass ended on the first text.
            const int k = (i + 1) % 2;
            {
                const QSignalBlocker quiet(risk_input);
                risk->setText(c.risks[k]);
            }
            QCoreApplication::processEvents();
            watch->painted = false;
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
            clock.start();
            QApplication::sendEvent(risk, &release);
            while (!watch->painted && clock.elapsed() < 1000)
                QCoreApplication::processEvents();
            release_us.push_back(clock.nsecsElapsed() / 1000.0);
            wrong += !watch->painted || lots->text() != c.lots[k];
        }
        if (wrong) {
            std::fprintf(stderr, "bench_keys: the panel was wrong after %d releases\n", wrong);
            return 1;
        }
        std::printf("  %-48s %9.1f %9.1f %9.1f\n", "release, text shown first, to panel repainted",
                    percentile(release_us, 0.5), percentile(release_us, 0.9),
                    percentile(release_us, 0.99));
    }
    return 0;
}
