// The title bar follows the theme on Windows: DWM's immersive dark mode is
// set when the theme turns dark and cleared when it turns light again. Runs
// on the real windows platform, so it needs a desktop (under Wine, an X
// display).

#include "frame_theme.h"

#include <QWidget>
#include <QtTest>

#include <dwmapi.h>
#include <qt_windows.h>

using namespace kestrand;

class tst_FrameTheme : public QObject
{
    Q_OBJECT

private slots:
    void dark_and_back();
    void not_yet_created();
};

void tst_FrameTheme::dark_and_back()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
    QWidget window;
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto hwnd = reinterpret_cast<HWND>(window.winId());

    for (const bool dark : {true, false, true}) {
        if (!set_dark_frame(&window, dark))
            QSKIP("the system refuses the dark-mode attribute (Windows before 10 1809)");
        BOOL value = !dark;
        const HRESULT read = DwmGetWindowAttribute(hwnd, 20, &value, sizeof value);
        if (FAILED(read))
            QSKIP(qPrintable(QStringLiteral("DwmGetWindowAttribute cannot read it back (0x%1)")
                                 .arg(ulong(read), 8, 16, QLatin1Char('0'))));
        QCOMPARE(bool(value), dark);
    }
}

void tst_FrameTheme::not_yet_created()
{
    QWidget window;
    QVERIFY(!set_dark_frame(&window, true));
    QVERIFY(!set_dark_frame(nullptr, true));
}

QTEST_MAIN(tst_FrameTheme)
#include "tst_frame_theme.moc"
