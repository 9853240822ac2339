// The scrolling trade-settings area: the wheel rule, where the wheel counts,
// the ends of the content and its width. Run on the offscreen platform and,
// by x11_scroll, on X11, where a wheel notch is a press of pointer button 4
// or 5.

#include "app_fixture.h"
#include "results_panel.h"
#include "scrolling_area.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>

using namespace kestrand;
using namespace kestrand::test;

namespace {

// A wheel turned with the pointer over target: the platform delivers it to the
// widget under the pointer first.
void wheel(QWidget *target, int delta)
{
    const QPointF local = QRectF(target->rect()).center();
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

int scroll_position(const AppFixture &f)
{
    return f.scrolling_area->verticalScrollBar()->value();
}

int unit(const AppFixture &f)
{
    return f.scrolling_area->viewport()->height() / 10;
}

} // namespace

class tst_Scroll : public QObject
{
    Q_OBJECT

private slots:
    void wheel_rule_data();
    void wheel_rule();
    void small_deltas_carry_data();
    void small_deltas_carry();
    void wheel_over_content_scrolls();
    void wheel_outside_content_does_nothing();
    void view_stays_inside_content();
    void tall_window_stays_at_top();
    void content_follows_width();
    void pointer_buttons_scroll_on_x11();
    void scrollbar_looks_as_drawn_data();
    void scrollbar_looks_as_drawn();
    void scrollbar_strips_paint_as_one_data();
    void scrollbar_strips_paint_as_one();
};

void tst_Scroll::wheel_rule_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("units");

    QTest::newRow("one notch up") << 120 << -1;
    QTest::newRow("two notches down") << -240 << 2;
    QTest::newRow("three notches up") << 360 << -3;
    QTest::newRow("part notch up") << 60 << 0;
    QTest::newRow("just under a notch down") << -119 << 0;
    QTest::newRow("one and a half notches") << 180 << -1;
    QTest::newRow("no delta") << 0 << 0;
}

void tst_Scroll::wheel_rule()
{
    QFETCH(int, delta);
    QFETCH(int, units);
    QCOMPARE(wheel_units(delta), units);
}

void tst_Scroll::small_deltas_carry_data()
{
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<QList<int>>("units");

    QTest::newRow("two halves make a notch") << QList<int>{60, 60} << QList<int>{0, -1};
    QTest::newRow("single small delta") << QList<int>{-60} << QList<int>{0};
    QTest::newRow("direction change drops the rest")
        << QList<int>{60, -60, -60} << QList<int>{0, 0, 1};
    QTest::newRow("remainder carries on") << QList<int>{90, 90, 90} << QList<int>{0, -1, -1};
    QTest::newRow("whole notches unchanged") << QList<int>{120, -240} << QList<int>{-1, 2};
    QTest::newRow("no delta leaves the rest") << QList<int>{60, 0, 60} << QList<int>{0, 0, -1};
}

void tst_Scroll::small_deltas_carry()
{
    QFETCH(QList<int>, deltas);
    QFETCH(QList<int>, units);
    WheelAccumulator wheel;
    for (qsizetype i = 0; i < deltas.size(); ++i)
        QCOMPARE(wheel.units(deltas[i]), units[i]);
}

void tst_Scroll::wheel_over_content_scrolls()
{
    AppFixture f;
    f.window->resize(420, 600);
    f.show();
    QScrollBar *bar = f.scrolling_area->verticalScrollBar();
    QVERIFY2(bar->maximum() > 2 * unit(f), qPrintable(QString::number(bar->maximum())));
    QVERIFY(bar->isVisible());
    // The slider shows the visible fraction.
    QCOMPARE(bar->pageStep(), f.scrolling_area->viewport()->height());

    wheel(f.entry_risk, -120);
    QCOMPARE(scroll_position(f), unit(f));
    wheel(f.result_frame, -120);
    QCOMPARE(scroll_position(f), 2 * unit(f));
    wheel(f.btn_calc, 120);
    QCOMPARE(scroll_position(f), unit(f));
    wheel(f.scrolling_area->viewport(), 60);
    QCOMPARE(scroll_position(f), unit(f));
    wheel(f.scrolling_area->viewport(), 60);
    QCOMPARE(scroll_position(f), 0);
}

void tst_Scroll::wheel_outside_content_does_nothing()
{
    AppFixture f;
    f.show();
    QScrollBar *bar = f.scrolling_area->verticalScrollBar();
    for (QWidget *outside :
         {static_cast<QWidget *>(bar), static_cast<QWidget *>(f.btn_theme),
          static_cast<QWidget *>(f.entry_balance), static_cast<QWidget *>(f.fixed_container)}) {
        wheel(outside, -240);
        QCOMPARE(scroll_position(f), 0);
    }
}

void tst_Scroll::view_stays_inside_content()
{
    AppFixture f;
    f.window->resize(420, 600);
    f.show();
    QScrollBar *bar = f.scrolling_area->verticalScrollBar();
    wheel(f.entry_risk, 1200);
    QCOMPARE(scroll_position(f), 0);
    for (int i = 0; i < 50; ++i)
        wheel(f.entry_risk, -360);
    QCOMPARE(scroll_position(f), bar->maximum());
    // At the end the last of the content is exactly at the bottom.
    const QWidget *content = f.scrollable_container;
    QCOMPARE(content->geometry().bottom(), f.scrolling_area->viewport()->height() - 1);
}

void tst_Scroll::tall_window_stays_at_top()
{
    AppFixture f;
    f.window->resize(420, 1600);
    f.show();
    // Taller than its content; under a window manager, no taller than the
    // screen holds with the frame's title bar on it.
    const int room = f.window->screen()->availableGeometry().height() - 100;
    QTRY_VERIFY2(f.window->height() >= std::min(1600, room),
                 qPrintable(QString::number(f.window->height())));
    QCOMPARE(f.scrolling_area->verticalScrollBar()->maximum(), 0);
    wheel(f.entry_risk, -360);
    wheel(f.entry_risk, 360);
    QCOMPARE(scroll_position(f), 0);
    QCOMPARE(f.scrollable_container->y(), 0);
    // The content keeps its own height rather than stretching.
    QCOMPARE(f.scrollable_container->height(), f.scrollable_container->sizeHint().height());
}

void tst_Scroll::content_follows_width()
{
    AppFixture f;
    f.show();
    const int risk_width = f.entry_risk->width();
    const int panel_width = f.result_frame->width();
    QCOMPARE(f.scrollable_container->width(), f.scrolling_area->viewport()->width());

    f.window->resize(700, 800);
    QTRY_COMPARE(f.window->width(), 700);
    QTRY_COMPARE(f.scrollable_container->width(), f.scrolling_area->viewport()->width());
    QCOMPARE(f.entry_risk->width(), risk_width + 280);
    QCOMPARE(f.result_frame->width(), panel_width + 280);
    QVERIFY(!f.scrolling_area->horizontalScrollBar()->isVisible());

    // The danger banner makes the content taller; the area follows.
    const int before = f.scrollable_container->height();
    f.entry_risk->setText(QStringLiteral("2"));
    f.btn_calc->click();
    QTRY_VERIFY(f.scrollable_container->height() > before);
}

// X11 has no wheel event: a notch comes as a press and release of pointer
// button 4 (up) or 5 (down), which Qt delivers as a wheel event of one
// notch. Pressed here as a trader's mouse does, through the X server.
void tst_Scroll::pointer_buttons_scroll_on_x11()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("X11 only (x11_scroll)");
    AppFixture f;
    f.window->resize(420, 600);
    f.show();
    const auto press = [](const QWidget *over, int button) {
        const QPoint at = over->mapToGlobal(over->rect().center());
        return QProcess::execute(QStringLiteral("xdotool"),
                                 {QStringLiteral("mousemove"), QString::number(at.x()),
                                  QString::number(at.y()), QStringLiteral("click"),
                                  QString::number(button)});
    };
    QCOMPARE(press(f.scrolling_area->viewport(), 5), 0);
    QTRY_COMPARE(scroll_position(f), unit(f));
    QCOMPARE(press(f.scrolling_area->viewport(), 5), 0);
    QTRY_COMPARE(scroll_position(f), 2 * unit(f));
    QCOMPARE(press(f.scrolling_area->viewport(), 4), 0);
    QTRY_COMPARE(scroll_position(f), unit(f));
    // Over the scrollbar they scroll nothing, as the wheel does not.
    QCOMPARE(press(f.scrolling_area->verticalScrollBar(), 5), 0);
    QTest::qWait(200);
    QCOMPARE(scroll_position(f), unit(f));
}

// The area's scrollbar keeps its last looks to paint them again; each must
// be the very pixels the style paints for a plain scrollbar in that state,
// also when a look comes back after others.
void tst_Scroll::scrollbar_looks_as_drawn_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("dark");
    QTest::newRow("at the top") << 300 << 0 << false;
    QTest::newRow("in the middle") << 300 << 150 << false;
    QTest::newRow("at the end, a longer content") << 600 << 600 << false;
    QTest::newRow("dark theme") << 300 << 150 << true;
    QTest::newRow("nothing to scroll") << 0 << 0 << false;
}

void tst_Scroll::scrollbar_looks_as_drawn()
{
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(bool, dark);
    ScrollingArea area;
    area.resize(200, 500);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QScrollBar *bar = area.verticalScrollBar();
    QPalette palette = bar->palette();
    if (dark)
        palette.setColor(QPalette::Button, QColor(0x2A, 0x2A, 0x3A));
    bar->setPalette(palette);
    QWidget holder;
    QScrollBar plain(Qt::Vertical, &holder);
    plain.setStyle(bar->style());
    plain.setPalette(palette);
    plain.resize(bar->size());
    for (int pass = 0; pass < 2; ++pass) {
        // Other looks in between, as the banner's two heights alternate.
        for (const int other : {maximum + 20, maximum + 40, maximum})
            bar->setRange(0, other);
        bar->setPageStep(450);
        bar->setValue(value);
        plain.setRange(0, maximum);
        plain.setPageStep(450);
        plain.setValue(value);
        QCOMPARE(bar->grab().toImage(), plain.grab().toImage());
    }
}

// The bar is painted in short strips so that the painter fills them itself;
// each strip must leave the pixels one paint of the whole bar leaves, at
// every scaling the strips are used at and every height of the bar.
void tst_Scroll::scrollbar_strips_paint_as_one_data()
{
    QTest::addColumn<qreal>("ratio");
    for (int quarters = 4; quarters <= 11; ++quarters) {
        const qreal ratio = quarters / 4.0;
        QTest::addRow("%d %%", quarters * 25) << ratio;
    }
}

void tst_Scroll::scrollbar_strips_paint_as_one()
{
    QFETCH(qreal, ratio);
    ScrollingArea area;
    QScrollBar *bar = area.verticalScrollBar();
    for (const bool dark : {false, true}) {
        QPalette palette = area.palette();
        if (dark)
            palette.setColor(QPalette::Button, QColor(0x2A, 0x2A, 0x3A));
        bar->setPalette(palette);
        for (int height = 40; height <= 1100; height += 31) {
            bar->resize(bar->sizeHint().width(), height);
            for (const int value : {0, 37, 100}) {
                bar->setRange(0, 100);
                bar->setPageStep(450);
                bar->setValue(value);
                QStyleOptionSlider option;
                option.initFrom(bar);
                option.orientation = Qt::Vertical;
                option.minimum = bar->minimum();
                option.maximum = bar->maximum();
                option.sliderPosition = bar->sliderPosition();
                option.sliderValue = bar->value();
                option.pageStep = bar->pageStep();
                option.singleStep = bar->singleStep();
                option.subControls = QStyle::SC_All;
                const QImage strips = kestrand::paint_scroll_bar(bar, option, ratio);
                const QImage whole = kestrand::paint_scroll_bar(bar, option, ratio, false);
                if (strips != whole)
                    QFAIL(qPrintable(QStringLiteral("%1 pixels high at %2, dark %3")
                                         .arg(height)
                                         .arg(value)
                                         .arg(dark)));
            }
        }
    }
}

QTEST_MAIN(tst_Scroll)
#include "tst_scroll.moc"
