#include "screen_fit.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#if defined(KESTRAND_X11)
#include "x11_atom.h"

#include <cstdlib>
#endif

namespace kestrand {

namespace {

// Room for a frame not known yet: Windows' borders and title bar, also with
// a large caption font.
constexpr QMargins FRAME_ALLOWANCE(16, 64, 16, 16);

QSize client_room(QRect available, QMargins margins) noexcept
{
    return available.size().shrunkBy(margins).expandedTo({1, 1});
}

#if defined(KESTRAND_X11)

xcb_connection_t *x11_connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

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

#endif

// The client area and the frame's borders around it, in the window's
// pixels, as the system has them now.
struct Placement
{
    QRect client;
    QMargins margins;
};

Placement placement(const QWidget *window)
{
#if defined(KESTRAND_X11)
    // Qt's own geometry may lag behind the window manager's: read from the
    // X server. A part of a pixel counts whole, so that the frame fits.
    xcb_connection_t *connection = x11_connection();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && connection &&
        window->internalWinId() && window->screen()) {
        const auto id = xcb_window_t(window->internalWinId());
        const auto extents = x11_frame_extents(id);
        const XcbReply size(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
        const XcbReply place(
            size.reply
                ? xcb_translate_coordinates_reply(
                      connection, xcb_translate_coordinates(connection, id, size.reply->root, 0, 0),
                      nullptr)
                : nullptr);
        if (extents && size.reply && place.reply) {
            const qreal ratio = window->devicePixelRatioF();
            const auto up = [ratio](int pixels) {
                return int(std::ceil(std::max(pixels, 0) / ratio - 0.001));
            };
            // Qt keeps a screen's origin in device pixels and scales what
            // lies beyond it.
            const QPoint origin = window->screen()->geometry().topLeft();
            const QPoint native(place.reply->dst_x, place.reply->dst_y);
            return {
                QRect(origin + (native - origin) / ratio,
                      QSize(qRound(size.reply->width / ratio), qRound(size.reply->height / ratio))),
                QMargins(up(extents->left()), up(extents->top()), up(extents->right()),
                         up(extents->bottom()))};
        }
    }
#endif
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client, QMargins(client.left() - frame.left(), client.top() - frame.top(),
                             frame.right() - client.right(), frame.bottom() - client.bottom())};
}

// Qt keeps a window's geometry, its frame's borders and its screen's area
// in logical pixels and rounds each position, size and border to device
// pixels on its own: at 150 % a work area 952 device pixels tall is 634.67
// logical pixels, which Qt reports as 635, and a border of 2 device pixels
// is 1 logical one, so a frame that fits the area in logical pixels can end
// a device pixel or more past it on the screen. The client area moved in, or
// where it cannot move made smaller, a logical pixel at a time, until its
// frame as the system will place it lies inside the area in device pixels.
QRect inside_in_device_pixels(const QWindow *window, QRect client)
{
    const QPlatformWindow *native = window->handle();
    const QScreen *screen = window->screen();
    const QPlatformScreen *native_screen = screen ? screen->handle() : nullptr;
    if (!native || !native_screen)
        return client;
    QRect area = native_screen->availableGeometry().intersected(native_screen->geometry());
    if (area.isEmpty())
        area = native_screen->geometry();
    if (area.isEmpty())
        return client;
    const QMargins margins = native->frameMargins();
    // Rounding takes at most a few logical pixels; a frame still outside
    // after that is outside for another reason, which is not mended here.
    // A move by one logical pixel moves the frame by the scaling's device
    // pixels: where there is less room than that, the size gives way.
    const int step_pixels = int(std::ceil(window->devicePixelRatio()));
    const QRect asked = client;
    for (int step = 0;; ++step) {
        const QRect frame = QHighDpi::toNativePixels(client, window).marginsAdded(margins);
        if (area.contains(frame))
            break;
        if (step == 16 || client.width() <= 1 || client.height() <= 1)
            return asked;
        if (frame.top() < area.top())
            client.translate(0, 1);
        else if (frame.bottom() > area.bottom() && frame.top() - area.top() >= step_pixels)
            client.translate(0, -1);
        else if (frame.bottom() > area.bottom())
            client.setHeight(client.height() - 1);
        if (frame.left() < area.left())
            client.translate(1, 0);
        else if (frame.right() > area.right() && frame.left() - area.left() >= step_pixels)
            client.translate(-1, 0);
        else if (frame.right() > area.right())
            client.setWidth(client.width() - 1);
    }
    return client;
}

// Fits the window to its screen, now and whenever the screen it is on, that
// screen's scaling or its usable area changes.
class ScreenKeeper : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    ScreenKeeper(QWidget *window, QSize wanted, QSize minimum)
        : QObject(window)
        , m_window(window)
        , m_wanted(wanted)
        , m_minimum(minimum)
    {
        QWindow *surface = window->windowHandle();
        connect(surface, &QWindow::screenChanged, this, &ScreenKeeper::watch_screen);
        // Qt leaves a window without a screen when its last screen goes
        // (a laptop docking, a display reconfigured) and does not give it
        // the next screen that comes.
        connect(qGuiApp, &QGuiApplication::screenAdded, this, &ScreenKeeper::adopt_screen);
        connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ScreenKeeper::adopt_screen);
        watch_screen(surface->screen());
        adopt_screen();
        window->installEventFilter(this);
#if defined(KESTRAND_X11)
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            if (xcb_connection_t *connection = x11_connection())
                m_frame_extents = intern_atom(connection, "_NET_FRAME_EXTENTS");
            qGuiApp->installNativeEventFilter(this);
        }
#endif
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *result) override
    {
        Q_UNUSED(result);
#if defined(KESTRAND_X11)
        // An X11 window manager may frame the window where it is, without
        // moving or resizing it, and tell the frame's size only later, or
        // never: the window follows each of these.
        if (type != "xcb_generic_event_t" || !m_window->internalWinId())
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const auto window = xcb_window_t(m_window->internalWinId());
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (property->window == window && property->atom == m_frame_extents &&
                property->atom != XCB_ATOM_NONE)
                schedule(Fit::Reachable);
            break;
        }
        case XCB_REPARENT_NOTIFY:
            if (reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window == window)
                schedule(Fit::Reachable);
            break;
        case XCB_CONFIGURE_NOTIFY:
            if (reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window == window)
                schedule(Fit::Reachable);
            break;
        default:
            break;
        }
#else
        Q_UNUSED(type);
        Q_UNUSED(message);
#endif
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Once shown, the frame's real size is known (a window manager adds
        // its title bar only then) and the system has placed the window.
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            schedule(Fit::Wholly);
        } else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
                   event->spontaneous()) {
            // An X11 window manager adds its frame only after the window is
            // shown, and may place it with its title bar off the screen.
            schedule(Fit::Reachable);
        }
        return false;
    }

private:
    enum class Fit { Wholly, Reachable };

    void watch_screen(QScreen *screen)
    {
        for (const QMetaObject::Connection &connection : m_screen_changes)
            disconnect(connection);
        if (screen) {
            const auto changed = [this] { schedule(Fit::Reachable); };
            m_screen_changes = {
                connect(screen, &QScreen::availableGeometryChanged, this, changed),
                connect(screen, &QScreen::logicalDotsPerInchChanged, this, changed)};
        }
        schedule(Fit::Reachable);
    }

    void adopt_screen()
    {
        QWindow *surface = m_window->windowHandle();
        if (!surface || surface->screen() || !QGuiApplication::primaryScreen())
            return;
        // Qt makes the native window anew on the new screen and leaves it
        // unshown, while the widget is not hidden either: hidden first, so
        // that showing it shows the new native window.
        const bool visible = m_window->isVisible();
        surface->setScreen(QGuiApplication::primaryScreen()); // refitted on screenChanged
        if (visible && !m_window->isVisible()) {
            m_window->hide();
            m_window->show();
        }
    }

    // After the event that asked for it, once Qt has settled the window's
    // new screen and geometry.
    void schedule(Fit fit)
    {
        m_fit = m_pending ? std::min(m_fit, fit) : fit;
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            refit(m_fit);
        });
    }

    void refit(Fit fit)
    {
        if (!m_shown || m_window->windowState() &
                            (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
            return;
        const QRect area = usable_area(m_window->screen());
        if (area.isEmpty())
            return;
        const auto [client, margins] = placement(m_window);
        QRect frame = client.marginsAdded(margins);
        const QSize minimum = m_minimum.boundedTo(client_room(area, margins));
        m_window->setMinimumSize(minimum);
        // A frame that has just come, or changed, must lie wholly inside.
        const bool new_frame = margins != m_margins;
        m_margins = margins;
        if (fit == Fit::Reachable) {
            // A window that fits, is not below its minimum (a change of
            // scaling can shrink it) and whose title bar the trader can
            // still grab stays where it was put, even across two screens.
            const bool fits = frame.width() <= area.width() && frame.height() <= area.height();
            const bool whole =
                client.width() >= minimum.width() && client.height() >= minimum.height();
            const QRect title_bar(frame.topLeft(),
                                  QSize(frame.width(), std::max(margins.top(), 1)));
            if (fits && whole && (new_frame ? area.contains(frame) : area.intersects(title_bar)))
                return;
        } else {
            // As large as wanted where that does not fit: the screen or its
            // scaling may have changed since the window was sized. A window
            // that fits keeps its size and comes inside.
            const QRect sized(frame.topLeft(), m_wanted.grownBy(margins));
            if (fit_frame(sized, margins, m_minimum, area).size() != sized.size())
                frame = sized;
            else if (area.contains(frame) &&
                     inside_in_device_pixels(m_window->windowHandle(), client) == client)
                return;
        }
        const QRect client_fitted = inside_in_device_pixels(
            m_window->windowHandle(),
            fit_frame(frame, margins, m_minimum, area).marginsRemoved(margins));
        const QRect fitted = client_fitted.marginsAdded(margins);
        if (fitted == frame)
            return;
        m_window->setMinimumSize(minimum.boundedTo(client_fitted.size()));
        // A window manager that keeps the window where it is, against what
        // was asked, is asked once: its answer comes back as another event.
        if (frame == m_declined_from && fitted == m_requested)
            return;
        m_declined_from = frame;
        m_requested = fitted;
        // The client area placed by itself: Qt's idea of the frame may lag
        // behind the window manager's.
        m_window->setGeometry(client_fitted);
    }

    QWidget *m_window;
    QSize m_wanted;
    QSize m_minimum;
    std::array<QMetaObject::Connection, 2> m_screen_changes;
    bool m_shown = false;
    bool m_pending = false;
    Fit m_fit = Fit::Reachable;
    QMargins m_margins;    // the frame's borders at the last refit
    QRect m_declined_from; // the frame before the last refit asked for m_requested
    QRect m_requested;
#if defined(KESTRAND_X11)
    xcb_atom_t m_frame_extents = XCB_ATOM_NONE;
#endif
};

} // namespace

QRect fit_frame(QRect frame, QMargins margins, QSize minimum, QRect available) noexcept
{
    if (available.isEmpty() || frame.isEmpty())
        return frame;
    const QSize room = client_room(available, margins);
    const QSize client = frame.size()
                             .shrunkBy(margins)
                             .boundedTo(room)
                             .expandedTo(minimum.boundedTo(room))
                             .expandedTo({1, 1});
    const QSize size = client.grownBy(margins);
    const int x = std::clamp(frame.x(), available.left(),
                             std::max(available.left(), available.right() + 1 - size.width()));
    const int y = std::clamp(frame.y(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - size.height()));
    return {QPoint(x, y), size};
}

QRect usable_area(const QScreen *screen)
{
    if (!screen)
        return {};
    const QRect whole = screen->geometry();
    const QRect available = screen->availableGeometry().intersected(whole);
    return available.isEmpty() ? whole : available;
}

bool is_usable_scale_factor(const QByteArray &factor)
{
    bool number = false;
    const double value = factor.trimmed().toDouble(&number);
    return !number || (value > 0 && value <= 8); // NaN fails both
}

QByteArray drop_unusable_scale_factor()
{
    const char *name = "QT_SCALE_FACTOR";
    QByteArray factor = qgetenv(name);
    if (!qEnvironmentVariableIsSet(name) || is_usable_scale_factor(factor))
        return {};
    qunsetenv(name);
    return factor;
}

void keep_on_screen(QWidget *window, QSize wanted, QSize minimum)
{
    Q_ASSERT(window->isWindow());
    // The native window is made at a size its screen holds, frame and all.
    // Windows cuts a new window larger than the screen, and Qt 6.4's Windows
    // plugin then hands the cut size to the widgets from inside the making
    // of the native window (QWindowsWindow::initialize), which lays out the
    // whole window before Qt has finished making it; under Wine on screens
    // 800 pixels tall or less that start ended in a read through a bad
    // pointer. The real size follows once the frame is known.
    const QRect area_before = usable_area(window->screen());
    const QSize first =
        area_before.isEmpty()
            ? wanted
            : wanted.boundedTo(area_before.size().shrunkBy(FRAME_ALLOWANCE)).expandedTo({1, 1});
    window->setMinimumSize(minimum.boundedTo(first));
    window->resize(first);
    window->winId(); // the frame's borders are known from here on where the system tells them
    new ScreenKeeper(window, wanted, minimum);
    // Making the native window may have moved it to another screen, or the
    // screen may have changed meanwhile.
    const QRect area = usable_area(window->windowHandle()->screen());
    if (area.isEmpty()) {
        window->setMinimumSize(minimum);
        window->resize(wanted);
        return;
    }

    const QMargins margins = window->windowHandle()->frameMargins();
    window->setMinimumSize(minimum.boundedTo(client_room(area, margins)));
    QRect frame(window->frameGeometry().topLeft(), wanted.grownBy(margins));
    if (area.contains(frame) &&
        inside_in_device_pixels(window->windowHandle(), frame.marginsRemoved(margins)) ==
            frame.marginsRemoved(margins)) {
        window->resize(wanted); // where the system put it, as any other window
        return;
    }
    // Too large for the area: centred across it, from its top; otherwise
    // moved only as far as it must.
    if (frame.width() > area.width() || frame.height() > area.height())
        frame.moveTopLeft({area.left() + (area.width() - frame.width()) / 2, area.top()});
    const QRect client = inside_in_device_pixels(
        window->windowHandle(), fit_frame(frame, margins, minimum, area).marginsRemoved(margins));
    window->setMinimumSize(minimum.boundedTo(client_room(area, margins)).boundedTo(client.size()));
    window->resize(client.size());
    window->move(client.topLeft() - QPoint(margins.left(), margins.top()));
}

} // namespace kestrand

#include "screen_fit.moc"
