#include "keep_on_top.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#elif defined(KESTRAND_X11)
#include "x11_atom.h"

#include <algorithm>
#endif

namespace kestrand {

namespace {

bool on_platform(QLatin1StringView name)
{
    return QGuiApplication::platformName() == name;
}

#if defined(Q_OS_WIN)

// The native window once made, never making it: asked from inside its making
// (the native event filter sees the messages CreateWindowEx sends), winId()
// would make it again and the first one would fail.
HWND native_window(const QWidget *window)
{
    return reinterpret_cast<HWND>(window->internalWinId());
}

#elif defined(KESTRAND_X11)

xcb_connection_t *x11_connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

bool has_state_above(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_atom_t state = intern_atom(connection, "_NET_WM_STATE");
    const xcb_atom_t above = intern_atom(connection, "_NET_WM_STATE_ABOVE");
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
    event.type = intern_atom(connection, "_NET_WM_STATE");
    event.data.data32[0] = 2; // _NET_WM_STATE_TOGGLE
    event.data.data32[1] = intern_atom(connection, "_NET_WM_STATE_ABOVE");
    event.data.data32[3] = 1; // from a normal application
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

#endif

} // namespace

KeepOnTop::KeepOnTop(QWidget *window)
    : QObject(window)
    , m_window(window)
{
#if defined(Q_OS_WIN)
    if (on_platform(QLatin1StringView("windows"))) {
        // The system menu belongs to the native window, which may come later.
        m_window->installEventFilter(this);
        add_system_menu_item();
    }
#endif
}

bool KeepOnTop::is_on() const
{
#if defined(Q_OS_WIN)
    if (on_platform(QLatin1StringView("windows"))) {
        const HWND hwnd = native_window(m_window);
        return hwnd && (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    }
#elif defined(KESTRAND_X11)
    if (on_platform(QLatin1StringView("xcb"))) {
        xcb_connection_t *connection = x11_connection();
        return connection && m_window->windowHandle() &&
               has_state_above(connection, xcb_window_t(m_window->winId()));
    }
#endif
    return m_window->windowHandle() &&
           m_window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}

void KeepOnTop::toggle()
{
#if defined(KESTRAND_X11)
    if (on_platform(QLatin1StringView("xcb"))) {
        if (xcb_connection_t *connection = x11_connection(); connection && m_window->windowHandle())
            toggle_state_above(connection, xcb_window_t(m_window->winId()));
        return;
    }
#endif
    set_on(!is_on());
}

void KeepOnTop::set_on(bool on)
{
#if defined(Q_OS_WIN)
    if (on_platform(QLatin1StringView("windows"))) {
        // The platform's own call: the same window, where it is, as active
        // as it was.
        if (const HWND hwnd = native_window(m_window)) {
            SetWindowPos(hwnd, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        update_system_menu_item();
        return;
    }
#endif
    // On the window itself, not the widget: QWidget::setWindowFlag would make
    // the native window again, hidden, elsewhere and without focus.
    if (QWindow *window = m_window->windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, on);
}

bool KeepOnTop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WinIdChange)
        add_system_menu_item();
    return QObject::eventFilter(watched, event);
}

void KeepOnTop::add_system_menu_item()
{
#if defined(Q_OS_WIN)
    const HWND hwnd = native_window(m_window);
    if (!hwnd)
        return;
    const HMENU menu = GetSystemMenu(hwnd, FALSE);
    if (!menu || GetMenuState(menu, SYSTEM_MENU_ID, MF_BYCOMMAND) != UINT(-1))
        return; // none, or there already
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, SYSTEM_MENU_ID, L"Keep on top");
    update_system_menu_item();
#endif
}

void KeepOnTop::update_system_menu_item()
{
#if defined(Q_OS_WIN)
    if (const HWND hwnd = native_window(m_window)) {
        CheckMenuItem(GetSystemMenu(hwnd, FALSE), SYSTEM_MENU_ID,
                      MF_BYCOMMAND | (is_on() ? MF_CHECKED : MF_UNCHECKED));
    }
#endif
}

bool KeepOnTop::native_event(const QByteArray &type, void *message, qintptr *result)
{
#if defined(Q_OS_WIN)
    if (type != "windows_generic_MSG")
        return false;
    const auto *msg = static_cast<const MSG *>(message);
    if (msg->hwnd != native_window(m_window))
        return false;
    if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == SYSTEM_MENU_ID) {
        toggle();
        *result = 0;
        return true;
    }
    // Something else may have changed it: the menu shows the state as it is.
    if (msg->message == WM_INITMENU)
        update_system_menu_item();
#else
    Q_UNUSED(type);
    Q_UNUSED(message);
    Q_UNUSED(result);
#endif
    return false;
}

} // namespace kestrand
