#include "first_frame.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace kestrand {

namespace {

// Watches the window's native surface: the widgets paint and flush their
// first frame while the first expose event is handled, so work posted from
// here runs once that frame is on screen.
class FirstFrameWatcher : public QObject
{
    Q_OBJECT

public:
    FirstFrameWatcher(QWidget *window, std::function<void()> work)
        : QObject(window)
        , m_work(std::move(work))
    {
        QWindow *surface = window->windowHandle();
        if (surface->isExposed())
            post();
        else
            surface->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            post();
        }
        return false;
    }

private:
    void post()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_work();
                deleteLater();
            },
            Qt::QueuedConnection);
    }

    std::function<void()> m_work;
};

} // namespace

void after_first_frame(QWidget *window, std::function<void()> work)
{
    Q_ASSERT(window->isWindow());
    window->winId(); // the native surface exists from here on
    new FirstFrameWatcher(window, std::move(work));
}

} // namespace kestrand

#include "first_frame.moc"
