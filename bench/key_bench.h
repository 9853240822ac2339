#pragma once

// What the key benchmarks share: the platform they run on and a watch for
// a widget's next paint.

#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <QtGlobal>

namespace kestrand::bench {

// The platform QT_QPA_PLATFORM names; offscreen when unset. Before the
// application is made.
inline void default_to_offscreen()
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
}

// Notes when the widget it watches has been painted.
class PaintWatch : public QObject
{
public:
    using QObject::QObject;
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

} // namespace kestrand::bench
