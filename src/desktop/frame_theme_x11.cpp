// The frame's theme on X11: the _GTK_THEME_VARIANT property, which GNOME's
// and other window managers follow.

#include "frame_theme_native.h"

#include "x11_atom.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstring>

namespace kestrand::native {

// True means the property change was sent, not that a window manager acted on it, as no reply is
// checked.
bool set_dark_frame(QWidget *window, bool dark)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const xcb_atom_t variant = x11_atom(connection, X11Atom::GtkThemeVariant);
    const xcb_atom_t utf8 = x11_atom(connection, X11Atom::Utf8String);
    if (variant == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return false;
    const char *value = dark ? "dark" : "light";
    // The length counts 8-bit units without the terminating null, 4 for "dark" and 5 for "light";
    // replace mode drops the variant set before.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), variant,
                        utf8, 8, uint32_t(std::strlen(value)), value);
    // xcb buffers requests, so without this the change could wait until something else flushes the
    // connection.
    xcb_flush(connection);
    return true;
}

} // namespace kestrand::native
