/*
 * Builds a band with two centred lines of text and a button that floats above them. The text is
 * placed by the band's column layout, but the button is outside it, so its position is computed
 * again on every resize and every change of symbol. A click on the button is passed on as the
 * band's own signal; the band does not change its symbol until set_dark is called.
 */
#include "header_band.h"

#include "form_parts.h"
#include "layout_helper.h"
#include "palette.h"
#include "theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrand {

HeaderBand::HeaderBand(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("header_frame"));
    set_background(this, COLOR_NAVY);
    QVBoxLayout *layout = column(this, {0, 15, 0, 15});

    auto *title = new QLabel(QStringLiteral("THE MORROWVALE"), this);
    title->setObjectName(QStringLiteral("lbl_title"));
    title->setFont(make_font(FONT_HEADER));
    set_foreground(title, COLOR_GOLD);
    layout->addWidget(title, 0, Qt::AlignHCenter);

    auto *subtitle = new QLabel(QStringLiteral("Prop Firm Risk Protocol"), this);
    subtitle->setObjectName(QStringLiteral("lbl_subtitle"));
    subtitle->setFont(make_font(10, false));
    set_foreground(subtitle, COLOR_WHITE);
    layout->addWidget(subtitle, 0, Qt::AlignHCenter);

    // Laid over the band rather than in its layout.
    m_btn_theme = create_flat_button(
        this, QStringLiteral("🌙"), QStringLiteral("btn_theme"), make_emoji_font(12, false),
        ButtonLook{COLOR_WHITE, COLOR_NAVY, COLOR_WHITE, COLOR_NAVY, QMargins(6, 2, 6, 2)});
    m_btn_theme->setAccessibleName(QStringLiteral("Switch theme"));
    connect(m_btn_theme, &QPushButton::clicked, this, &HeaderBand::theme_clicked);
}

void HeaderBand::set_dark(bool dark)
{
    m_btn_theme->setText(dark ? QStringLiteral("☀️") : QStringLiteral("🌙"));
    // The two symbols may differ in width, so the button is sized and centred again for the new
    // one.
    place_theme_button();
}

void HeaderBand::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    place_theme_button();
}

void HeaderBand::place_theme_button()
{
    // The size must be settled first, as the move below uses it. In a band of 400 by 80 the centre
    // is (368, 40), so a button of 30 by 24 gets its top left at (353, 28).
    m_btn_theme->adjustSize();
    const QPoint centre(qRound(width() * 0.92), qRound(height() * 0.5));
    m_btn_theme->move(centre - QPoint(m_btn_theme->width() / 2, m_btn_theme->height() / 2));
    m_btn_theme->raise();
}

} // namespace kestrand
