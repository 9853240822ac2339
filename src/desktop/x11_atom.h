#pragma once

// The X display's connection and its atoms by name, for the window
// properties the program reads and sets itself.

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace kestrand {

// Whether Qt runs on X11; offscreen and Wayland have no X display.
inline bool on_x11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Null when Qt does not run on X11.
inline xcb_connection_t *x11_connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

inline xcb_atom_t intern_atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace kestrand
