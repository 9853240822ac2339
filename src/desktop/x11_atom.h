#pragma once

// The X display's connection and the atoms of the window properties the
// program reads and sets itself.

#include <QGuiApplication>

#include <xcb/xcb.h>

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

enum class X11Atom {
    GtkThemeVariant,
    Utf8String,
    NetFrameExtents,
    NetWmState,
    NetWmStateAbove,
};

// XCB_ATOM_NONE where the server does not answer. The first atom asked for
// asks the server for all of them at once: one wait for an answer, where
// each asked in turn would wait behind everything sent before it.
[[nodiscard]] xcb_atom_t x11_atom(xcb_connection_t *connection, X11Atom atom);

} // namespace kestrand
