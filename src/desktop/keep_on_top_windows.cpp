// Keeping on top on Windows: the topmost style, set with SetWindowPos, and
// the "Keep on top" item of the window's system menu.

#include "keep_on_top_native.h"

#include "keep_on_top.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <qt_windows.h>

namespace kestrand::native {

namespace {

bool on_windows()
{
    return QGuiApplication::platformName() == QLatin1String("windows");
}

// The native window once made, never making it: asked from inside its making
// (the native event filter sees the messages CreateWindowEx sends), winId()
// would make it again and the first one would fail.
HWND native_window(const QWidget *window)
{
    return reinterpret_cast<HWND>(window->internalWinId());
}

bool is_topmost(HWND hwnd)
{
    return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

void update_system_menu_item(HWND hwnd)
{
    CheckMenuItem(GetSystemMenu(hwnd, FALSE), KeepOnTop::SYSTEM_MENU_ID,
                  MF_BYCOMMAND | (is_topmost(hwnd) ? MF_CHECKED : MF_UNCHECKED));
}

void add_system_menu_item(const QWidget *window)
{
    const HWND hwnd = native_window(window);
    if (!hwnd)
        return;
    const HMENU menu = GetSystemMenu(hwnd, FALSE);
    if (!menu || GetMenuState(menu, KeepOnTop::SYSTEM_MENU_ID, MF_BYCOMMAND) != UINT(-1))
        return; // none, or there already
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, KeepOnTop::SYSTEM_MENU_ID, L"Keep on top");
    update_system_menu_item(hwnd);
}

// The system menu belongs to the native window, which may come later, or
// anew: each one gets the item.
class SystemMenuItem : public QObject
{
    Q_OBJECT

public:
    SystemMenuItem(QObject *owner, QWidget *window)
        : QObject(owner)
        , m_window(window)
    {
        window->installEventFilter(this);
        add_system_menu_item(window);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::WinIdChange)
            add_system_menu_item(m_window);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};

} // namespace

void add_keep_on_top_item(QObject *owner, QWidget *window)
{
    if (on_windows())
        new SystemMenuItem(owner, window);
}

std::optional<bool> is_kept_on_top(const QWidget *window)
{
    if (!on_windows())
        return std::nullopt;
    const HWND hwnd = native_window(window);
    return hwnd && is_topmost(hwnd);
}

bool toggle_kept_on_top(QWidget *window)
{
    if (!on_windows())
        return false;
    // The platform's own call: the same window, where it is, as active as it
    // was.
    if (const HWND hwnd = native_window(window)) {
        SetWindowPos(hwnd, is_topmost(hwnd) ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        update_system_menu_item(hwnd);
    }
    return true;
}

// Windows sends the menu's command to the window itself, past the event loop.
bool keep_on_top_event(QWidget *window, const QByteArray &type, void *message, qintptr *result)
{
    if (type != "windows_generic_MSG")
        return false;
    const auto *msg = static_cast<const MSG *>(message);
    if (msg->hwnd != native_window(window))
        return false;
    if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == KeepOnTop::SYSTEM_MENU_ID) {
        toggle_kept_on_top(window);
        *result = 0;
        return true;
    }
    // Something else may have changed it: the menu shows the state as it is.
    if (msg->message == WM_INITMENU)
        update_system_menu_item(msg->hwnd);
    return false;
}

} // namespace kestrand::native

#include "keep_on_top_windows.moc"
