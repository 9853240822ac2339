// The frame's theme on Windows: DWM's immersive dark mode.

#include "frame_theme_native.h"

#include <QGuiApplication>
#include <QWidget>

#include <dwmapi.h>
#include <qt_windows.h>

namespace kestrand::native {

namespace {

bool set_dwm_dark_mode(HWND window, bool dark)
{
    // DWMWA_USE_IMMERSIVE_DARK_MODE is 20 from Windows 10 20H1 on and was 19
    // in 1809 to 1909; older systems refuse both.
    const BOOL value = dark ? TRUE : FALSE;
    HRESULT result = DwmSetWindowAttribute(window, 20, &value, sizeof value);
    if (FAILED(result))
        result = DwmSetWindowAttribute(window, 19, &value, sizeof value);
    if (FAILED(result))
        return false;
    // Windows 10 repaints the title bar only when the frame changes.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return true;
}

} // namespace

bool set_dark_frame(QWidget *window, bool dark)
{
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return false;
    return set_dwm_dark_mode(reinterpret_cast<HWND>(window->winId()), dark);
}

} // namespace kestrand::native
