// Fitting to the screen on X11: the window's place and frame read from the
// X server, and the window manager's framing followed as it happens.

#include "screen_fit_native.h"

#include "x11_atom.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace kestrand::native {

namespace {

// Frees what xcb returns.
template<typename T> struct XcbReply
{
    T *reply;
    explicit XcbReply(T *r) noexcept
        : reply(r)
    {}
    XcbReply(const XcbReply &) = delete;
    XcbReply &operator=(const XcbReply &) = delete;
    ~XcbReply() { std::free(reply); }
};

// The root window when the display has one screen, as nearly all have; with
// several, the window's own is only learnt from the server.
xcb_window_t only_root(xcb_connection_t *connection)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    return setup && xcb_setup_roots_length(setup) == 1 ? xcb_setup_roots_iterator(setup).data->root
                                                       : xcb_window_t(XCB_WINDOW_NONE);
}

// The frame's borders in device pixels as the window manager has them now:
// its _NET_FRAME_EXTENTS (the reply given), or where it reports none, the
// window's place inside the frame window it was put in, from the window's
// place in the tree and its size. Qt learns of a frame only from a change of
// the window's own geometry, which a manager that frames the window where it
// already is never makes.
std::optional<QMargins> frame_extents(xcb_connection_t *connection, xcb_window_t window,
                                      const xcb_get_property_reply_t *extents,
                                      const xcb_query_tree_reply_t *tree,
                                      const xcb_get_geometry_reply_t *inner)
{
    if (extents && extents->format == 32 && xcb_get_property_value_length(extents) == 16) {
        const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(extents));
        return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
    }
    if (!tree)
        return std::nullopt;
    // The outermost window below the root holding this one is the frame.
    xcb_window_t frame = window;
    xcb_window_t parent = tree->parent;
    for (int depth = 1; depth < 8 && parent != tree->root && parent != XCB_WINDOW_NONE; ++depth) {
        frame = parent;
        const XcbReply up(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, frame), nullptr));
        if (!up.reply)
            return std::nullopt;
        parent = up.reply->parent;
    }
    if (frame == window)
        return QMargins(); // not framed
    const xcb_get_geometry_cookie_t outer_cookie = xcb_get_geometry(connection, frame);
    const xcb_translate_coordinates_cookie_t place_cookie =
        xcb_translate_coordinates(connection, window, frame, 0, 0);
    const XcbReply outer(xcb_get_geometry_reply(connection, outer_cookie, nullptr));
    const XcbReply place(xcb_translate_coordinates_reply(connection, place_cookie, nullptr));
    if (!outer.reply || !inner || !place.reply)
        return std::nullopt;
    const int border = outer.reply->border_width;
    const int left = place.reply->dst_x + border;
    const int top = place.reply->dst_y + border;
    return QMargins(left, top, outer.reply->width + 2 * border - left - inner->width,
                    outer.reply->height + 2 * border - top - inner->height);
}

// An X11 window manager may frame the window where it is, without moving or
// resizing it, and tell the frame's size only later, or never: the window
// follows each of these.
class FrameWatcher : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    FrameWatcher(QObject *owner, const QWidget *window, std::function<void()> changed)
        : QObject(owner)
        , m_window(window)
        , m_changed(std::move(changed))
    {
        if (xcb_connection_t *connection = x11_connection())
            m_frame_extents = x11_atom(connection, X11Atom::NetFrameExtents);
        qGuiApp->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *result) override
    {
        Q_UNUSED(result);
        if (type != "xcb_generic_event_t" || !m_window->internalWinId())
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const auto window = xcb_window_t(m_window->internalWinId());
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (property->window == window && property->atom == m_frame_extents &&
                property->atom != XCB_ATOM_NONE)
                m_changed();
            break;
        }
        case XCB_REPARENT_NOTIFY:
            if (reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window == window)
                m_changed();
            break;
        case XCB_CONFIGURE_NOTIFY:
            if (reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window == window)
                m_changed();
            break;
        default:
            break;
        }
        return false;
    }

private:
    const QWidget *m_window;
    std::function<void()> m_changed;
    xcb_atom_t m_frame_extents = XCB_ATOM_NONE;
};

} // namespace

std::optional<Placement> placement(const QWidget *window)
{
    // Qt's own geometry may lag behind the window manager's: read from the
    // X server. A part of a pixel counts whole, so that the frame fits.
    xcb_connection_t *connection = x11_connection();
    if (!on_x11() || !connection || !window->internalWinId() || !window->screen())
        return std::nullopt;
    const auto id = xcb_window_t(window->internalWinId());
    // Asked all at once, to wait for the server once rather than for each.
    const xcb_atom_t extents_atom = x11_atom(connection, X11Atom::NetFrameExtents);
    xcb_get_property_cookie_t extents_cookie{};
    if (extents_atom != XCB_ATOM_NONE)
        extents_cookie = xcb_get_property(connection, 0, id, extents_atom, XCB_ATOM_CARDINAL, 0, 4);
    const xcb_query_tree_cookie_t tree_cookie = xcb_query_tree(connection, id);
    const xcb_get_geometry_cookie_t size_cookie = xcb_get_geometry(connection, id);
    // With several screens, the root comes with the window's size.
    xcb_window_t root = only_root(connection);
    xcb_translate_coordinates_cookie_t place_cookie{};
    if (root != XCB_WINDOW_NONE)
        place_cookie = xcb_translate_coordinates(connection, id, root, 0, 0);
    const XcbReply extents_reply(extents_atom != XCB_ATOM_NONE
                                     ? xcb_get_property_reply(connection, extents_cookie, nullptr)
                                     : nullptr);
    const XcbReply tree(xcb_query_tree_reply(connection, tree_cookie, nullptr));
    const XcbReply size(xcb_get_geometry_reply(connection, size_cookie, nullptr));
    if (root == XCB_WINDOW_NONE && size.reply) {
        root = size.reply->root;
        place_cookie = xcb_translate_coordinates(connection, id, root, 0, 0);
    }
    const XcbReply place(root != XCB_WINDOW_NONE
                             ? xcb_translate_coordinates_reply(connection, place_cookie, nullptr)
                             : nullptr);
    const auto extents = frame_extents(connection, id, extents_reply.reply, tree.reply, size.reply);
    if (!extents || !size.reply || !place.reply)
        return std::nullopt;
    const qreal ratio = window->devicePixelRatioF();
    const auto up = [ratio](int pixels) {
        return int(std::ceil(std::max(pixels, 0) / ratio - 0.001));
    };
    // Qt keeps a screen's origin in device pixels and scales what lies
    // beyond it.
    const QPoint origin = window->screen()->geometry().topLeft();
    const QPoint device(place.reply->dst_x, place.reply->dst_y);
    return Placement{
        QRect(origin + (device - origin) / ratio,
              QSize(qRound(size.reply->width / ratio), qRound(size.reply->height / ratio))),
        QMargins(up(extents->left()), up(extents->top()), up(extents->right()),
                 up(extents->bottom()))};
}

void follow_frame(QObject *owner, const QWidget *window, const std::function<void()> &changed)
{
    if (on_x11())
        new FrameWatcher(owner, window, changed);
}

} // namespace kestrand::native

#include "screen_fit_x11.moc"
