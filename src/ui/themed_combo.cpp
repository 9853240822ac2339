/*
 * Draws the closed field entirely from a stored copy of the theme and hands the same colours to
 * the pop-up list through palettes. set_colors is the way in for a new theme: it stores the copy,
 * schedules a repaint and restyles a list that has been opened before. A list that has not been
 * opened yet picks up the stored colours in showPopup, just before it appears.
 */
#include "themed_combo.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

namespace kestrand {

namespace {
constexpr int ARROW_BOX = 20;
constexpr int TEXT_PAD = 6;
constexpr int FIELD_PAD_Y = 5;
} // namespace

ThemedCombo::ThemedCombo(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    set_colors(LIGHT_THEME);
}

void ThemedCombo::set_colors(const ThemePalette &theme)
{
    m_colors = theme;
    QPalette palette = this->palette();
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, theme.input_bg);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, theme.text_main);
    setPalette(palette);
    // The list is built the first time it opens, not with the window.
    if (m_list_built)
        style_list();
    update();
}

// The list is a separate window that does not inherit the field's palette,
// so it gets the colours itself, whenever they change and before it shows.
void ThemedCombo::style_list()
{
    // From the first opening on, set_colors restyles the list too, so a theme change reaches one
    // that is already open.
    m_list_built = true;
    QAbstractItemView *list = view();
    QPalette palette = list->palette();
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase})
        palette.setColor(role, m_colors.input_bg);
    for (auto role : {QPalette::WindowText, QPalette::Text})
        palette.setColor(role, m_colors.text_main);
    list->setPalette(palette);
    // The view sits inside a pop-up frame, whose visible edges would otherwise keep their former
    // colours.
    if (QWidget *container = list->parentWidget())
        container->setPalette(palette);
}

void ThemedCombo::showPopup()
{
    style_list();
    QComboBox::showPopup();
}

QSize ThemedCombo::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The width follows a fixed sample of thirteen letters, not the entries, so filling the list
    // never shifts the layout. The last 2 in the height is the one-pixel frame above and below.
    return {TEXT_PAD * 2 + ARROW_BOX + metrics.horizontalAdvance(QStringLiteral("XXXXXXXXXXXXX")),
            metrics.height() + 2 * FIELD_PAD_Y + 2};
}

QSize ThemedCombo::minimumSizeHint() const
{
    return {ARROW_BOX * 2, sizeHint().height()};
}

void ThemedCombo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect outer = rect();
    painter.fillRect(outer, QColor(m_colors.border));
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    painter.fillRect(inner, QColor(m_colors.input_bg));

    // QRect::right() is the last pixel inside, hence the + 1. In a field 100 wide, inner spans 1
    // to 98, the arrow box 79 to 98 and the text 7 to 72.
    const QRect arrow_box(inner.right() - ARROW_BOX + 1, inner.top(), ARROW_BOX, inner.height());
    const QRect text_box = inner.adjusted(TEXT_PAD, 0, -ARROW_BOX - TEXT_PAD, 0);
    painter.setPen(QColor(m_colors.text_main));
    painter.setFont(font());
    painter.drawText(text_box, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(currentText(), Qt::ElideRight, text_box.width()));

    const QPointF centre = QRectF(arrow_box).center();
    QPainterPath arrow;
    arrow.moveTo(centre.x() - 4.5, centre.y() - 2);
    arrow.lineTo(centre.x() + 4.5, centre.y() - 2);
    arrow.lineTo(centre.x(), centre.y() + 3);
    arrow.closeSubpath();
    // Switched on only for the sloping sides of the triangle; the rectangles above lie on whole
    // pixels.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(arrow, QColor(m_colors.arrow));
}

} // namespace kestrand
