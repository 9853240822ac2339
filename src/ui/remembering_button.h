#pragma once

#include <QList>
#include <QPixmap>
#include <QPushButton>

namespace kestrand {

// A push button painted from the last few looks it had. Its style sheet's
// text is laid out again at every paint: the calculate button moves each
// time the danger banner shows or hides, and was painted anew each time.
// Each look is painted as QPushButton paints itself, into a pixmap, and is
// kept for what decides it: size, state, kind, palette, face, text and
// style sheet.
class RememberingButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Look
    {
        QSize size;
        qreal ratio = 1;
        int state = 0;
        int features = 0;
        qint64 palette = 0;
        QFont font;
        QString text;
        QString sheet;

        bool operator==(const Look &other) const;
    };
    struct Painted
    {
        Look look;
        QPixmap pixmap;
    };
    static constexpr qsizetype KEPT = 4;
    QList<Painted> m_looks;
};

} // namespace kestrand
