// The calculator window: what it shows at start, recalculation on key release,
// the danger state, focus borders, keyboard order and bad input.

#include "app_fixture.h"
#include "results_panel.h"
#include "first_frame.h"
#include "palette.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace kestrand;
using namespace kestrand::test;

namespace {

QColor background(const QWidget *widget)
{
    return widget->palette().color(QPalette::Window);
}

struct Panel
{
    QString lots, risk, fails;
    bool danger;
};

Panel panel(const KestrandApp &app)
{
    return {app.lbl_lots->text(), app.lbl_risk_amt->text(), app.lbl_fails->text(),
            app.result_frame->is_danger()};
}

// Like a trader's key: the text changes first, the release recalculates.
void type_into(QLineEdit *entry, const QString &text)
{
    entry->setText(text);
    QTest::keyRelease(entry, Qt::Key_End);
}

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void startup();
    void accessible_texts();
    void fonts_data();
    void fonts();
    void key_release_recalculates_data();
    void key_release_recalculates();
    void recalculates_only_on_release_or_button();
    void danger_state_colours_and_banner();
    void typing_one_then_two();
    void focus_recolours_border();
    void tab_moves_down_the_inputs();
    void hostile_input_leaves_panel();
    void work_after_first_frame();
};

void TestWindow::startup()
{
    AppFixture f;
    QCOMPARE(f.root->windowTitle(), QStringLiteral("The Morrowvale | Kestrand Tool"));
    QCOMPARE(f.root->size(), QSize(420, 800));

    const Panel start = panel(*f.app);
    QCOMPARE(start.lots, QStringLiteral("5.00"));
    QCOMPARE(start.risk, QStringLiteral("$500.00"));
    QCOMPARE(start.fails, QStringLiteral("10"));
    QVERIFY(!start.danger);
    QVERIFY(f.app->lbl_warning->isHidden());

    QCOMPARE(f.app->entry_balance->text(), QStringLiteral("100000"));
    QCOMPARE(f.app->entry_risk->text(), QStringLiteral("0.5"));
    QCOMPARE(f.app->entry_sl->text(), QStringLiteral("10"));
    QCOMPARE(f.app->entry_asset->text(), QStringLiteral("10"));

    // Every widget member can be found by its own name.
    for (const char *name : {"entry_balance",
                             "entry_risk",
                             "entry_sl",
                             "entry_asset",
                             "lbl_lots",
                             "lbl_risk_amt",
                             "lbl_fails",
                             "lbl_warning",
                             "result_frame",
                             "btn_calc",
                             "fixed_container",
                             "canvas_container",
                             "scrollable_container",
                             "canvas",
                             "asset_combo",
                             "lbl_price",
                             "btn_refresh",
                             "btn_theme",
                             "asset_frame",
                             "price_frame"})
        QVERIFY2(f.find<QWidget>(QString::fromLatin1(name)), name);

    // The fixed area holds the balance; the three trade settings scroll.
    QVERIFY(f.app->fixed_container->isAncestorOf(f.app->entry_balance));
    for (QLineEdit *entry : {f.app->entry_risk, f.app->entry_sl, f.app->entry_asset})
        QVERIFY(f.app->scrollable_container->isAncestorOf(entry));
    QCOMPARE(f.app->btn_calc->text(), QStringLiteral("CALCULATE / RESET"));
    QCOMPARE(f.app->lbl_warning->text(), QStringLiteral("⚠️ CRITICAL RISK DETECTED"));
}

void TestWindow::accessible_texts()
{
    AppFixture f;
    QCOMPARE(f.app->entry_balance->accessibleName(), QStringLiteral("Account Balance ($)"));
    QCOMPARE(f.app->entry_risk->accessibleName(), QStringLiteral("Risk Per Trade (%)"));
    QCOMPARE(f.app->entry_sl->accessibleName(), QStringLiteral("Stop Loss (Pips/Points)"));
    QCOMPARE(f.app->entry_asset->accessibleName(), QStringLiteral("Asset Value ($/pip)"));

    type_into(f.app->entry_risk, QStringLiteral("2"));
    QCOMPARE(f.app->lbl_lots->accessibleName(), QStringLiteral("20.00"));
    QCOMPARE(f.app->lbl_lots->accessibleDescription(), QStringLiteral("LOT SIZE"));
    QCOMPARE(f.app->lbl_risk_amt->accessibleName(), QStringLiteral("$2,000.00"));
    QCOMPARE(f.app->lbl_risk_amt->accessibleDescription(), QStringLiteral("RISK AMOUNT"));
    QCOMPARE(f.app->lbl_fails->accessibleName(), QStringLiteral("2"));
    QCOMPARE(f.app->lbl_fails->accessibleDescription(), QStringLiteral("TRADES LEFT"));
}

void TestWindow::key_release_recalculates_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lots");
    QTest::addColumn<QString>("risk");
    QTest::addColumn<QString>("fails");

    QTest::newRow("balance") << "entry_balance"
                             << "50000"
                             << "2.50"
                             << "$250.00"
                             << "10";
    QTest::newRow("risk") << "entry_risk"
                          << "1"
                          << "10.00"
                          << "$1,000.00"
                          << "5";
    QTest::newRow("stop loss") << "entry_sl"
                               << "20"
                               << "2.50"
                               << "$500.00"
                               << "10";
    QTest::newRow("asset value") << "entry_asset"
                                 << "7"
                                 << "7.14"
                                 << "$500.00"
                                 << "10";
    QTest::newRow("unparsable keeps figures") << "entry_balance"
                                              << "100,000"
                                              << "5.00"
                                              << "$500.00"
                                              << "10";
}

void TestWindow::key_release_recalculates()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, lots);
    QFETCH(QString, risk);
    QFETCH(QString, fails);
    AppFixture f;
    type_into(f.find<QLineEdit>(field), text);
    QCOMPARE(f.app->lbl_lots->text(), lots);
    QCOMPARE(f.app->lbl_risk_amt->text(), risk);
    QCOMPARE(f.app->lbl_fails->text(), fails);
}

void TestWindow::recalculates_only_on_release_or_button()
{
    AppFixture f;
    f.app->entry_risk->setText(QStringLiteral("2"));
    QCOMPARE(f.app->lbl_fails->text(), QStringLiteral("10"));

    // Any key release counts, also one that changes nothing.
    QTest::keyRelease(f.app->entry_sl, Qt::Key_Shift);
    QCOMPARE(f.app->lbl_fails->text(), QStringLiteral("2"));

    f.app->entry_risk->setText(QStringLiteral("1"));
    QTest::mouseClick(f.app->btn_calc, Qt::LeftButton);
    QCOMPARE(f.app->lbl_fails->text(), QStringLiteral("5"));
}

void TestWindow::danger_state_colours_and_banner()
{
    AppFixture f;
    f.show();
    const QColor navy(COLOR_NAVY);
    const QColor danger(COLOR_DANGER);
    const QList<QWidget *> painted{f.app->result_frame, f.app->lbl_lots, f.app->lbl_risk_amt,
                                   f.app->lbl_fails};

    type_into(f.app->entry_risk, QStringLiteral("2"));
    QCOMPARE(f.app->lbl_lots->text(), QStringLiteral("20.00"));
    QCOMPARE(f.app->lbl_fails->text(), QStringLiteral("2"));
    for (QWidget *widget : painted)
        QCOMPARE(background(widget), danger);
    QVERIFY(f.app->lbl_warning->isVisible());
    // The captions stay navy patches on the red panel.
    const auto captions = f.app->result_frame->findChildren<QLabel *>(QString());
    int navy_captions = 0;
    for (const QLabel *label : captions)
        navy_captions += background(label) == navy;
    QCOMPARE(navy_captions, 3);

    // A stopped calculation keeps the danger state as it is.
    type_into(f.app->entry_risk, QStringLiteral("abc"));
    QVERIFY(f.app->lbl_warning->isVisible());

    type_into(f.app->entry_risk, QStringLiteral("1.66"));
    QCOMPARE(f.app->lbl_fails->text(), QStringLiteral("3"));
    for (QWidget *widget : painted)
        QCOMPARE(background(widget), navy);
    QVERIFY(!f.app->lbl_warning->isVisible());

    // The banner shows in the pixels too, across the panel.
    type_into(f.app->entry_risk, QStringLiteral("1.67"));
    QVERIFY(f.app->lbl_warning->isVisible());
    const QImage image = f.app->result_frame->grab().toImage();
    QCOMPARE(image.pixelColor(3, 3), danger);
    QCOMPARE(f.app->lbl_warning->width(), f.app->result_frame->width() - 40);
}

void TestWindow::typing_one_then_two()
{
    AppFixture f;
    f.show();
    f.app->entry_risk->setFocus();
    f.app->entry_risk->clear();
    QTest::keyClick(f.app->entry_risk, Qt::Key_1);
    QCOMPARE(f.app->lbl_fails->text(), QStringLiteral("5"));
    QVERIFY(!f.app->result_frame->is_danger());
    QTest::keyClick(f.app->entry_risk, Qt::Key_2);
    QCOMPARE(f.app->entry_risk->text(), QStringLiteral("12"));
    QCOMPARE(f.app->lbl_fails->text(), QStringLiteral("0"));
    QVERIFY(f.app->result_frame->is_danger());
}

void TestWindow::focus_recolours_border()
{
    AppFixture f;
    f.show();
    const auto border = [&](QLineEdit *entry) {
        return background(entry->parentWidget()->parentWidget());
    };
    QCOMPARE(border(f.app->entry_balance), QColor(COLOR_BORDER_DEFAULT));

    f.app->entry_balance->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.app->entry_balance->hasFocus());
    QCOMPARE(border(f.app->entry_balance), QColor(COLOR_GOLD));

    f.app->entry_sl->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.app->entry_sl->hasFocus());
    QCOMPARE(border(f.app->entry_balance), QColor(COLOR_BORDER_DEFAULT));
    QCOMPARE(border(f.app->entry_sl), QColor(COLOR_GOLD));

    // In the dark theme the border a field leaves behind is the dark one.
    f.app->is_dark = true;
    f.app->entry_risk->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.app->entry_risk->hasFocus());
    QCOMPARE(border(f.app->entry_sl), QColor(DARK_BORDER));
}

void TestWindow::tab_moves_down_the_inputs()
{
    AppFixture f;
    f.show();
    f.app->entry_balance->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.app->entry_balance->hasFocus());
    for (QLineEdit *next : {f.app->entry_risk, f.app->entry_sl, f.app->entry_asset}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TestWindow::hostile_input_leaves_panel()
{
    AppFixture f;
    const QString huge(1 << 20, QLatin1Char('9'));
    const QString pasted =
        QStringLiteral("1") + QString(1 << 20, QLatin1Char('0')) + QStringLiteral("x");
    for (const QString &text : {pasted, QString(QChar(0)), QStringLiteral("\u202E5"),
                                QStringLiteral("١٢٣"), QStringLiteral("5%"), QString()}) {
        type_into(f.app->entry_balance, text);
        QCOMPARE(f.app->lbl_lots->text(), QStringLiteral("5.00"));
        QCOMPARE(f.app->lbl_fails->text(), QStringLiteral("10"));
    }
    // A long but valid number is read in full: 1e1048576 is infinite, and an
    // infinite balance gives no finite trades-left count.
    type_into(f.app->entry_balance, huge);
    QCOMPARE(f.app->lbl_lots->text(), QStringLiteral("5.00"));
    // A long valid stop-loss is read too.
    type_into(f.app->entry_balance, QStringLiteral("100000"));
    type_into(f.app->entry_sl, QStringLiteral("1") + QString(300, QLatin1Char('0')));
    QCOMPARE(f.app->lbl_lots->text(), QStringLiteral("0.00"));
    QCOMPARE(f.app->lbl_fails->text(), QStringLiteral("10"));
}

void TestWindow::fonts_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("point_size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("emoji");

    QTest::newRow("title") << "lbl_title" << 16 << true << false;
    QTest::newRow("theme button") << "btn_theme" << 12 << false << true;
    QTest::newRow("drop-down") << "asset_combo" << 11 << false << false;
    QTest::newRow("price") << "lbl_price" << 11 << true << false;
    QTest::newRow("refresh") << "btn_refresh" << 10 << true << false;
    QTest::newRow("input") << "entry_balance" << 11 << false << false;
    QTest::newRow("lot size") << "lbl_lots" << 36 << true << false;
    QTest::newRow("trades left") << "lbl_fails" << 18 << true << false;
    QTest::newRow("banner") << "lbl_warning" << 10 << true << true;
    QTest::newRow("calculate") << "btn_calc" << 11 << true << false;
}

void TestWindow::fonts()
{
    QFETCH(QString, widget);
    QFETCH(int, point_size);
    QFETCH(bool, bold);
    QFETCH(bool, emoji);

    AppFixture f;
    const QWidget *found = f.find<QWidget>(widget);
    QVERIFY(found);
    const QFont font = found->font();
    QCOMPARE(font.families().value(0), QStringLiteral("Arial"));
    QCOMPARE(font.pointSize(), point_size);
    QCOMPARE(font.bold(), bold);
    // The moon and the warning sign come from the platform's colour emoji
    // face; the other's name would fall back to a face without them.
    if (emoji) {
#ifdef Q_OS_WIN
        QCOMPARE(font.families().constLast(), QStringLiteral("Segoe UI Emoji"));
#else
        QCOMPARE(font.families().constLast(), QStringLiteral("Noto Color Emoji"));
#endif
    }
}

// Start-up work queued for after the first frame runs once the window has
// painted, once only, and never for a window gone before it was shown.
void TestWindow::work_after_first_frame()
{
    struct Painted : QWidget
    {
        int paints = 0;
        void paintEvent(QPaintEvent *) override { ++paints; }
    };
    Painted window;
    window.resize(200, 100);
    int runs = 0;
    int paints_then = 0;
    after_first_frame(&window, [&] {
        ++runs;
        paints_then = window.paints;
    });
    QTest::qWait(20);
    QCOMPARE(runs, 0);

    window.show();
    QTRY_COMPARE(runs, 1);
    QVERIFY(paints_then >= 1);
    window.hide();
    window.show();
    window.repaint();
    QTest::qWait(20);
    QCOMPARE(runs, 1);

    // Asked for once the window is already on screen: runs at once.
    int late = 0;
    after_first_frame(&window, [&] { ++late; });
    QTRY_COMPARE(late, 1);

    bool ran_for_gone = false;
    {
        QWidget gone;
        after_first_frame(&gone, [&] { ran_for_gone = true; });
    }
    QTest::qWait(20);
    QVERIFY(!ran_for_gone);
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
