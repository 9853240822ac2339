// The window on screens of every size and scaling: it opens wholly inside the
// usable area, as large as fits, keeps the results reachable by scrolling,
// cuts no text, and stays on screen when it moves to another screen or its
// screen goes away.

#include "app_fixture.h"
#include "fixed_area_fold.h"
#include "palette.h"
#include "results_panel.h"
#include "scale_factor.h"
#include "screen_fit.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <QtTest>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>

using namespace kestrand;
using namespace kestrand::test;

namespace {

const QSize WANTED(420, 800);

// Screens of the offscreen platform, by name: geometry in device pixels and
// the scaling as a logical DPI (96 is 100 %).
QJsonObject screen_spec(const QString &name, const QRect &geometry, int dpi)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("x"), geometry.x()},
            {QStringLiteral("y"), geometry.y()},
            {QStringLiteral("width"), geometry.width()},
            {QStringLiteral("height"), geometry.height()},
            {QStringLiteral("logicalDpi"), dpi},
            {QStringLiteral("logicalBaseDpi"), 96}};
}

// The offscreen platform's own configuration, screens in device pixels.
QJsonObject configuration()
{
    using Configuration = QJsonObject (*)(QPlatformNativeInterface *);
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    void *resource = native ? native->nativeResourceForIntegration("configuration") : nullptr;
    return resource ? reinterpret_cast<Configuration>(resource)(native) : QJsonObject();
}

bool set_screens(const QJsonArray &screens)
{
    using SetConfiguration = void (*)(const QJsonObject &, QPlatformNativeInterface *);
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    void *resource = native ? native->nativeResourceForIntegration("setConfiguration") : nullptr;
    const auto set = reinterpret_cast<SetConfiguration>(resource);
    if (!set)
        return false;
    set(QJsonObject{{QStringLiteral("screens"), screens}}, native);
    return true;
}

QScreen *screen_named(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// A window as the program builds it, on the screen the system gives it: the
// primary one, which each test sets beforehand.
struct Window
{
    template<typename T> T *find(const char *name) const
    {
        return app.find<T>(QString::fromLatin1(name));
    }

    void show() const
    {
        root->show();
        QVERIFY(QTest::qWaitForWindowExposed(root));
    }

    AppFixture app;
    KestrandApp *root = app.window.get();
};

// Texts a label or button cannot show whole at its present size.
QStringList cut_texts(const QWidget *root)
{
    QStringList cut;
    const auto check = [&cut](const QWidget *widget, const QString &text) {
        if (widget->isVisible() && !text.isEmpty() &&
            (widget->width() < widget->sizeHint().width() ||
             widget->height() < widget->sizeHint().height()))
            cut << widget->objectName() + QStringLiteral(": ") + text;
    };
    for (const QLabel *label : root->findChildren<QLabel *>())
        check(label, label->text());
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>())
        check(button, button->text());
    for (const QLineEdit *entry : root->findChildren<QLineEdit *>())
        if (entry->fontMetrics().horizontalAdvance(entry->text()) > entry->contentsRect().width())
            cut << entry->objectName() + QStringLiteral(": ") + entry->text();
    return cut;
}

// Whether, scrolled to the end, the scrolling area shows every one of widgets
// whole.
bool shown_at_end(QScrollArea *area, const QList<QWidget *> &widgets)
{
    QCoreApplication::processEvents(); // a pending layout of the content
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    const QRect view = area->viewport()->rect();
    return std::all_of(widgets.begin(), widgets.end(), [&](const QWidget *widget) {
        return view.contains(QRect(widget->mapTo(area->viewport(), QPoint()), widget->size()));
    });
}

} // namespace

class tst_ScreenFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void fit_frame_data();
    void fit_frame();
    void usable_area_of_no_screen();
    void scale_factor_data();
    void scale_factor();
    void opens_on_screen_data();
    void opens_on_screen();
    void minimum_size();
    void fixed_area_scrolls_on_short_window();
    void fold_keeps_selection_data();
    void fold_keeps_selection();
    void fold_asks_growth_where_bound_is_open_data();
    void fold_asks_growth_where_bound_is_open();
    void fold_leaves_room_for_the_banner();
    void follows_to_another_screen();
    void screen_removed();
    void screen_smaller_than_minimum();
    void native_window_made_within_screen_data();
    void native_window_made_within_screen();
    void screen_changes_while_window_is_made_data();
    void screen_changes_while_window_is_made();

private:
    QJsonArray m_start_screens;
    QSize m_minimum; // the window's own, on a screen larger than it
};

void tst_ScreenFit::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("offscreen"),
             "runs on the offscreen platform, whose screens it sets");
    m_start_screens = configuration().value(QStringLiteral("screens")).toArray();
    QVERIFY(!m_start_screens.isEmpty());
    m_minimum = Window().root->minimumSize();
}

void tst_ScreenFit::cleanup()
{
    QVERIFY(set_screens(m_start_screens));
}

void tst_ScreenFit::fit_frame_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");

    const QMargins windows(8, 31, 8, 8);
    const QSize minimum(300, 450);
    QTest::newRow("fits: left alone") << QRect(100, 33, 436, 839) << windows << minimum
                                      << QRect(0, 0, 1920, 1040) << QRect(100, 33, 436, 839);
    QTest::newRow("fits in size, bottom past the area: moved up")
        << QRect(100, 33, 436, 839) << windows << minimum << QRect(0, 0, 1536, 864)
        << QRect(100, 25, 436, 839);
    QTest::newRow("1920x1080 at 150 % with a taskbar: as tall as the area")
        << QRect(100, 33, 436, 839) << windows << minimum << QRect(0, 0, 1280, 672)
        << QRect(100, 0, 436, 672);
    QTest::newRow("narrower than the window: as wide as the area")
        << QRect(100, 33, 436, 839) << windows << minimum << QRect(0, 0, 400, 1000)
        << QRect(0, 33, 400, 839);
    QTest::newRow("smaller than the minimum: the whole area")
        << QRect(100, 33, 436, 839) << windows << minimum << QRect(0, 0, 320, 240)
        << QRect(0, 0, 320, 240);
    QTest::newRow("second screen with a panel at its top")
        << QRect(1900, 0, 436, 839) << windows << minimum << QRect(1920, 28, 1280, 692)
        << QRect(1920, 28, 436, 692);
    QTest::newRow("left of and above the area: moved in")
        << QRect(-500, -300, 436, 839) << windows << minimum << QRect(0, 0, 1920, 1040)
        << QRect(0, 0, 436, 839);
    QTest::newRow("no borders") << QRect(0, 0, 420, 800) << QMargins() << minimum
                                << QRect(0, 0, 1280, 672) << QRect(0, 0, 420, 672);
    QTest::newRow("empty area: left alone")
        << QRect(100, 33, 436, 839) << windows << minimum << QRect() << QRect(100, 33, 436, 839);
}

void tst_ScreenFit::fit_frame()
{
    QFETCH(QRect, frame);
    QFETCH(QMargins, margins);
    QFETCH(QSize, minimum);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    QCOMPARE(kestrand::fit_frame(frame, margins, minimum, available), expected);
}

void tst_ScreenFit::usable_area_of_no_screen()
{
    QCOMPARE(usable_area(nullptr), QRect());
}

void tst_ScreenFit::scale_factor_data()
{
    QTest::addColumn<QByteArray>("factor");
    QTest::addColumn<bool>("usable");

    QTest::newRow("1.5") << QByteArray("1.5") << true;
    QTest::newRow("2") << QByteArray("2") << true;
    QTest::newRow("0.5") << QByteArray("0.5") << true;
    QTest::newRow("8") << QByteArray("8") << true;
    QTest::newRow("not a number: Qt ignores it") << QByteArray("big") << true;
    QTest::newRow("empty: Qt ignores it") << QByteArray() << true;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("-2") << QByteArray("-2") << false;
    QTest::newRow("1e9") << QByteArray("1e9") << false;
    QTest::newRow("inf") << QByteArray("inf") << false;
    QTest::newRow("nan") << QByteArray("nan") << false;
}

void tst_ScreenFit::scale_factor()
{
    QFETCH(QByteArray, factor);
    QFETCH(bool, usable);
    QCOMPARE(is_usable_scale_factor(factor), usable);
}

void tst_ScreenFit::opens_on_screen_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<int>("dpi");

    // The laptop screens traders have, at 100 % and 150 %: those 800 pixels
    // tall or less are shorter than the window and its frame.
    // 1024 pixels at 150 % are 682.67 logical ones, which Qt rounds up.
    for (const QSize pixels :
         {QSize(1024, 768), QSize(1280, 720), QSize(1280, 800), QSize(1280, 1024), QSize(1366, 768),
          QSize(1440, 900), QSize(1920, 1080)}) {
        for (const int dpi : {96, 144}) {
            const QByteArray row = QByteArray::number(pixels.width()) + 'x' +
                                   QByteArray::number(pixels.height()) + " at " +
                                   QByteArray::number(dpi * 100 / 96) + " %";
            QTest::newRow(row.constData()) << pixels << dpi;
        }
    }
    QTest::newRow("1920x1080 at 125 %") << QSize(1920, 1080) << 120;
    QTest::newRow("1920x1080 at 175 %") << QSize(1920, 1080) << 168;
    QTest::newRow("1920x1080 at 200 %") << QSize(1920, 1080) << 192;
    QTest::newRow("1280x800 at 125 %") << QSize(1280, 800) << 120;
    QTest::newRow("1366x768 at 125 %") << QSize(1366, 768) << 120;
    QTest::newRow("2560x1440 at 175 %") << QSize(2560, 1440) << 168;
    QTest::newRow("2560x1440 at 200 %") << QSize(2560, 1440) << 192;
    QTest::newRow("3840x2160 at 200 %") << QSize(3840, 2160) << 192;
    QTest::newRow("400x900 portrait at 100 %") << QSize(400, 900) << 96;
}

void tst_ScreenFit::opens_on_screen()
{
    QFETCH(QSize, pixels);
    QFETCH(int, dpi);
    QVERIFY(set_screens({screen_spec(QStringLiteral("laptop"), QRect(QPoint(), pixels), dpi)}));
    QScreen *screen = screen_named(QStringLiteral("laptop"));
    QVERIFY(screen);
    QCOMPARE(QGuiApplication::primaryScreen(), screen);
    const QRect area = screen->availableGeometry();

    Window w;
    w.show();
    QCOMPARE(w.root->screen(), screen);
    const QMargins margins = w.root->windowHandle()->frameMargins();
    const QSize room = area.size().shrunkBy(margins);
    // As it always was where that fits; otherwise as large as the area allows,
    // less a logical pixel or two where Qt's rounding to device pixels takes
    // them.
    const QSize fits = WANTED.boundedTo(room);
    QTRY_VERIFY2(w.root->width() <= fits.width() && w.root->width() >= fits.width() - 2 &&
                     w.root->height() <= fits.height() && w.root->height() >= fits.height() - 2,
                 qPrintable(QStringLiteral("%1x%2, not %3x%4")
                                .arg(w.root->width())
                                .arg(w.root->height())
                                .arg(fits.width())
                                .arg(fits.height())));
    QVERIFY2(area.contains(w.root->frameGeometry()), "wholly inside the usable area");
    // And so on the screen itself: Qt rounds logical pixels to device ones.
    const QRect native_frame = w.root->windowHandle()->handle()->geometry().marginsAdded(
        w.root->windowHandle()->handle()->frameMargins());
    QVERIFY2(screen->handle()->availableGeometry().contains(native_frame),
             qPrintable(QStringLiteral("frame %1,%2 %3x%4 in device pixels")
                            .arg(native_frame.x())
                            .arg(native_frame.y())
                            .arg(native_frame.width())
                            .arg(native_frame.height())));
    if (room.width() < m_minimum.width() || room.height() < m_minimum.height())
        return; // a screen smaller than the window's minimum: fitting is all

    // The header stays whole at the top, and the fixed area whole under it,
    // or on a short window at the top of the scrolling content; scrolled to
    // the end, the results panel and the button show whole.
    const auto *header = w.find<QWidget>("header_frame");
    QCOMPARE(header->height(), header->sizeHint().height());
    QCOMPARE(header->width(), w.root->width());
    auto *scrolling = w.find<QScrollArea>("canvas");
    const auto *fixed = w.find<QWidget>("fixed_container");
    QCOMPARE(fixed->height(), fixed->sizeHint().height());
    const bool folded = fixed->parentWidget() == scrolling->widget();
    QCOMPARE(fixed->width(), folded ? scrolling->widget()->width() : w.root->width());
    QVERIFY(
        shown_at_end(scrolling, {w.find<QWidget>("result_frame"), w.find<QWidget>("btn_calc")}));

    // No text cut, in either theme, with and without the danger banner.
    QCOMPARE(cut_texts(w.root), QStringList());
    auto *risk = w.find<QLineEdit>("entry_risk");
    risk->setText(QStringLiteral("2"));
    QTest::keyRelease(risk, Qt::Key_End);
    QVERIFY(w.find<QLabel>("lbl_warning")->isVisibleTo(w.root));
    w.find<QAbstractButton>("btn_theme")->click();
    QCoreApplication::processEvents();
    QCOMPARE(cut_texts(w.root), QStringList());
    QVERIFY(
        shown_at_end(scrolling, {w.find<QWidget>("result_frame"), w.find<QWidget>("btn_calc")}));
}

void tst_ScreenFit::minimum_size()
{
    Window w;
    w.show();
    const QSize minimum = w.root->minimumSize();
    QVERIFY(minimum.width() <= WANTED.width());
    QVERIFY(minimum.height() < WANTED.height());

    w.root->resize(1, 1);
    QTRY_COMPARE(w.root->size(), minimum);
    for (const char *name : {"header_frame", "fixed_container"}) {
        const auto *part = w.find<QWidget>(name);
        QCOMPARE(part->height(), part->sizeHint().height());
    }
    // Room for at least a couple of inputs below the fixed area.
    auto *scrolling = w.find<QScrollArea>("canvas");
    const auto *risk_row = w.find<QWidget>("entry_risk_container");
    QVERIFY(scrolling->viewport()->height() >= 2 * risk_row->height());
    QCOMPARE(cut_texts(w.root), QStringList());
    QVERIFY(
        shown_at_end(scrolling, {w.find<QWidget>("result_frame"), w.find<QWidget>("btn_calc")}));

    // The minimum width has room for a five-figure risk amount: showing one
    // cuts no text, and the results panel asks no more than it did.
    const auto *panel = w.find<QWidget>("result_frame");
    const QSize panel_minimum = panel->minimumSizeHint();
    w.find<QLineEdit>("entry_balance")->setText(QStringLiteral("2000000"));
    w.find<QAbstractButton>("btn_calc")->click();
    QCOMPARE(w.find<QLabel>("lbl_risk_amt")->text(), QStringLiteral("$10,000.00"));
    QCoreApplication::processEvents();
    QCOMPARE(cut_texts(w.root), QStringList());
    QCOMPARE(panel->minimumSizeHint(), panel_minimum);
}

// On a window too short to show the results panel and the button under the
// fixed area, the fixed area scrolls with them, and it goes back under the
// header once the window is tall again; the trader typing into it keeps the
// focus, its gold border and the order of the inputs.
void tst_ScreenFit::fixed_area_scrolls_on_short_window()
{
    Window w;
    w.show();
    QTRY_COMPARE(w.root->size(), WANTED);
    auto *fixed = w.find<QWidget>("fixed_container");
    auto *scrolling = w.find<QScrollArea>("canvas");
    auto *balance = w.find<QLineEdit>("entry_balance");
    const auto *border = w.find<QWidget>("entry_balance_border");
    QCOMPARE(fixed->parentWidget(), w.root);
    w.root->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.root));
    balance->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(balance->hasFocus());

    w.root->resize(WANTED.width(), w.root->minimumHeight());
    QTRY_COMPARE(fixed->parentWidget(), scrolling->widget());
    QVERIFY(balance->hasFocus());
    QCOMPARE(border->palette().color(QPalette::Window), QColor(COLOR_GOLD));
    QVERIFY(
        shown_at_end(scrolling, {w.find<QWidget>("result_frame"), w.find<QWidget>("btn_calc")}));
    QTest::keyClick(balance, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.find<QWidget>("entry_risk"));

    balance->setFocus(Qt::TabFocusReason);
    w.root->resize(WANTED);
    QTRY_COMPARE(fixed->parentWidget(), w.root);
    QTRY_COMPARE(fixed->geometry(), QRect(0, w.find<QWidget>("header_frame")->height(),
                                          w.root->width(), fixed->sizeHint().height()));
    QVERIFY(fixed->isVisible());
    QVERIFY(balance->hasFocus());
    QVERIFY(
        shown_at_end(scrolling, {w.find<QWidget>("result_frame"), w.find<QWidget>("btn_calc")}));
}

// The trader selects in the balance, the window folds or unfolds the fixed
// area, the next key goes where the selection or the cursor was.
void tst_ScreenFit::fold_keeps_selection_data()
{
    QTest::addColumn<bool>("fold");
    QTest::addColumn<int>("start");  // of the selection, or the cursor
    QTest::addColumn<int>("length"); // negative: selected backwards
    QTest::addColumn<QString>("typed");

    QTest::newRow("all selected, folding") << true << 0 << 6 << "5";
    QTest::newRow("all selected, unfolding") << false << 0 << 6 << "5";
    QTest::newRow("cursor inside, folding") << true << 3 << 0 << "1005000";
    QTest::newRow("selected backwards, unfolding") << false << 4 << -3 << "1500";
}

void tst_ScreenFit::fold_keeps_selection()
{
    QFETCH(bool, fold);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, typed);
    Window w;
    w.show();
    QTRY_COMPARE(w.root->size(), WANTED);
    auto *fixed = w.find<QWidget>("fixed_container");
    auto *scrolling = w.find<QScrollArea>("canvas");
    auto *balance = w.find<QLineEdit>("entry_balance");
    w.root->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.root));
    if (!fold) {
        w.root->resize(WANTED.width(), w.root->minimumHeight());
        QTRY_COMPARE(fixed->parentWidget(), scrolling->widget());
    }
    balance->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(balance->hasFocus());
    if (length == 0)
        balance->setCursorPosition(start);
    else
        balance->setSelection(start, length);
    const QString selected = balance->selectedText();
    const int cursor = balance->cursorPosition();

    w.root->resize(fold ? QSize(WANTED.width(), w.root->minimumHeight()) : WANTED);
    QTRY_COMPARE(fixed->parentWidget(), fold ? scrolling->widget() : w.root);
    QVERIFY(balance->hasFocus());
    QCOMPARE(balance->selectedText(), selected);
    QCOMPARE(balance->cursorPosition(), cursor);
    QTest::keyClick(balance, Qt::Key_5);
    QCOMPARE(balance->text(), typed);
}

namespace {

// A widget of a given size hint, held at its height.
class Block : public QWidget
{
public:
    Block(int height, QWidget *parent)
        : QWidget(parent)
        , m_height(height)
    {
        setFixedHeight(height);
    }
    QSize sizeHint() const override { return {100, m_height}; }

private:
    int m_height;
};

} // namespace

// The fold needs the end's height and what it may grow by; the exact growth
// (the banner's height, which needs its emoji face measured) is asked only
// where the cheap bound does not decide.
void tst_ScreenFit::fold_asks_growth_where_bound_is_open_data()
{
    QTest::addColumn<int>("room"); // the area's height less the end's
    QTest::addColumn<bool>("folded");
    QTest::addColumn<bool>("asked");

    // The growth is 20, its bound 60.
    QTest::newRow("no room for the end itself") << -10 << true << false;
    QTest::newRow("room for less than the growth") << 19 << true << true;
    QTest::newRow("room for the growth exactly") << 20 << false << true;
    QTest::newRow("room for the growth, not the bound") << 59 << false << true;
    QTest::newRow("room for the bound") << 60 << false << false;
}

void tst_ScreenFit::fold_asks_growth_where_bound_is_open()
{
    QFETCH(int, room);
    QFETCH(bool, folded);
    QFETCH(bool, asked);
    const auto bare = [](QBoxLayout *layout) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        return layout;
    };
    QWidget window;
    auto *column = bare(new QVBoxLayout(&window));
    auto *fixed = new Block(100, &window);
    column->addWidget(fixed);
    auto *area = new QScrollArea(&window);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    column->addWidget(area, 1);
    auto *content_widget = new QWidget;
    auto *content = bare(new QVBoxLayout(content_widget));
    auto *end = bare(new QVBoxLayout);
    content->addLayout(end);
    end->addWidget(new Block(200, content_widget));
    area->setWidget(content_widget);
    int growth_asked = 0;
    new FixedAreaFold(
        column, fixed, area, content, end,
        [&growth_asked] {
            ++growth_asked;
            return 20;
        },
        [] { return 60; });

    window.resize(300, 100 + 200 + room);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(area->height(), 200 + room + (fixed->parentWidget() == content_widget ? 100 : 0));
    QCOMPARE(fixed->parentWidget() == content_widget, folded);
    QCOMPARE(growth_asked > 0, asked);
}

// At every height of the window, the banner showing leaves the end of the
// scrolling content (the results panel and the button, with their margins)
// in view at once when scrolled to the end: the bound on the banner's height
// never lets the fixed area stay where the banner would need its room.
void tst_ScreenFit::fold_leaves_room_for_the_banner()
{
    Window w;
    w.show();
    QTRY_COMPARE(w.root->size(), WANTED);
    auto *panel = w.find<ResultsPanel>("result_frame");
    QVERIFY(panel->hidden_banner_height() > 0);
    QVERIFY(panel->hidden_banner_bound() >= panel->hidden_banner_height());
    auto *risk = w.find<QLineEdit>("entry_risk");
    auto *scrolling = w.find<QScrollArea>("canvas");
    // The end: the layout that holds the panel's holder.
    const QWidget *holder = panel->parentWidget();
    const QLayout *end = nullptr;
    for (const QLayout *layout : scrolling->widget()->findChildren<QLayout *>())
        if (layout->indexOf(holder) >= 0)
            end = layout;
    QVERIFY(end);
    for (int height = WANTED.height(); height >= w.root->minimumHeight(); --height) {
        w.root->resize(WANTED.width(), height);
        QTRY_COMPARE(w.root->height(), height);
        risk->setText(QStringLiteral("2"));
        QVERIFY(panel->is_danger());
        QCoreApplication::processEvents(); // a pending layout of the content
        scrolling->verticalScrollBar()->setValue(scrolling->verticalScrollBar()->maximum());
        const QRect shown = end->geometry().translated(scrolling->widget()->pos());
        QVERIFY2(scrolling->viewport()->rect().contains(shown),
                 qPrintable(QStringLiteral("at a height of %1, the end is %2 high at %3")
                                .arg(height)
                                .arg(shown.height())
                                .arg(shown.y())));
        risk->setText(QStringLiteral("0.5"));
        QVERIFY(!panel->is_danger());
    }
}

// A trader moves the window from a large screen at 100 % onto a laptop at
// 150 %: it is re-fitted to the laptop's area there.
void tst_ScreenFit::follows_to_another_screen()
{
    QVERIFY(set_screens({m_start_screens.first(),
                         screen_spec(QStringLiteral("laptop"), QRect(2560, 0, 1920, 1008), 144)}));
    QScreen *laptop = screen_named(QStringLiteral("laptop"));
    QVERIFY(laptop);
    Window w;
    w.show();
    QTRY_COMPARE(w.root->size(), WANTED);

    w.root->windowHandle()->setScreen(laptop);
    QTRY_COMPARE(w.root->screen(), laptop);
    QTRY_VERIFY(laptop->availableGeometry().contains(w.root->frameGeometry()));
    QVERIFY(w.root->height() < WANTED.height());
    QVERIFY(w.root->height() >= w.root->minimumHeight());
}

void tst_ScreenFit::screen_removed()
{
    QVERIFY(set_screens({screen_spec(QStringLiteral("projector"), QRect(0, 0, 1280, 720), 96)}));
    Window w;
    w.show();
    QTRY_COMPARE(w.root->screen()->name(), QStringLiteral("projector"));

    // Its only screen goes before the next one comes: the window must not
    // be left hidden, or on no screen.
    QVERIFY(set_screens(m_start_screens));
    QScreen *left = QGuiApplication::primaryScreen();
    QTRY_COMPARE(w.root->windowHandle()->screen(), left);
    QTRY_VERIFY(w.root->windowHandle()->isExposed());
    QTRY_VERIFY(left->availableGeometry().contains(w.root->frameGeometry()));
    QVERIFY(w.root->isVisible());
}

void tst_ScreenFit::screen_smaller_than_minimum()
{
    QVERIFY(set_screens({screen_spec(QStringLiteral("tiny"), QRect(0, 0, 320, 240), 96)}));
    QScreen *tiny = screen_named(QStringLiteral("tiny"));
    Window w;
    w.show();
    QTRY_VERIFY(tiny->availableGeometry().contains(w.root->frameGeometry()));
    QVERIFY(w.root->width() > 0 && w.root->height() > 0);
}

void tst_ScreenFit::native_window_made_within_screen_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<int>("dpi");

    QTest::newRow("1366x768 at 100 %") << QSize(1366, 768) << 96;
    QTest::newRow("1280x720 at 100 %") << QSize(1280, 720) << 96;
    QTest::newRow("1024x768 at 150 %") << QSize(1024, 768) << 144;
    QTest::newRow("320x240, below the minimum") << QSize(320, 240) << 96;
}

// Windows cuts a new native window larger than its screen, and Qt then
// resizes the widgets from inside the making of that window: the window is
// made at a size that leaves its screen room for a frame, and given its
// real size afterwards.
void tst_ScreenFit::native_window_made_within_screen()
{
    QFETCH(QSize, pixels);
    QFETCH(int, dpi);
    QVERIFY(set_screens({screen_spec(QStringLiteral("laptop"), QRect(QPoint(), pixels), dpi)}));
    QScreen *screen = screen_named(QStringLiteral("laptop"));

    struct SizeAtCreation : QObject
    {
        QSize size;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (size.isEmpty() && event->type() == QEvent::PlatformSurface &&
                static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
                    QPlatformSurfaceEvent::SurfaceCreated)
                size = static_cast<QWindow *>(watched)->size();
            return false;
        }
    } created;
    qApp->installEventFilter(&created);
    Window w;
    qApp->removeEventFilter(&created);
    QVERIFY(!created.size.isEmpty());
    // A title bar of 48 logical pixels and borders of 8 fit around it.
    const QSize area = screen->availableGeometry().size();
    QVERIFY2(created.size.width() + 16 <= area.width() &&
                 created.size.height() + 56 <= area.height(),
             qPrintable(QStringLiteral("made at %1x%2 on %3x%4")
                            .arg(created.size.width())
                            .arg(created.size.height())
                            .arg(area.width())
                            .arg(area.height())));
    w.show();
    QTRY_VERIFY(screen->availableGeometry().contains(w.root->frameGeometry()));
}

void tst_ScreenFit::screen_changes_while_window_is_made_data()
{
    QTest::addColumn<QJsonArray>("before");
    QTest::addColumn<QJsonArray>("after");

    const QJsonObject tall = screen_spec(QStringLiteral("tall"), QRect(0, 0, 1920, 1200), 96);
    const QJsonObject laptop = screen_spec(QStringLiteral("laptop"), QRect(0, 0, 1366, 768), 96);
    QTest::newRow("shrinks to a laptop's") << QJsonArray{tall} << QJsonArray{laptop};
    QTest::newRow("grows from a laptop's") << QJsonArray{laptop} << QJsonArray{tall};
    QTest::newRow("goes to 150 %")
        << QJsonArray{laptop}
        << QJsonArray{screen_spec(QStringLiteral("laptop"), QRect(0, 0, 1366, 768), 144)};
    QTest::newRow("replaced by another screen")
        << QJsonArray{laptop}
        << QJsonArray{screen_spec(QStringLiteral("projector"), QRect(0, 0, 1024, 768), 144)};
}

// The screen changes between the window asking for its native surface and
// getting it: it still opens on a screen that exists, as large as fits.
void tst_ScreenFit::screen_changes_while_window_is_made()
{
    QFETCH(QJsonArray, before);
    QFETCH(QJsonArray, after);
    QVERIFY(set_screens(before));

    struct ChangeScreens : QObject
    {
        QJsonArray after;
        bool changed = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (!changed && event->type() == QEvent::PlatformSurface && watched->isWindowType() &&
                static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
                    QPlatformSurfaceEvent::SurfaceCreated) {
                changed = true;
                set_screens(after);
            }
            return false;
        }
    } change;
    change.after = after;
    qApp->installEventFilter(&change);
    Window w;
    qApp->removeEventFilter(&change);
    QVERIFY(change.changed);
    w.show();

    QScreen *screen = w.root->screen();
    QVERIFY(QGuiApplication::screens().contains(screen));
    const QRect area = screen->availableGeometry();
    QTRY_VERIFY(area.contains(w.root->frameGeometry()));
    // As large as fits, but for the frame's borders rounded to logical
    // pixels at 150 %.
    const QSize fits =
        WANTED.boundedTo(area.size().shrunkBy(w.root->windowHandle()->frameMargins()));
    QTRY_VERIFY2(w.root->width() <= fits.width() && w.root->width() >= fits.width() - 2 &&
                     w.root->height() <= fits.height() && w.root->height() >= fits.height() - 2,
                 qPrintable(QStringLiteral("%1x%2, not %3x%4")
                                .arg(w.root->width())
                                .arg(w.root->height())
                                .arg(fits.width())
                                .arg(fits.height())));
}

// As the program starts: a scale factor no window can be shown at is
// dropped before Qt reads it.
int main(int argc, char *argv[])
{
    (void)drop_unusable_scale_factor();
    QApplication app(argc, argv);
    tst_ScreenFit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screen_fit.moc"
