#include "results_panel.h"

#include "palette.h"
#include "theme.h"

#include <QGridLayout>
#include <QLabel>

namespace kestrand {

namespace {

QLabel *make_label(QWidget *parent, const QString &text, const QFont &font, QRgb fg, QRgb bg)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    set_background(label, bg);
    set_foreground(label, fg);
    return label;
}

// A value label reads out its text and says which figure it is.
void describe(QLabel *value, const QString &caption)
{
    value->setAccessibleName(value->text());
    value->setAccessibleDescription(caption);
}

} // namespace

ResultsPanel::ResultsPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("result_frame"));
    set_background(this, COLOR_NAVY);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    const QString lots_caption = QStringLiteral("LOT SIZE");
    const QString risk_caption = QStringLiteral("RISK AMOUNT");
    const QString fails_caption = QStringLiteral("TRADES LEFT");

    grid->addWidget(
        make_label(this, lots_caption, make_font(FONT_RESULT_LABEL), COLOR_GOLD, COLOR_NAVY), 0, 0,
        1, 2, Qt::AlignHCenter | Qt::AlignBottom);

    m_lbl_lots =
        make_label(this, QStringLiteral("0.00"), make_font(36, true), COLOR_WHITE, COLOR_NAVY);
    m_lbl_lots->setObjectName(QStringLiteral("lbl_lots"));
    m_lbl_lots->setContentsMargins(0, 0, 0, 15);
    grid->addWidget(m_lbl_lots, 1, 0, 1, 2, Qt::AlignCenter);

    grid->addWidget(make_label(this, risk_caption, make_font(FONT_RESULT_LABEL),
                               COLOR_RESULT_CAPTION, COLOR_NAVY),
                    2, 0, Qt::AlignCenter);
    grid->addWidget(make_label(this, fails_caption, make_font(FONT_RESULT_LABEL),
                               COLOR_RESULT_CAPTION, COLOR_NAVY),
                    2, 1, Qt::AlignCenter);

    m_lbl_risk_amt = make_label(this, QStringLiteral("$0.00"), make_font(FONT_RESULT_VAL),
                                COLOR_WHITE, COLOR_NAVY);
    m_lbl_risk_amt->setObjectName(QStringLiteral("lbl_risk_amt"));
    m_lbl_risk_amt->setContentsMargins(0, 0, 0, 10);
    grid->addWidget(m_lbl_risk_amt, 3, 0, Qt::AlignCenter);

    m_lbl_fails =
        make_label(this, QStringLiteral("--"), make_font(FONT_RESULT_VAL), COLOR_WHITE, COLOR_NAVY);
    m_lbl_fails->setObjectName(QStringLiteral("lbl_fails"));
    m_lbl_fails->setContentsMargins(0, 0, 0, 10);
    grid->addWidget(m_lbl_fails, 3, 1, Qt::AlignCenter);

    m_lbl_warning = make_label(this, QStringLiteral("⚠️ CRITICAL RISK DETECTED"),
                               make_emoji_font(10, true), COLOR_WHITE, COLOR_DANGER);
    m_lbl_warning->setObjectName(QStringLiteral("lbl_warning"));
    m_lbl_warning->setAlignment(Qt::AlignCenter);
    m_lbl_warning->setContentsMargins(0, 2, 0, 2);
    m_lbl_warning->hide();
    grid->addWidget(m_lbl_warning, 4, 0, 1, 2);

    describe(m_lbl_lots, lots_caption);
    describe(m_lbl_risk_amt, risk_caption);
    describe(m_lbl_fails, fails_caption);
}

void ResultsPanel::show_figures(const calc::PanelText &figures)
{
    const auto show = [](QLabel *label, const std::string &text) {
        const QString value = QString::fromStdString(text);
        label->setText(value);
        label->setAccessibleName(value);
    };
    show(m_lbl_lots, figures.lots);
    show(m_lbl_risk_amt, figures.risk_amount);
    show(m_lbl_fails, figures.trades_left);
    set_danger(figures.danger);
}

int ResultsPanel::tallest_height() const
{
    const int height = sizeHint().height();
    return m_lbl_warning->isHidden() ? height + m_lbl_warning->sizeHint().height() : height;
}

void ResultsPanel::set_danger(bool danger)
{
    if (danger == m_danger)
        return;
    m_danger = danger;
    const QRgb bg = danger ? COLOR_DANGER : COLOR_NAVY;
    for (QWidget *widget :
         {static_cast<QWidget *>(this), static_cast<QWidget *>(m_lbl_lots),
          static_cast<QWidget *>(m_lbl_risk_amt), static_cast<QWidget *>(m_lbl_fails)})
        set_background(widget, bg);
    m_lbl_warning->setVisible(danger);
}

} // namespace kestrand
