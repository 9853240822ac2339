#include "keep_on_top.h"

#include "keep_on_top_native.h"

#include <QWidget>
#include <QWindow>

namespace kestrand {

KeepOnTop::KeepOnTop(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    native::add_keep_on_top_item(this, window);
}

bool KeepOnTop::is_on() const
{
    if (const std::optional<bool> on = native::is_kept_on_top(m_window))
        return *on;
    return m_window->windowHandle() &&
           m_window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}

void KeepOnTop::toggle()
{
    if (native::toggle_kept_on_top(m_window))
        return;
    // On the window itself, not the widget: QWidget::setWindowFlag would make
    // the native window again, hidden, elsewhere and without focus.
    if (QWindow *window = m_window->windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, !is_on());
}

bool KeepOnTop::native_event(const QByteArray &type, void *message, qintptr *result)
{
    return native::keep_on_top_event(m_window, type, message, result);
}

} // namespace kestrand
