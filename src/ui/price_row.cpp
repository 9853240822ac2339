#include "price_row.h"

#include "form_parts.h"
#include "layout_helper.h"
#include "palette.h"
#include "position_size.h"
#include "theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>

namespace kestrand {

PriceRow::PriceRow(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("price_frame"));
    set_background(this, COLOR_NAVY);
    QHBoxLayout *layout = row(this, {10, 8, 10, 8});

    m_lbl_price = new QLabel(this);
    m_lbl_price->setObjectName(QStringLiteral("lbl_price"));
    m_lbl_price->setFont(make_font(11, true));
    set_foreground(m_lbl_price, COLOR_GOLD);
    m_lbl_price->setAccessibleDescription(QStringLiteral("Live price"));
    show_state(PriceState::NothingChosen, 0);
    layout->addWidget(m_lbl_price, 1, Qt::AlignLeft | Qt::AlignVCenter);

    QPushButton *btn_refresh = create_flat_button(
        this, QStringLiteral("↻"), QStringLiteral("btn_refresh"), make_font(10, true),
        button_sheet(COLOR_WHITE, COLOR_REFRESH_BG, COLOR_NAVY, COLOR_GOLD,
                     QStringLiteral("2px 0px"), false));
    btn_refresh->setAccessibleName(QStringLiteral("Refresh price"));
    // Three characters wide.
    btn_refresh->setFixedWidth(QFontMetrics(btn_refresh->font()).horizontalAdvance(u'0') * 3 + 8);
    connect(btn_refresh, &QPushButton::clicked, this, &PriceRow::refresh_clicked);
    layout->addWidget(btn_refresh, 0, Qt::AlignRight | Qt::AlignVCenter);
}

QString PriceRow::text() const
{
    return m_lbl_price->text();
}

void PriceRow::show_state(PriceState state, double price)
{
    QString text;
    switch (state) {
    case PriceState::NothingChosen:
        text = QStringLiteral("Live Price: --");
        break;
    case PriceState::HeadingChosen:
        text = QStringLiteral("Select an Asset");
        break;
    case PriceState::Price:
        text = QStringLiteral("Live: ") + QString::fromStdString(calc::format_grouped2(price));
        break;
    case PriceState::PriceError:
        text = QStringLiteral("Price Error");
        break;
    case PriceState::NoLiveData:
        text = QStringLiteral("Restart app to fix!");
        // Red from now on, whatever the row says next.
        set_foreground(m_lbl_price, COLOR_PRICE_UNAVAILABLE);
        break;
    }
    m_lbl_price->setText(text);
    m_lbl_price->setAccessibleName(text);
}

void PriceRow::set_detail(const QString &detail)
{
    m_lbl_price->setToolTip(detail);
}

void PriceRow::show_held_back(const QString &detail)
{
    QToolTip::showText(m_lbl_price->mapToGlobal(QPoint(0, m_lbl_price->height())), detail,
                       m_lbl_price);
}

} // namespace kestrand
