// The scrolling trade-settings area: the wheel rule, where the wheel counts,
// the ends of the content and its width.

#include "app_fixture.h"
#include "results_panel.h"
#include "scrolling_area.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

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
    return f.canvas->verticalScrollBar()->value();
}

int unit(const AppFixture &f)
{
    return f.canvas->viewport()->height() / 10;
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
};

void tst_Scroll::wheel_rule_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("units");

    QTest::newRow("one notch up") << 120 << 0 << -1;
    QTest::newRow("two notches down") << -240 << 0 << 2;
    QTest::newRow("three notches up") << 360 << 0 << -3;
    QTest::newRow("part notch up") << 60 << 0 << 0;
    QTest::newRow("just under a notch down") << -119 << 0 << 0;
    QTest::newRow("one and a half notches") << 180 << 0 << -1;
    QTest::newRow("button 4") << 0 << 4 << -1;
    QTest::newRow("button 5") << 0 << 5 << 1;
    QTest::newRow("other button") << 0 << 1 << 0;
    QTest::newRow("delta wins over button 5") << 120 << 5 << -1;
    QTest::newRow("delta wins over button 4") << -120 << 4 << 1;
    QTest::newRow("small delta with button 4") << 60 << 4 << 0;
}

void tst_Scroll::wheel_rule()
{
    QFETCH(int, delta);
    QFETCH(int, button);
    QFETCH(int, units);
    QCOMPARE(mousewheel_units(delta, button), units);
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
    QTest::newRow("buttons leave the rest") << QList<int>{60, 0, 60} << QList<int>{0, 0, -1};
}

void tst_Scroll::small_deltas_carry()
{
    QFETCH(QList<int>, deltas);
    QFETCH(QList<int>, units);
    WheelAccumulator wheel;
    for (qsizetype i = 0; i < deltas.size(); ++i)
        QCOMPARE(wheel.units(deltas[i], 0), units[i]);
}

void tst_Scroll::wheel_over_content_scrolls()
{
    AppFixture f;
    f.window->resize(420, 600);
    f.show();
    QScrollBar *bar = f.canvas->verticalScrollBar();
    QVERIFY2(bar->maximum() > 2 * unit(f), qPrintable(QString::number(bar->maximum())));
    QVERIFY(bar->isVisible());
    // The slider shows the visible fraction.
    QCOMPARE(bar->pageStep(), f.canvas->viewport()->height());

    wheel(f.entry_risk, -120);
    QCOMPARE(scroll_position(f), unit(f));
    wheel(f.result_frame, -120);
    QCOMPARE(scroll_position(f), 2 * unit(f));
    wheel(f.btn_calc, 120);
    QCOMPARE(scroll_position(f), unit(f));
    wheel(f.canvas->viewport(), 60);
    QCOMPARE(scroll_position(f), unit(f));
    wheel(f.canvas->viewport(), 60);
    QCOMPARE(scroll_position(f), 0);

    f.canvas->scroll_by_wheel(0, 5);
    QCOMPARE(scroll_position(f), unit(f));
}

void tst_Scroll::wheel_outside_content_does_nothing()
{
    AppFixture f;
    f.show();
    QScrollBar *bar = f.canvas->verticalScrollBar();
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
    QScrollBar *bar = f.canvas->verticalScrollBar();
    wheel(f.entry_risk, 1200);
    QCOMPARE(scroll_position(f), 0);
    for (int i = 0; i < 50; ++i)
        wheel(f.entry_risk, -360);
    QCOMPARE(scroll_position(f), bar->maximum());
    // At the end the last of the content is exactly at the bottom.
    const QWidget *content = f.scrollable_container;
    QCOMPARE(content->geometry().bottom(), f.canvas->viewport()->height() - 1);
}

void tst_Scroll::tall_window_stays_at_top()
{
    AppFixture f;
    f.window->resize(420, 1600);
    f.show();
    QTRY_COMPARE(f.window->height(), 1600);
    QCOMPARE(f.canvas->verticalScrollBar()->maximum(), 0);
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
    QCOMPARE(f.scrollable_container->width(), f.canvas->viewport()->width());

    f.window->resize(700, 800);
    QTRY_COMPARE(f.window->width(), 700);
    QTRY_COMPARE(f.scrollable_container->width(), f.canvas->viewport()->width());
    QCOMPARE(f.entry_risk->width(), risk_width + 280);
    QCOMPARE(f.result_frame->width(), panel_width + 280);
    QVERIFY(!f.canvas->horizontalScrollBar()->isVisible());

    // The danger banner makes the content taller; the area follows.
    const int before = f.scrollable_container->height();
    f.entry_risk->setText(QStringLiteral("2"));
    f.btn_calc->click();
    QTRY_VERIFY(f.scrollable_container->height() > before);
}

QTEST_MAIN(tst_Scroll)
#include "tst_scroll.moc"
