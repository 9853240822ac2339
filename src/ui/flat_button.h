#pragma once

#include <QMargins>
#include <QPushButton>
#include <QRgb>
#include <QTextLayout>

namespace kestrand {

// A flat button's colours at rest and while pressed, its padding around the
// text, and whether it looks pressed while the pointer is over it.
struct ButtonLook
{
    QRgb fg;
    QRgb bg;
    QRgb pressed_fg;
    QRgb pressed_bg;
    QMargins padding;
    bool hover_like_pressed = false;
};

// A push button painted as one flat block of colour with its text centred,
// and sized as its text plus the padding. It paints itself rather than
// through a style sheet, whose engine costs start-up time and memory, and
// lays its text out once per text and face: the calculate button is
// painted again wherever the danger banner moves it.
class FlatButton : public QPushButton
{
    Q_OBJECT

public:
    FlatButton(const QString &text, const ButtonLook &look, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // A text QPainter lays out itself: empty, or with a mnemonic's ampersand.
    [[nodiscard]] bool painter_lays_out() const;
    const QTextLayout &laid_out() const;

    ButtonLook m_look;
    // Measured and painted from the same layout: shaping the theme button's
    // emoji decodes its colour bitmap each time.
    mutable QTextLayout m_layout;
    mutable QString m_laid_out_text;
    mutable QFont m_laid_out_font;
};

} // namespace kestrand
