#include "x11_atom.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace kestrand {

namespace {

constexpr std::array NAMES = {"_GTK_THEME_VARIANT", "UTF8_STRING", "_NET_FRAME_EXTENTS",
                              "_NET_WM_STATE", "_NET_WM_STATE_ABOVE"};

struct Interned
{
    xcb_connection_t *connection = nullptr;
    std::array<xcb_atom_t, NAMES.size()> atoms{};
};

} // namespace

xcb_atom_t x11_atom(xcb_connection_t *connection, X11Atom atom)
{
    static Interned interned;
    if (interned.connection != connection) {
        std::array<xcb_intern_atom_cookie_t, NAMES.size()> cookies{};
        for (std::size_t i = 0; i < NAMES.size(); ++i)
            cookies[i] = xcb_intern_atom(connection, 0, uint16_t(std::strlen(NAMES[i])), NAMES[i]);
        for (std::size_t i = 0; i < NAMES.size(); ++i) {
            xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
            interned.atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
        }
        interned.connection = connection;
    }
    return interned.atoms[std::size_t(atom)];
}

} // namespace kestrand
