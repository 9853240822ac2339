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

// The frame's borders in device pixels as the window manager has them now:
// its _NET_FRAME_EXTENTS, or where it reports none, the window's place
// inside the frame window it was put in. Qt learns of a frame only from a
// change of the window's own geometry, which a manager that frames the
// window where it already is never makes.
std::optional<QMargins> x11_frame_extents(xcb_window_t window)
{
    xcb_connection_t *connection = x11_connection();
    if (!connection)
        return std::nullopt;
    const xcb_atom_t extents_atom = intern_atom(connection, "_NET_FRAME_EXTENTS");
    if (extents_atom != XCB_ATOM_NONE) {
        const XcbReply extents(xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, extents_atom, XCB_ATOM_CARDINAL, 0, 4),
            nullptr));
        if (extents.reply && extents.reply->format == 32 &&
            xcb_get_property_value_length(extents.reply) == 16) {
            const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(extents.reply));
            return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
        }
    }
    // The outermost window below the root holding this one is the frame.
    xcb_window_t frame = window;
    xcb_window_t root = XCB_WINDOW_NONE;
    for (int depth = 0; depth < 8; ++depth) {
        const XcbReply tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, frame), nullptr));
        if (!tree.reply)
            return std::nullopt;
        root = tree.reply->root;
        if (tree.reply->parent == root || tree.reply->parent == XCB_WINDOW_NONE)
            break;
        frame = tree.reply->parent;
    }
    if (frame == window)
        return QMargins(); // not framed
    const XcbReply outer(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, frame), nullptr));
    const XcbReply inner(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const XcbReply place(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, frame, 0, 0), nullptr));
    if (!outer.reply || !inner.reply || !place.reply)
        return std::nullopt;
    const int border = outer.reply->border_width;
    const int left = place.reply->dst_x + border;
    const int top = place.reply->dst_y + border;
    return QMargins(left, top, outer.reply->width + 2 * border - left - inner.reply->width,
                    outer.reply->height + 2 * border - top - inner.reply->height);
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
            m_frame_extents = intern_atom(connection, "_NET_FRAME_EXTENTS");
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
    const auto extents = x11_frame_extents(id);
    const XcbReply size(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    const XcbReply place(
        size.reply ? xcb_translate_coordinates_reply(
                         connection,
                         xcb_translate_coordinates(connection, id, size.reply->root, 0, 0), nullptr)
                   : nullptr);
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
