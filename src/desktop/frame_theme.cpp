#include "frame_theme.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if defined(Q_OS_WIN)
#include <dwmapi.h>
#include <qt_windows.h>
#elif defined(KESTRAND_X11)
#include "x11_atom.h"

#include <cstring>
#endif

namespace kestrand {

namespace {

#if defined(Q_OS_WIN)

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

#elif defined(KESTRAND_X11)

bool set_gtk_theme_variant(QWidget *window, bool dark)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const xcb_atom_t variant = intern_atom(connection, "_GTK_THEME_VARIANT");
    const xcb_atom_t utf8 = intern_atom(connection, "UTF8_STRING");
    if (variant == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return false;
    const char *value = dark ? "dark" : "light";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), variant,
                        utf8, 8, uint32_t(std::strlen(value)), value);
    xcb_flush(connection);
    return true;
}

#endif

} // namespace

bool set_dark_frame(QWidget *window, bool dark)
{
    if (!window || !window->isWindow() || !window->windowHandle())
        return false;
    const QString platform = QGuiApplication::platformName();
#if defined(Q_OS_WIN)
    if (platform == QLatin1String("windows"))
        return set_dwm_dark_mode(reinterpret_cast<HWND>(window->winId()), dark);
#elif defined(KESTRAND_X11)
    if (platform == QLatin1String("xcb"))
        return set_gtk_theme_variant(window, dark);
#endif
    Q_UNUSED(platform);
    Q_UNUSED(dark);
    return false;
}

} // namespace kestrand
