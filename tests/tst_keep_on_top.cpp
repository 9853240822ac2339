// Keeping the window on top on Windows: the topmost style and the system
// menu's "Keep on top" item, read back through the Win32 API, change together,
// by Ctrl+T and by the menu's own command as Windows sends it, and the window
// keeps its native window, place and focus. Runs on the real windows
// platform, so it needs a desktop (under Wine, an X display).

#include "app_fixture.h"
#include "keep_on_top.h"

#include <QtTest>

#include <qt_windows.h>

using namespace kestrand;
using namespace kestrand::test;

namespace {

bool topmost(HWND hwnd)
{
    return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// The item's state in the system menu: -1 when there is no such item.
int menu_item_checked(HWND hwnd)
{
    const UINT state =
        GetMenuState(GetSystemMenu(hwnd, FALSE), KeepOnTop::SYSTEM_MENU_ID, MF_BYCOMMAND);
    return state == UINT(-1) ? -1 : int((state & MF_CHECKED) != 0);
}

QString menu_item_text(HWND hwnd)
{
    wchar_t text[64] = {};
    GetMenuStringW(GetSystemMenu(hwnd, FALSE), KeepOnTop::SYSTEM_MENU_ID, text, 64, MF_BYCOMMAND);
    return QString::fromWCharArray(text);
}

} // namespace

class tst_KeepOnTop : public QObject
{
    Q_OBJECT

private slots:
    void toggle_and_system_menu();
};

void tst_KeepOnTop::toggle_and_system_menu()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
    AppFixture f;
    f.show();
    f.entry_sl->setFocus();
    const auto hwnd = reinterpret_cast<HWND>(f.window->winId());
    const QRect geometry = f.window->geometry();

    QCOMPARE(menu_item_text(hwnd), QStringLiteral("Keep on top"));
    QCOMPARE(menu_item_checked(hwnd), 0);
    QVERIFY(!topmost(hwnd));

    // Ctrl+T, many times: the state follows the count.
    for (int presses = 1; presses <= 7; ++presses) {
        QTest::keyClick(f.window->windowHandle(), Qt::Key_T, Qt::ControlModifier);
        const bool on = presses % 2 == 1;
        QCOMPARE(topmost(hwnd), on);
        QCOMPARE(menu_item_checked(hwnd), int(on));
    }
    // The menu's command, sent to the window as Windows sends it when the
    // item is chosen.
    SendMessageW(hwnd, WM_SYSCOMMAND, KeepOnTop::SYSTEM_MENU_ID, 0);
    QVERIFY(!topmost(hwnd));
    QCOMPARE(menu_item_checked(hwnd), 0);
    SendMessageW(hwnd, WM_SYSCOMMAND, KeepOnTop::SYSTEM_MENU_ID, 0);
    QVERIFY(topmost(hwnd));
    QCOMPARE(menu_item_checked(hwnd), 1);

    // The same native window, where it was, with its focus.
    QCOMPARE(reinterpret_cast<HWND>(f.window->winId()), hwnd);
    QCOMPARE(f.window->geometry(), geometry);
    QTRY_COMPARE(QApplication::focusWidget(), f.entry_sl);
}

QTEST_MAIN(tst_KeepOnTop)
#include "tst_keep_on_top.moc"
