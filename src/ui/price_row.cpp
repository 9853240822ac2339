/*
 * Puts the live price's state into words on one label and in its tool tip, and passes the refresh
 * button's click on as a signal. The label's text and its tool tip are set by separate calls, so a
 * caller whose news touches both has to make both. Tool tip wording is built afresh from the
 * Detail given, and none of that Detail is stored. The label's switch to red is the one change
 * that later calls do not undo.
 */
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

namespace {

// Milliseconds are cut off, not rounded: 12:00:59.998 reads 12:00:59. An invalid time gives an
// empty string, so callers need a time that is set.
QString clock_time(const QDateTime &when)
{
    return when.toString(QStringLiteral("HH:mm:ss"));
}

// Why there is no price, in a few words.
QString reason(PriceRow::Failure failure, int http_status)
{
    using Failure = PriceRow::Failure;
    // None leaves the switch and gives an empty text, so a Detail that says Failed needs a real
    // failure with it.
    switch (failure) {
    case Failure::None:
        break;
    case Failure::Timeout:
        return QStringLiteral("No answer from the price service within the time limit");
    case Failure::Network:
        return QStringLiteral("No connection to the price service");
    case Failure::TooManyRequests:
        return QStringLiteral("The price service refused: too many requests");
    case Failure::ServiceError:
        return QStringLiteral("The price service failed (HTTP %1)").arg(http_status);
    case Failure::NoPrice:
        // The status is named only when it is not the plain 200: an answer with 204 and no price
        // ends in "(HTTP 204)".
        return http_status == 200
                   ? QStringLiteral("The answer held no price")
                   : QStringLiteral("The answer held no price (HTTP %1)").arg(http_status);
    }
    return {};
}

// What the detail says after the last price, if any.
QString said(const PriceRow::Detail &detail)
{
    using Said = PriceRow::Detail::Said;
    switch (detail.said) {
    case Said::Nothing:
        break;
    case Said::Received:
        return QStringLiteral("Received at %1").arg(clock_time(detail.at));
    case Said::Failed: {
        // With the half second added below, a next try at 12:00:59.700 is announced as 12:01:00,
        // where cutting off alone would say 12:00:59.
        QString text = QStringLiteral("%1 at %2")
                           .arg(reason(detail.failure, detail.http_status), clock_time(detail.at));
        // To the nearest second: the tick may come a few milliseconds either
        // way.
        if (detail.next_try.isValid())
            text +=
                QStringLiteral(". Next try at %1").arg(clock_time(detail.next_try.addMSecs(500)));
        return text;
    }
    case Said::Offline:
        return QStringLiteral("No network since %1: the price is asked for again once the "
                              "machine is online")
            .arg(clock_time(detail.at));
    case Said::NoAnswerYet:
        return QStringLiteral("No answer yet from the price service");
    }
    return {};
}

// Puts the last price, if there is one, before the words from said(). The result is empty when
// there is neither, and last_received is read only along with a last price.
QString detail_text(const PriceRow::Detail &detail)
{
    QString why = said(detail);
    if (!detail.last_price)
        return why;
    QString text = QStringLiteral("Last price %1, received at %2")
                       .arg(QString::fromStdString(calc::format_grouped2(*detail.last_price)),
                            clock_time(detail.last_received));
    if (!why.isEmpty())
        text += QStringLiteral(". ") + why;
    return text;
}

} // namespace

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
    // Needs the label created above; the 0 is not read in this state.
    show_state(State::NothingChosen, 0);
    layout->addWidget(m_lbl_price, 1, Qt::AlignLeft | Qt::AlignVCenter);

    QPushButton *btn_refresh = create_flat_button(
        this, QStringLiteral("↻"), QStringLiteral("btn_refresh"), make_font(10, true),
        ButtonLook{COLOR_WHITE, COLOR_REFRESH_BG, COLOR_NAVY, COLOR_GOLD, QMargins(0, 2, 0, 2)});
    // The button's text is a bare arrow, so a screen reader needs words.
    btn_refresh->setAccessibleName(QStringLiteral("Refresh price"));
    // Three characters wide.
    btn_refresh->setFixedWidth(QFontMetrics(btn_refresh->font()).horizontalAdvance(u'0') * 3 + 8);
    // Signal to signal: the row fetches nothing itself, and whoever listens decides what a click
    // does.
    connect(btn_refresh, &QPushButton::clicked, this, &PriceRow::refresh_clicked);
    layout->addWidget(btn_refresh, 0, Qt::AlignRight | Qt::AlignVCenter);
}

// The price is read only for State::Price; other states ignore it.
void PriceRow::show_state(State state, double price)
{
    QString text;
    switch (state) {
    case State::NothingChosen:
        text = QStringLiteral("Live Price: --");
        break;
    case State::HeadingChosen:
        text = QStringLiteral("Select an Asset");
        break;
    case State::Price:
        text = QStringLiteral("Live: ") + QString::fromStdString(calc::format_grouped2(price));
        break;
    case State::PriceError:
        text = QStringLiteral("Price Error");
        break;
    case State::NoLiveData:
        text = QStringLiteral("Restart app to fix!");
        // Red from now on, whatever the row says next.
        set_foreground(m_lbl_price, COLOR_PRICE_UNAVAILABLE);
        break;
    }
    m_lbl_price->setText(text);
    // The accessible name follows the text, while the description set in the constructor stays
    // "Live price".
    m_lbl_price->setAccessibleName(text);
}

void PriceRow::set_detail(const Detail &detail)
{
    m_lbl_price->setToolTip(detail_text(detail));
}

void PriceRow::show_held_back(const Detail &detail)
{
    // Opens at the label's lower left corner without waiting for the mouse to rest there. The tool
    // tip stored by set_detail() stays as it was.
    QToolTip::showText(m_lbl_price->mapToGlobal(QPoint(0, m_lbl_price->height())),
                       detail_text(detail), m_lbl_price);
}

} // namespace kestrand
