// The floor for a key: the least Qt's widgets cost to show what a key in the
// risk field shows. A window of the calculator's size holds a frameless line
// edit in the field's face, nested in two filled frames as the field is, and
// the three figures as plain labels in their faces and colours. Each key
// gives the line edit a new text and the labels the figures the calculator
// shows for it ("6.00", "$60.00", "8" and "7.00", "$70.00", "7"), without any
// calculation, and the time runs until the labels have been repainted, as in
// bench_keys' "figures change at the same widths". A second run gives the
// line edit its new text alone, until it has been repainted: what Qt's line
// edit costs of such a key.
//   bench_keys_floor [KEYS]   (default 20001)

#include "bench_stats.h"
#include "key_bench.h"
#include "palette.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QThreadPool>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <vector>

using kestrand::bench::PaintWatch;
using kestrand::bench::percentile;

namespace {

void fill(QWidget *widget, QRgb colour)
{
    QPalette palette = widget->palette();
    palette.setColor(widget->backgroundRole(), QColor(colour));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

int main(int argc, char *argv[])
{
    kestrand::bench::default_to_offscreen();
    QApplication application(argc, argv);
    const int keys = argc > 1 ? std::atoi(argv[1]) : 20001;
    QThreadPool::globalInstance()->setMaxThreadCount(1);

    QWidget window;
    window.resize(420, 800);
    fill(&window, kestrand::COLOR_WHITE);
    auto *column = new QVBoxLayout(&window);
    auto *border = new QFrame(&window);
    fill(border, kestrand::COLOR_NAVY);
    auto *inner = new QFrame(border);
    fill(inner, kestrand::COLOR_WHITE);
    auto *field = new QLineEdit(QStringLiteral("0.5"), inner);
    field->setFrame(false);
    field->setFont(kestrand::make_font(kestrand::FONT_INPUT));
    (new QVBoxLayout(border))->addWidget(inner);
    (new QVBoxLayout(inner))->addWidget(field);
    column->addWidget(border);

    auto *panel = new QFrame(&window);
    fill(panel, kestrand::COLOR_NAVY);
    auto *grid = new QGridLayout(panel);
    const auto figure = [&](const QString &text, const QFont &font, int row, int col) {
        auto *label = new QLabel(text, panel);
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(kestrand::COLOR_WHITE));
        label->setPalette(palette);
        grid->addWidget(label, row, col);
        return label;
    };
    QLabel *lots = figure(QStringLiteral("5.00"), kestrand::make_font(36, true), 0, 0);
    QLabel *risk =
        figure(QStringLiteral("$50.00"), kestrand::make_font(kestrand::FONT_RESULT_VAL), 1, 0);
    QLabel *fails =
        figure(QStringLiteral("10"), kestrand::make_font(kestrand::FONT_RESULT_VAL), 1, 1);
    column->addWidget(panel);
    column->addStretch();
    window.show();

    auto *watch = new PaintWatch(&window);
    QElapsedTimer settle;
    settle.start();
    lots->installEventFilter(watch);
    while (!watch->painted && settle.elapsed() < 5000)
        QCoreApplication::processEvents();

    const QString fields[2] = {QStringLiteral("0.6"), QStringLiteral("0.7")};
    const QString lot_texts[2] = {QStringLiteral("6.00"), QStringLiteral("7.00")};
    const QString risk_texts[2] = {QStringLiteral("$60.00"), QStringLiteral("$70.00")};
    const QString fail_texts[2] = {QStringLiteral("8"), QStringLiteral("7")};
    std::printf("platform %s, %d keys\n", qgetenv("QT_QPA_PLATFORM").constData(), keys);
    std::printf("%-50s %9s %9s %9s\n", "", "median", "p90", "p99");
    for (const bool figures : {true, false}) {
        QObject *watched = figures ? static_cast<QObject *>(lots) : field;
        watched->installEventFilter(watch);
        std::vector<double> repaint_us;
        repaint_us.reserve(std::size_t(keys));
        QElapsedTimer clock;
        for (int i = 0; i < keys; ++i) {
            QCoreApplication::processEvents();
            watch->painted = false;
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
            clock.start();
            field->setText(fields[i % 2]);
            if (figures) {
                lots->setText(lot_texts[i % 2]);
                risk->setText(risk_texts[i % 2]);
                fails->setText(fail_texts[i % 2]);
            }
            QApplication::sendEvent(field, &release);
            while (!watch->painted && clock.elapsed() < 1000)
                QCoreApplication::processEvents();
            repaint_us.push_back(clock.nsecsElapsed() / 1000.0);
        }
        watched->removeEventFilter(watch);
        std::printf("  %-48s %9.1f %9.1f %9.1f\n",
                    figures ? "key to labels repainted, plain Qt (us)"
                            : "the line edit alone, to it repainted (us)",
                    percentile(repaint_us, 0.5), percentile(repaint_us, 0.9),
                    percentile(repaint_us, 0.99));
    }
    return 0;
}
