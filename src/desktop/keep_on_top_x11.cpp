// Keeping on top on X11: the window manager's _NET_WM_STATE_ABOVE, toggled
// by asking the manager, so that its own menu's "always on top" and this
// agree; without a window manager nothing keeps windows in order and nothing
// happens.

#include "keep_on_top_native.h"

#include "x11_atom.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace kestrand::native {

namespace {

bool has_state_above(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_atom_t state = x11_atom(connection, X11Atom::NetWmState);
    const xcb_atom_t above = x11_atom(connection, X11Atom::NetWmStateAbove);
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return false;
    bool found = false;
    if (reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        found = std::find(atoms, atoms + count, above) != atoms + count;
    }
    std::free(reply);
    return found;
}

// A shown window asks the window manager through its root window (EWMH).
// Toggling, rather than setting, leaves the manager's own menu in charge of
// the same state: each press turns it over whatever was chosen there.
void toggle_state_above(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_query_tree_cookie_t tree_cookie = xcb_query_tree(connection, window);
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, tree_cookie, nullptr);
    if (!tree)
        return;
    const xcb_window_t root = tree->root;
    std::free(tree);

    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = x11_atom(connection, X11Atom::NetWmState);
    event.data.data32[0] = 2; // _NET_WM_STATE_TOGGLE
    event.data.data32[1] = x11_atom(connection, X11Atom::NetWmStateAbove);
    event.data.data32[3] = 1; // from a normal application
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

} // namespace

// The window manager's own menu is the one with the item.
void add_keep_on_top_item(QObject *, QWidget *) {}

std::optional<bool> is_kept_on_top(const QWidget *window)
{
    if (!on_x11())
        return std::nullopt;
    xcb_connection_t *connection = x11_connection();
    return connection && window->windowHandle() &&
           has_state_above(connection, xcb_window_t(window->winId()));
}

bool toggle_kept_on_top(QWidget *window)
{
    if (!on_x11())
        return false;
    if (xcb_connection_t *connection = x11_connection(); connection && window->windowHandle())
        toggle_state_above(connection, xcb_window_t(window->winId()));
    return true;
}

bool keep_on_top_event(QWidget *, const QByteArray &, void *, qintptr *)
{
    return false;
}

} // namespace kestrand::native
