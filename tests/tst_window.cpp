// The calculator window: what it shows at start, recalculation on key release,
// the danger state, focus borders, keyboard order and bad input; the asset
// picker and the price row, which show what the price feed says.

#include "app_fixture.h"
#include "asset_catalogue.h"
#include "figure_label.h"
#include "first_frame.h"
#include "palette.h"
#include "results_panel.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QToolTip>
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

Panel panel(const AppFixture &f)
{
    return {f.lbl_lots->text(), f.lbl_risk_amt->text(), f.lbl_fails->text(),
            f.result_frame->is_danger()};
}

QColor price_colour(const AppFixture &f)
{
    return f.lbl_price->palette().color(QPalette::WindowText);
}

// Like a trader's key: the text changes first, the release recalculates.
void type_into(QLineEdit *entry, const QString &text)
{
    entry->setText(text);
    QTest::keyRelease(entry, Qt::Key_End);
}

} // namespace

class tst_Window : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void startup();
    void accessible_texts();
    void fonts_data();
    void fonts();
    void opens_no_face_it_does_not_show();
    void menus_keep_the_desktop_font();
    void key_release_recalculates_data();
    void key_release_recalculates();
    void recalculates_on_change_release_or_button();
    void danger_state_colours_and_banner();
    void typing_one_then_two();
    void focus_recolours_border();
    void tab_moves_down_the_inputs();
    void hostile_input_leaves_panel();
    void copy_data();
    void copy();
    void copy_confirmation_goes();
    void only_the_lot_size_copies();
    void keep_on_top_data();
    void keep_on_top();
    void work_after_first_frame();

    void drop_down_and_price_row();
    void choosing_fills_asset_value_data();
    void choosing_fills_asset_value();
    void choosing_again_replaces_typed_value();
    void heading_asks_for_an_asset();
    void item_without_entry_chooses_nothing_data();
    void item_without_entry_chooses_nothing();
    void price_row_shows_answers_data();
    void price_row_shows_answers();
    void refresh_button();
    void unavailable_live_data();
    void building_leaves_live_data_unsettled();
    void banner_moves_only_what_is_below_data();
    void banner_moves_only_what_is_below();
    void columns_share_what_is_left_over_data();
    void columns_share_what_is_left_over();
    void banner_leaves_the_look_as_built_data();
    void banner_leaves_the_look_as_built();
};

void tst_Window::startup()
{
    AppFixture f;
    QCOMPARE(f.window->windowTitle(), QStringLiteral("The Morrowvale | Kestrand Tool"));
    QCOMPARE(f.window->size(), QSize(420, 800));
    // The look main() gives the program, which tests get from their
    // environment.
    QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));

    const Panel start = panel(f);
    QCOMPARE(start.lots, QStringLiteral("5.00"));
    QCOMPARE(start.risk, QStringLiteral("$500.00"));
    QCOMPARE(start.fails, QStringLiteral("10"));
    QVERIFY(!start.danger);
    QVERIFY(f.lbl_warning->isHidden());

    QCOMPARE(f.entry_balance->text(), QStringLiteral("100000"));
    QCOMPARE(f.entry_risk->text(), QStringLiteral("0.5"));
    QCOMPARE(f.entry_sl->text(), QStringLiteral("10"));
    QCOMPARE(f.entry_asset->text(), QStringLiteral("10"));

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
    QVERIFY(f.fixed_container->isAncestorOf(f.entry_balance));
    for (QLineEdit *entry : {f.entry_risk, f.entry_sl, f.entry_asset})
        QVERIFY(f.scrollable_container->isAncestorOf(entry));
    QCOMPARE(f.btn_calc->text(), QStringLiteral("CALCULATE / RESET"));
    QCOMPARE(f.lbl_warning->text(), QStringLiteral("⚠️ CRITICAL RISK DETECTED"));
}

void tst_Window::accessible_texts()
{
    AppFixture f;
    QCOMPARE(f.entry_balance->accessibleName(), QStringLiteral("Account Balance ($)"));
    QCOMPARE(f.entry_risk->accessibleName(), QStringLiteral("Risk Per Trade (%)"));
    QCOMPARE(f.entry_sl->accessibleName(), QStringLiteral("Stop Loss (Pips/Points)"));
    QCOMPARE(f.entry_asset->accessibleName(), QStringLiteral("Asset Value ($/pip)"));

    type_into(f.entry_risk, QStringLiteral("2"));
    QCOMPARE(f.lbl_lots->accessibleName(), QStringLiteral("20.00"));
    QCOMPARE(f.lbl_lots->accessibleDescription(), QStringLiteral("LOT SIZE"));
    QCOMPARE(f.lbl_risk_amt->accessibleName(), QStringLiteral("$2,000.00"));
    QCOMPARE(f.lbl_risk_amt->accessibleDescription(), QStringLiteral("RISK AMOUNT"));
    QCOMPARE(f.lbl_fails->accessibleName(), QStringLiteral("2"));
    QCOMPARE(f.lbl_fails->accessibleDescription(), QStringLiteral("TRADES LEFT"));
}

void tst_Window::key_release_recalculates_data()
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

void tst_Window::key_release_recalculates()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, lots);
    QFETCH(QString, risk);
    QFETCH(QString, fails);
    AppFixture f;
    type_into(f.find<QLineEdit>(field), text);
    QCOMPARE(f.lbl_lots->text(), lots);
    QCOMPARE(f.lbl_risk_amt->text(), risk);
    QCOMPARE(f.lbl_fails->text(), fails);
}

// Every change of a text recalculates, the program's own included (the
// trader's paths are in tst_edits); a release and the button find the same.
void tst_Window::recalculates_on_change_release_or_button()
{
    AppFixture f;
    f.entry_risk->setText(QStringLiteral("2"));
    QCOMPARE(f.lbl_fails->text(), QStringLiteral("2"));
    QVERIFY(f.result_frame->is_danger());

    QTest::keyRelease(f.entry_sl, Qt::Key_Shift);
    QCOMPARE(f.lbl_fails->text(), QStringLiteral("2"));
    f.entry_risk->setText(QStringLiteral("1"));
    QTest::mouseClick(f.btn_calc, Qt::LeftButton);
    QCOMPARE(f.lbl_fails->text(), QStringLiteral("5"));
    QVERIFY(!f.result_frame->is_danger());
}

void tst_Window::danger_state_colours_and_banner()
{
    AppFixture f;
    f.show();
    const QColor navy(COLOR_NAVY);
    const QColor danger(COLOR_DANGER);
    const QList<QWidget *> painted{f.result_frame, f.lbl_lots, f.lbl_risk_amt, f.lbl_fails};

    type_into(f.entry_risk, QStringLiteral("2"));
    QCOMPARE(f.lbl_lots->text(), QStringLiteral("20.00"));
    QCOMPARE(f.lbl_fails->text(), QStringLiteral("2"));
    for (QWidget *widget : painted)
        QCOMPARE(background(widget), danger);
    QVERIFY(f.lbl_warning->isVisible());
    // The captions stay navy patches on the red panel.
    const auto captions = f.result_frame->findChildren<QLabel *>(QString());
    int navy_captions = 0;
    for (const QLabel *label : captions)
        navy_captions += background(label) == navy;
    QCOMPARE(navy_captions, 3);

    // A stopped calculation keeps the danger state as it is.
    type_into(f.entry_risk, QStringLiteral("abc"));
    QVERIFY(f.lbl_warning->isVisible());

    type_into(f.entry_risk, QStringLiteral("1.66"));
    QCOMPARE(f.lbl_fails->text(), QStringLiteral("3"));
    for (QWidget *widget : painted)
        QCOMPARE(background(widget), navy);
    QVERIFY(!f.lbl_warning->isVisible());

    // The banner shows in the pixels too, across the panel.
    type_into(f.entry_risk, QStringLiteral("1.67"));
    QVERIFY(f.lbl_warning->isVisible());
    const QImage image = f.result_frame->grab().toImage();
    QCOMPARE(image.pixelColor(3, 3), danger);
    QCOMPARE(f.lbl_warning->width(), f.result_frame->width() - 40);
}

void tst_Window::typing_one_then_two()
{
    AppFixture f;
    f.show();
    f.entry_risk->setFocus();
    f.entry_risk->clear();
    QTest::keyClick(f.entry_risk, Qt::Key_1);
    QCOMPARE(f.lbl_fails->text(), QStringLiteral("5"));
    QVERIFY(!f.result_frame->is_danger());
    QTest::keyClick(f.entry_risk, Qt::Key_2);
    QCOMPARE(f.entry_risk->text(), QStringLiteral("12"));
    QCOMPARE(f.lbl_fails->text(), QStringLiteral("0"));
    QVERIFY(f.result_frame->is_danger());
}

void tst_Window::focus_recolours_border()
{
    AppFixture f;
    f.show();
    const auto border = [&](QLineEdit *entry) {
        return background(entry->parentWidget()->parentWidget());
    };
    QCOMPARE(border(f.entry_balance), QColor(COLOR_BORDER_DEFAULT));

    f.entry_balance->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.entry_balance->hasFocus());
    QCOMPARE(border(f.entry_balance), QColor(COLOR_GOLD));

    f.entry_sl->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.entry_sl->hasFocus());
    QCOMPARE(border(f.entry_balance), QColor(COLOR_BORDER_DEFAULT));
    QCOMPARE(border(f.entry_sl), QColor(COLOR_GOLD));

    // In the dark theme the border a field leaves behind is the dark one,
    // and the focused one is gold again.
    f.toggle_theme();
    f.entry_balance->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.entry_balance->hasFocus());
    QCOMPARE(border(f.entry_balance), QColor(COLOR_GOLD));
    f.entry_risk->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.entry_risk->hasFocus());
    QCOMPARE(border(f.entry_balance), QColor(DARK_BORDER));
}

void tst_Window::tab_moves_down_the_inputs()
{
    AppFixture f;
    f.show();
    f.entry_balance->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.entry_balance->hasFocus());
    for (QLineEdit *next : {f.entry_risk, f.entry_sl, f.entry_asset}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void tst_Window::hostile_input_leaves_panel()
{
    AppFixture f;
    const QString huge(1 << 20, QLatin1Char('9'));
    const QString pasted =
        QStringLiteral("1") + QString(1 << 20, QLatin1Char('0')) + QStringLiteral("x");
    for (const QString &text : {pasted, QString(QChar(0)), QStringLiteral("\u202E5"),
                                QStringLiteral("١٢٣"), QStringLiteral("5%"), QString()}) {
        type_into(f.entry_balance, text);
        QCOMPARE(f.lbl_lots->text(), QStringLiteral("5.00"));
        QCOMPARE(f.lbl_fails->text(), QStringLiteral("10"));
    }
    // A long but valid number is read in full: 1e1048576 is infinite, and an
    // infinite balance gives no finite trades-left count.
    type_into(f.entry_balance, huge);
    QCOMPARE(f.lbl_lots->text(), QStringLiteral("5.00"));
    // A long valid stop-loss is read too.
    type_into(f.entry_balance, QStringLiteral("100000"));
    type_into(f.entry_sl, QStringLiteral("1") + QString(300, QLatin1Char('0')));
    QCOMPARE(f.lbl_lots->text(), QStringLiteral("0.00"));
    QCOMPARE(f.lbl_fails->text(), QStringLiteral("10"));
}

// The lot size goes into the order ticket by copy, never retyped: by
// Ctrl+Shift+C from an input, by a click on the figure, and from the
// panel's menu; always the figures as shown, a danger state included.
// Figures kept while an input cannot be read are never copied.
void tst_Window::copy_data()
{
    QTest::addColumn<QStringList>("typed"); // into the risk field, in turn
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("confirmation");

    const QString all_safe =
        QStringLiteral("LOT SIZE: 5.00\nRISK AMOUNT: $500.00\nTRADES LEFT: 10");
    const QString all_danger =
        QStringLiteral("LOT SIZE: 20.00\nRISK AMOUNT: $2,000.00\nTRADES LEFT: 2");
    const struct
    {
        const char *name;
        QStringList typed;
        QString lots;
        QString all;
    } states[] = {
        {"safe", {QStringLiteral("0.5")}, QStringLiteral("5.00"), all_safe},
        {"danger", {QStringLiteral("2")}, QStringLiteral("20.00"), all_danger},
        {"unreadable",
         {QStringLiteral("2"), QStringLiteral("abc")},
         QStringLiteral("20.00"),
         all_danger},
    };
    for (const auto &state : states) {
        const bool refused = state.typed.last() == QStringLiteral("abc");
        const QString copied = refused ? QStringLiteral("Not copied: an input is not a number")
                                       : QStringLiteral("Copied ") + state.lots;
        const QString lots = refused ? QStringLiteral("before") : state.lots;
        const QString all = refused ? QStringLiteral("before") : state.all;
        QTest::addRow("%s, Ctrl+Shift+C", state.name)
            << state.typed << QStringLiteral("shortcut") << lots << copied;
        QTest::addRow("%s, click", state.name)
            << state.typed << QStringLiteral("click") << lots << copied;
        QTest::addRow("%s, menu: lot size", state.name)
            << state.typed << QStringLiteral("Copy lot size") << lots << copied;
        QTest::addRow("%s, menu: all", state.name)
            << state.typed << QStringLiteral("Copy all") << all
            << (refused ? copied : QStringLiteral("Copied all results"));
    }
}

void tst_Window::copy()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, how);
    QFETCH(QString, clipboard);
    QFETCH(QString, confirmation);
    AppFixture f;
    f.show();
    for (const QString &text : typed)
        type_into(f.entry_risk, text);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    f.entry_risk->setFocus();
    const QString risk_text = f.entry_risk->text();
    QWindow *window = f.window->windowHandle();

    if (how == QStringLiteral("shortcut")) {
        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    } else if (how == QStringLiteral("click")) {
        QTest::mouseClick(f.lbl_lots, Qt::LeftButton);
    } else {
        // The menu of a right-click on the panel, its item chosen.
        QString offered;
        QTimer::singleShot(0, this, [&offered, how] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction *action : menu->actions()) {
                offered += action->text() + u';';
                if (action->text() == how)
                    menu->setActiveAction(action);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // The press opens it; the release goes to the menu.
        const QPoint at = f.lbl_risk_amt->mapTo(f.window.get(), QPoint(2, 2));
        QTest::mousePress(window, Qt::RightButton, {}, at);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(offered, QStringLiteral("Copy lot size;Copy all;"));
    }

    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    auto *copied = f.find<QLabel>(QStringLiteral("lbl_copied"));
    QVERIFY(copied->isVisible());
    QCOMPARE(copied->text(), confirmation);
    // Inside the panel, under the lot size.
    QVERIFY(f.result_frame->rect().contains(copied->geometry()));
    QVERIFY(copied->geometry().intersects(f.lbl_lots->geometry()));
    // Ctrl+C's meaning in the input and the input itself are untouched.
    QCOMPARE(f.entry_risk->text(), risk_text);
}

// The lot size spans its row: a click and the hand are the figure's, not
// the empty row's beside it, whatever its width.
void tst_Window::only_the_lot_size_copies()
{
    AppFixture f;
    f.show();
    auto *lots = static_cast<FigureLabel *>(f.lbl_lots);
    const auto point_at = [lots](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, lots->mapToGlobal(at), Qt::NoButton, {}, {});
        QApplication::sendEvent(lots, &move);
    };
    for (const QString &risk : {QStringLiteral("0.5"), QStringLiteral("10")}) {
        type_into(f.entry_risk, risk);
        const QRect figure = lots->box();
        QVERIFY(figure.width() < lots->width());
        const QPoint beside(figure.left() - 3, figure.center().y());
        QVERIFY(lots->rect().contains(beside));

        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        point_at(figure.center());
        point_at(beside);
        QCOMPARE(lots->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseClick(lots, Qt::LeftButton, {}, beside);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

        point_at(figure.center());
        QCOMPARE(lots->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(lots, Qt::LeftButton, {}, figure.center());
        QCOMPARE(QGuiApplication::clipboard()->text(), lots->text());
    }
}

// The confirmation goes by itself, and the layout never moves for it.
void tst_Window::copy_confirmation_goes()
{
    AppFixture f;
    f.show();
    const QRect window_geometry = f.window->geometry();
    const QRect lots_geometry = f.lbl_lots->geometry();
    const QRect risk_geometry = f.lbl_risk_amt->geometry();
    auto *copied = f.find<QLabel>(QStringLiteral("lbl_copied"));
    QTest::mouseClick(f.lbl_lots, Qt::LeftButton);
    QVERIFY(copied->isVisible());
    // Focus moving and the window losing activation leave it there.
    f.entry_sl->setFocus();
    QApplication::setActiveWindow(nullptr);
    QTest::qWait(100);
    QVERIFY(copied->isVisible());
    QCOMPARE(f.window->geometry(), window_geometry);
    QCOMPARE(f.lbl_lots->geometry(), lots_geometry);
    QCOMPARE(f.lbl_risk_amt->geometry(), risk_geometry);
    QTRY_VERIFY_WITH_TIMEOUT(!copied->isVisible(), 4000);
    // A click that ends off the figure copies nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mousePress(f.lbl_lots, Qt::LeftButton);
    QTest::mouseRelease(f.lbl_lots, Qt::LeftButton, {}, QPoint(-5, -5));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

// Ctrl+T turns keeping on top over, press by press, from wherever the focus
// is; the window stays where and as large as it was, with its focus and
// theme. (Windows and X11 have their own checks of the platforms' calls.)
void tst_Window::keep_on_top_data()
{
    QTest::addColumn<int>("presses");
    QTest::addColumn<bool>("on");
    QTest::newRow("once") << 1 << true;
    QTest::newRow("twice") << 2 << false;
    QTest::newRow("seven times quickly") << 7 << true;
}

void tst_Window::keep_on_top()
{
    QFETCH(int, presses);
    QFETCH(bool, on);
    AppFixture f;
    f.show();
    f.toggle_theme();
    f.entry_sl->setFocus();
    const QRect geometry = f.window->geometry();

    for (int i = 0; i < presses; ++i)
        QTest::keyClick(f.window->windowHandle(), Qt::Key_T, Qt::ControlModifier);

    QCOMPARE(f.window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), on);
    QVERIFY(f.window->isVisible());
    QTRY_COMPARE(f.window->geometry(), geometry);
    QTRY_COMPARE(QApplication::focusWidget(), f.entry_sl);
    QCOMPARE(f.btn_theme->text(), QStringLiteral("☀️"));
    QCOMPARE(f.entry_sl->text(), QStringLiteral("10"));
}

void tst_Window::fonts_data()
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

void tst_Window::fonts()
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
        QCOMPARE(font.families().value(1), QStringLiteral("Segoe UI Emoji"));
#else
        QCOMPARE(font.families().constLast(), QStringLiteral("Noto Color Emoji"));
#endif
    }
}

// The window opens no face for what it does not show: the desktop's default
// face is not opened (a line edit lays out its empty text in it as it is
// made, and a scroll area measures its hint in lines of it). A serif stands
// for a desktop's font here, so its file is known to be nobody else's: the
// face's file is open once the window has painted only if the window opened
// it.
void tst_Window::opens_no_face_it_does_not_show()
{
#ifndef Q_OS_LINUX
    QSKIP("reads the font files the process has mapped from /proc");
#else
    const QFont desktop(QStringLiteral("DejaVu Serif"), 9);
    if (!QFontDatabase::hasFamily(desktop.family()))
        QSKIP("DejaVu Serif is not installed");
    const auto mapped_faces = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            qFatal("cannot read /proc/self/maps");
        QSet<QString> faces;
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
            if (line.contains('/') && path.endsWith(QStringLiteral(".ttf"), Qt::CaseInsensitive))
                faces.insert(path);
        }
        return faces;
    };
    const QFont before = QGuiApplication::font();
    QGuiApplication::setFont(desktop);
    QSet<QString> shown;
    {
        AppFixture f;
        f.show();
        f.window->grab();
        QCOMPARE(QGuiApplication::font(), desktop);
        shown = mapped_faces();
    }
    QVERIFY(!shown.isEmpty());
    QVERIFY(QFontMetrics(desktop).height() > 0);
    const QSet<QString> opened_now = mapped_faces() - shown;
    QGuiApplication::setFont(before);
    QVERIFY2(!opened_now.isEmpty(), "the window opened the desktop's default face");
#endif
}

// Made with a face of its own set as the application's for a moment, the
// window leaves the application's font as it was, and a change of the
// desktop's font still reaches menus and tool tips, as Qt would pass it on.
void tst_Window::menus_keep_the_desktop_font()
{
    const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QCOMPARE(QGuiApplication::font(), desktop);
    AppFixture f;
    QCOMPARE(QGuiApplication::font(), desktop);

    // The font of before the desktop's changed; Qt sends each window a
    // theme change then.
    QGuiApplication::setFont(QFont(QStringLiteral("Courier"), 30));
    QEvent change(QEvent::ThemeChange);
    QCoreApplication::sendEvent(f.window.get(), &change);
    QCOMPARE(QGuiApplication::font(), desktop);
}

// Start-up work queued for after the first frame runs once the window has
// painted, once only, and never for a window gone before it was shown.
void tst_Window::work_after_first_frame()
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

void tst_Window::drop_down_and_price_row()
{
    AppFixture f;
    QCOMPARE(f.asset_combo->count(), qsizetype(ASSET_DISPLAY_LIST.size()));
    // Each item carries its entry's index in the catalogue.
    for (int i = 0; i < f.asset_combo->count(); ++i) {
        QCOMPARE(f.asset_combo->itemText(i), ASSET_DISPLAY_LIST[size_t(i)].name);
        QCOMPARE(f.asset_combo->itemData(i), QVariant(i));
    }
    QCOMPARE(f.asset_combo->itemText(0), QStringLiteral("--- FOREX ---"));
    QCOMPARE(f.asset_combo->itemText(f.asset_combo->count() - 1), QStringLiteral("XRPUSD"));
    QVERIFY(!f.asset_combo->isEditable());
    QCOMPARE(f.asset_combo->currentText(), QString());
    QCOMPARE(f.lbl_price->text(), QStringLiteral("Live Price: --"));
    QCOMPARE(f.asset_combo->accessibleName(), QStringLiteral("Select Asset"));
    QCOMPARE(f.btn_refresh->text(), QStringLiteral("↻"));
    QCOMPARE(f.btn_refresh->accessibleName(), QStringLiteral("Refresh price"));
    QCOMPARE(f.lbl_price->accessibleDescription(), QStringLiteral("Live price"));
    const auto captions = f.asset_frame->findChildren<QLabel *>();
    QCOMPARE(captions.size(), 1);
    QCOMPARE(captions.first()->buddy(), f.asset_combo);
    // The start-up tick asks for nothing while nothing is chosen.
    QVERIFY(f.quotes->requests.isEmpty());
}

void tst_Window::choosing_fills_asset_value_data()
{
    QTest::addColumn<QString>("asset");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("lots");

    QTest::newRow("forex pair") << "USDJPY"
                                << "7"
                                << "USDJPY=X"
                                << "7.14";
    QTest::newRow("index future") << "SPX500 (S&P)"
                                  << "50"
                                  << "ES=F"
                                  << "1.00";
    QTest::newRow("gold") << "XAUUSD (Gold)"
                          << "10"
                          << "GC=F"
                          << "5.00";
    QTest::newRow("crypto") << "BTCUSD"
                            << "1"
                            << "BTC-USD"
                            << "50.00";
}

void tst_Window::choosing_fills_asset_value()
{
    QFETCH(QString, asset);
    QFETCH(QString, value);
    QFETCH(QString, symbol);
    QFETCH(QString, lots);
    AppFixture f;
    f.choose(asset);
    QCOMPARE(f.entry_asset->text(), value);
    QCOMPARE(f.lbl_lots->text(), lots);
    QCOMPARE(f.lbl_risk_amt->text(), QStringLiteral("$500.00"));
    QCOMPARE(f.lbl_fails->text(), QStringLiteral("10"));
    QCOMPARE(f.quotes->requests.size(), 1);
    QCOMPARE(f.quotes->requests.first().symbol, symbol);
}

void tst_Window::choosing_again_replaces_typed_value()
{
    AppFixture f;
    f.choose(QStringLiteral("USDJPY"));
    f.entry_asset->setText(QStringLiteral("12"));
    QTest::keyRelease(f.entry_asset, Qt::Key_2);
    QCOMPARE(f.lbl_lots->text(), QStringLiteral("4.17"));
    f.quotes->answer(0, true, 155.2);
    f.choose(QStringLiteral("USDJPY"));
    QCOMPARE(f.entry_asset->text(), QStringLiteral("7"));
    QCOMPARE(f.lbl_lots->text(), QStringLiteral("7.14"));
    QCOMPARE(f.quotes->requests.size(), 2);
}

void tst_Window::heading_asks_for_an_asset()
{
    AppFixture f;
    f.entry_asset->setText(QStringLiteral("12"));
    f.choose(QStringLiteral("--- CRYPTO ---"));
    QCOMPARE(f.lbl_price->text(), QStringLiteral("Select an Asset"));
    QCOMPARE(price_colour(f), QColor(COLOR_GOLD));
    QCOMPARE(f.entry_asset->text(), QStringLiteral("12"));
    // The figures are those for the asset value the field holds.
    QCOMPARE(f.lbl_lots->text(), QStringLiteral("4.17"));
    QVERIFY(f.quotes->requests.isEmpty());
}

void tst_Window::item_without_entry_chooses_nothing_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::newRow("no item data") << QVariant();
    QTest::newRow("index past the table") << QVariant(int(ASSET_DISPLAY_LIST.size()));
    QTest::newRow("negative index") << QVariant(-1);
    QTest::newRow("a text, not an index") << QVariant(QStringLiteral("1"));
}

// An item the catalogue has no entry for (a later edit of the table gone
// wrong): the window chooses nothing, shows its own texts, never another
// asset's price, and asks for no price.
void tst_Window::item_without_entry_chooses_nothing()
{
    QFETCH(QVariant, data);
    AppFixture f;
    f.choose(QStringLiteral("USDJPY"));
    f.quotes->answer(0, true, 155.2);
    QCOMPARE(f.lbl_price->text(), QStringLiteral("Live: 155.20"));
    QTest::mouseClick(f.btn_refresh, Qt::LeftButton); // request 1, under way
    f.asset_combo->addItem(QStringLiteral("EURUSD"), data);
    const int index = f.asset_combo->count() - 1;
    f.asset_combo->setCurrentIndex(index);
    emit f.asset_combo->activated(index);

    QCOMPARE(f.lbl_price->text(), QStringLiteral("Live Price: --"));
    QCOMPARE(f.lbl_price->toolTip(), QString());
    QCOMPARE(f.entry_asset->text(), QStringLiteral("7"));
    QCOMPARE(f.lbl_lots->text(), QStringLiteral("7.14"));
    f.quotes->answer(1, true, 155.3);
    QCOMPARE(f.lbl_price->text(), QStringLiteral("Live Price: --"));
    QTest::mouseClick(f.btn_refresh, Qt::LeftButton);
    QMetaObject::invokeMethod(f.price_timer(), "timeout");
    QCOMPARE(f.quotes->requests.size(), 2);
}

void tst_Window::price_row_shows_answers_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("shown");

    QTest::newRow("price") << true << 97208.17 << "Live: 97,208.17";
    QTest::newRow("failure") << false << 0.0 << "Price Error";
}

void tst_Window::price_row_shows_answers()
{
    QFETCH(bool, ok);
    QFETCH(double, price);
    QFETCH(QString, shown);
    AppFixture f;
    f.choose(QStringLiteral("BTCUSD"));
    QCOMPARE(f.lbl_price->text(), QStringLiteral("Live Price: --"));
    f.quotes->answer(0, ok, price);
    QCOMPARE(f.lbl_price->text(), shown);
    QCOMPARE(f.lbl_price->accessibleName(), shown);
    QCOMPARE(price_colour(f), QColor(COLOR_GOLD));
}

void tst_Window::refresh_button()
{
    AppFixture f;
    QTest::mouseClick(f.btn_refresh, Qt::LeftButton);
    QVERIFY(f.quotes->requests.isEmpty());
    QCOMPARE(f.lbl_price->text(), QStringLiteral("Live Price: --"));

    f.choose(QStringLiteral("--- CRYPTO ---"));
    QTest::mouseClick(f.btn_refresh, Qt::LeftButton);
    QVERIFY(f.quotes->requests.isEmpty());

    f.choose(QStringLiteral("ETHUSD"));
    f.quotes->answer(0, true, 3300);
    QTest::mouseClick(f.btn_refresh, Qt::LeftButton);
    QCOMPARE(f.quotes->requests.size(), 2);
    QCOMPARE(f.quotes->requests.last().symbol, QStringLiteral("ETH-USD"));
}

void tst_Window::unavailable_live_data()
{
    AppFixture f(false);
    const QColor red(0xFF, 0x55, 0x55);
    f.feed->set_interval(std::chrono::milliseconds(5));
    f.price_timer()->start();
    QSignalSpy ticks(f.price_timer(), &QTimer::timeout);
    QTRY_VERIFY(ticks.size() >= 3);
    QCOMPARE(f.lbl_price->text(), QStringLiteral("Live Price: --"));

    f.choose(QStringLiteral("SOLUSD"));
    QCOMPARE(f.entry_asset->text(), QStringLiteral("1"));
    QCOMPARE(f.lbl_price->text(), QStringLiteral("Restart app to fix!"));
    QCOMPARE(price_colour(f), red);

    // The red stays for the rest of the run.
    f.choose(QStringLiteral("--- CRYPTO ---"));
    QCOMPARE(f.lbl_price->text(), QStringLiteral("Select an Asset"));
    QCOMPARE(price_colour(f), red);
    ticks.clear();
    QTRY_VERIFY(ticks.size() >= 3);
    QCOMPARE(f.lbl_price->text(), QStringLiteral("Select an Asset"));
    QTest::mouseClick(f.btn_refresh, Qt::LeftButton);
    QCOMPARE(f.lbl_price->text(), QStringLiteral("Restart app to fix!"));
    QVERIFY(f.quotes->requests.isEmpty());
}

// Building and showing the window asks nothing of live data: its check loads
// the TLS library, which must not hold up the first frame.
void tst_Window::building_leaves_live_data_unsettled()
{
    int ran = 0;
    PriceFeed feed([&ran] {
        ++ran;
        return PriceFeed::LiveData{};
    });
    KestrandApp window(feed);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(ran, 0);
    window.findChild<QPushButton *>(QStringLiteral("btn_refresh"))->click();
    QCOMPARE(ran, 1);
}

namespace {

// Which widgets are moved or painted, and how often.
class Moves : public QObject
{
public:
    using QObject::QObject;
    QHash<QObject *, int> moved;
    QHash<QObject *, int> painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Move)
            ++moved[watched];
        else if (event->type() == QEvent::Paint)
            ++painted[watched];
        return false;
    }
};

} // namespace

void tst_Window::columns_share_what_is_left_over_data()
{
    QTest::addColumn<QString>("risk");
    QTest::addColumn<bool>("narrowest");
    QTest::newRow("$500.00") << QStringLiteral("0.5") << false;
    QTest::newRow("$50.00, narrower than its caption") << QStringLiteral("0.05") << false;
    QTest::newRow("$5,000.00") << QStringLiteral("5") << false;
    QTest::newRow("$20,000.00, in danger") << QStringLiteral("20") << false;
    QTest::newRow("$20,000.00, the narrowest window") << QStringLiteral("20") << true;
}

// The panel's two columns are each as wide as their widest item, and share
// what width is left over equally: a wider risk amount pushes the second
// column along instead of both staying halves. What the window shows after
// the change is what it paints afresh.
void tst_Window::columns_share_what_is_left_over()
{
    QFETCH(QString, risk);
    QFETCH(bool, narrowest);
    AppFixture f;
    // Opened at its narrowest where the platform keeps that size, rather
    // than narrowed once shown: a Windows build keeps the pixels of static
    // contents across a resize, which the offscreen platform's backing store
    // does not (the windows platform's does). Elsewhere the window opens at
    // its own width and is narrowed.
    const auto narrow = [&f] { f.window->resize(f.window->minimumWidth(), f.window->height()); };
    if (narrowest)
        narrow();
    f.show();
    if (narrowest && f.window->width() != f.window->minimumWidth())
        narrow();
    QTest::qWait(50);
    if (narrowest)
        QCOMPARE(f.window->width(), f.window->minimumWidth());
    type_into(f.entry_risk, risk);
    QTest::qWait(50);

    QLabel *captions[2] = {};
    for (QLabel *label : f.result_frame->findChildren<QLabel *>(QString())) {
        if (label->text() == QLatin1String("RISK AMOUNT"))
            captions[0] = label;
        else if (label->text() == QLatin1String("TRADES LEFT"))
            captions[1] = label;
    }
    QVERIFY(captions[0] && captions[1]);
    const QWidget *figures[2] = {f.lbl_risk_amt, f.lbl_fails};
    const QRect inner = f.result_frame->layout()->contentsRect();
    int asked[2] = {};
    for (int column = 0; column < 2; ++column)
        asked[column] =
            std::max(captions[column]->sizeHint().width(), figures[column]->sizeHint().width());
    const int left_over = inner.width() - asked[0] - asked[1];
    QVERIFY(left_over >= 0);
    const int widths[2] = {asked[0] + left_over / 2, inner.width() - asked[0] - left_over / 2};
    const int lefts[2] = {inner.x(), inner.x() + widths[0]};
    for (int column = 0; column < 2; ++column) {
        const QRect caption = captions[column]->geometry();
        QCOMPARE(caption.x(), lefts[column] + (widths[column] - caption.width()) / 2);
        // A figure spans its cell and shows its text centred in it.
        QCOMPARE(figures[column]->x(), lefts[column]);
        QCOMPARE(figures[column]->width(), widths[column]);
    }
    if (asked[0] != asked[1])
        QVERIFY(widths[0] != widths[1]);

    QWidget *window = f.window.get();
    const QImage shown = window->screen()
                             ->grabWindow(window->winId())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage fresh = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), fresh.size());
    QVERIFY(shown == fresh);
}

void tst_Window::banner_moves_only_what_is_below_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("banner shows") << QStringLiteral("1") << QStringLiteral("2");
    QTest::newRow("banner hides") << QStringLiteral("2") << QStringLiteral("0.5");
}

// The panel grows or shrinks with the banner and the button below it
// follows, in one relayout and one repaint: the inputs above stay where they
// are and are not painted again, and the panel is painted once, at its new
// height.
void tst_Window::banner_moves_only_what_is_below()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    AppFixture f;
    f.show();
    type_into(f.entry_risk, from);
    QTest::qWait(50);
    const bool danger = !f.result_frame->is_danger();
    const QRect button = f.btn_calc->geometry();
    Moves moves;
    qApp->installEventFilter(&moves);
    type_into(f.entry_risk, to);
    QTRY_VERIFY(moves.painted.value(f.result_frame) > 0);
    QTest::qWait(50);
    qApp->removeEventFilter(&moves);

    QCOMPARE(f.result_frame->is_danger(), danger);
    QCOMPARE(moves.painted.value(f.result_frame), 1);
    QCOMPARE(f.btn_calc->geometry().top() - button.top(),
             danger ? f.lbl_warning->height() : -f.lbl_warning->height());
    for (const char *name :
         {"entry_risk_container", "entry_sl_container", "entry_asset_container"}) {
        QWidget *input = f.find<QWidget>(QString::fromLatin1(name));
        QVERIFY2(!moves.moved.contains(input), qPrintable(input->objectName()));
        QVERIFY2(!moves.painted.contains(input), qPrintable(input->objectName()));
    }
}

namespace {

// What the window shows, as its pixels on the screen: the parts painted from
// remembered looks and the pixels moved with the banner included.
QImage on_screen(const AppFixture &f)
{
    QTest::qWait(30);
    return f.window->screen()->grabWindow(f.window->winId()).toImage();
}

} // namespace

void tst_Window::banner_leaves_the_look_as_built_data()
{
    QTest::addColumn<QStringList>("risks");
    // The theme button is pressed after this many risks; -1: never.
    QTest::addColumn<int>("toggle_after");
    const QString shows = QStringLiteral("2");
    const QString hides = QStringLiteral("0.5");
    QTest::newRow("shown, hidden, shown again") << QStringList{shows, hides, shows} << -1;
    QTest::newRow("shown and hidden again") << QStringList{shows, hides} << -1;
    QTest::newRow("shown and hidden three times")
        << QStringList{shows, hides, shows, hides, shows, hides} << -1;
    QTest::newRow("dark while shown") << QStringList{shows} << 1;
    QTest::newRow("dark while shown, then hidden and shown")
        << QStringList{shows, hides, shows} << 1;
    QTest::newRow("dark, then shown, hidden, shown") << QStringList{shows, hides, shows} << 0;
    QTest::newRow("dark while hidden after a show") << QStringList{shows, hides} << 2;
}

// However often the banner came and went, and whatever the theme did
// meanwhile, the window looks as one whose first frame shows the last risk:
// nothing in it painted from a remembered look or moved as pixels.
void tst_Window::banner_leaves_the_look_as_built()
{
    QFETCH(QStringList, risks);
    QFETCH(int, toggle_after);
    QImage flipped;
    {
        AppFixture f;
        f.show();
        for (int i = 0; i <= risks.size(); ++i) {
            if (i == toggle_after)
                f.toggle_theme();
            if (i < risks.size()) {
                type_into(f.entry_risk, risks.at(i));
                QTest::qWait(30);
            }
        }
        flipped = on_screen(f);
    }
    AppFixture built;
    if (toggle_after >= 0)
        built.toggle_theme();
    type_into(built.entry_risk, risks.last());
    built.show();
    const QImage expected = built.window->screen()->grabWindow(built.window->winId()).toImage();
    QCOMPARE(flipped.size(), expected.size());
    QVERIFY(flipped == expected);
}

QTEST_MAIN(tst_Window)
#include "tst_window.moc"
