#pragma once

#include "figure_label.h"

#include <QPixmap>

namespace kestrand {

// A text of the results panel that never changes, such as a caption or the
// danger banner, painted from a picture of itself. The panel repaints all of
// them whenever it changes colour, and blending their glyphs again was
// about a tenth of a danger banner's show or hide. The picture is taken
// after a paint, outside it, and kept while what decides the look stays:
// size, scale, colours, face, text, alignment, margins and whether it is
// enabled.
class CaptionLabel : public FigureLabel
{
    Q_OBJECT

public:
    using FigureLabel::FigureLabel;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Look
    {
        QSize size;
        qreal ratio = 0;
        qint64 palette = 0;
        int colour_group = 0;
        QFont font;
        QString text;
        int alignment = 0;
        QMargins margins;
        bool enabled = false;

        bool operator==(const Look &other) const;
    };
    [[nodiscard]] Look look() const;
    void take_picture();

    Look m_look;
    QPixmap m_picture;
    bool m_taking = false;
    bool m_asked = false;
};

} // namespace kestrand
