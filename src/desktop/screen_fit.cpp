#include "screen_fit.h"

#include "screen_fit_native.h"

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

namespace kestrand {

namespace {

// Room for a frame not known yet: Windows' borders and title bar, also with
// a large caption font.
constexpr QMargins FRAME_ALLOWANCE(16, 64, 16, 16);

QSize client_room(QRect available, QMargins margins) noexcept
{
    return available.size().shrunkBy(margins).expandedTo({1, 1});
}

// The client area and the frame's borders around it, in the window's
// pixels, as the system has them now.
native::Placement placement(const QWidget *window)
{
    if (const std::optional<native::Placement> system = native::placement(window))
        return *system;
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
class ScreenKeeper : public QObject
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
        native::follow_frame(this, window, [this] { schedule(Fit::Reachable); });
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
