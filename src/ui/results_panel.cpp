#include "results_panel.h"

#include "caption_label.h"
#include "figure_grid.h"
#include "figure_label.h"
#include "hint_filter.h"
#include "palette.h"
#include "theme.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace kestrand {

namespace {

constexpr QLatin1StringView LOTS_CAPTION("LOT SIZE");
constexpr QLatin1StringView RISK_CAPTION("RISK AMOUNT");
constexpr QLatin1StringView FAILS_CAPTION("TRADES LEFT");

// The widest risk amount the panel makes room for at its smallest.
constexpr QLatin1StringView WIDEST_RISK_AMOUNT("$10,000.00");

struct StaleTexts
{
    QString note;
    QString refusal;
};

StaleTexts stale_texts(ResultsPanel::Stale stale)
{
    if (stale == ResultsPanel::Stale::Unreadable)
        return {QStringLiteral("Figures for the last readable input"),
                QStringLiteral("Not copied: an input is not a number")};
    return {QStringLiteral("No figures for these inputs"),
            QStringLiteral("Not copied: no figures for these inputs")};
}

// Figures kept for an earlier input: white halfway to the panel's colour.
QRgb dimmed(QRgb background)
{
    const auto half = [](int a, int b) { return (a + b) / 2; };
    return qRgb(half(qRed(COLOR_WHITE), qRed(background)),
                half(qGreen(COLOR_WHITE), qGreen(background)),
                half(qBlue(COLOR_WHITE), qBlue(background)));
}

// Long enough to read "Copied 5.00", short enough not to linger.
constexpr auto COPIED_SHOWN = std::chrono::milliseconds(1500);

template<typename Label = QLabel>
Label *create_label(QWidget *parent, const QString &text, const QFont &font, QRgb fg, QRgb bg)
{
    auto *label = new Label(text, parent);
    label->setFont(font);
    set_background(label, bg);
    set_foreground(label, fg);
    return label;
}

// A white figure on navy with a margin below it; it reads out its text and
// says which figure it is.
FigureLabel *create_value(QWidget *parent, const QString &name, const QString &text,
                          const QFont &font, int margin_below, const QString &caption)
{
    auto *value = new FigureLabel(text, parent);
    value->setFont(font);
    // The panel's own colour, navy or red: a figure takes it from the panel,
    // so that a change of colour sets one palette, not four.
    value->setAutoFillBackground(true);
    set_foreground(value, COLOR_WHITE);
    value->setObjectName(name);
    value->setContentsMargins(0, 0, 0, margin_below);
    value->setAccessibleName(text);
    value->setAccessibleDescription(caption);
    return value;
}

} // namespace

ResultsPanel::ResultsPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("result_frame"));
    set_background(this, COLOR_NAVY);

    auto *grid = new FigureGrid(this);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->share_leftover_width();

    // The captions and the banner are painted again with every change of the
    // panel's colour: laid out once, and painted from a picture.
    grid->add_cell(create_label<CaptionLabel>(this, LOTS_CAPTION, make_font(FONT_RESULT_LABEL),
                                              COLOR_GOLD, COLOR_NAVY),
                   0, 0, 1, 2, Qt::AlignHCenter | Qt::AlignBottom);
    m_lbl_lots = create_value(this, QStringLiteral("lbl_lots"), QStringLiteral("0.00"),
                              make_font(36, true), 15, LOTS_CAPTION);
    // A click on the figure copies it, which the trader would otherwise
    // retype; the hand shows over the figure, not the rest of its row.
    m_lbl_lots->setMouseTracking(true);
    m_lbl_lots->installEventFilter(this);
    grid->add_figure(m_lbl_lots, 1, 0, 1, 2);

    grid->add_cell(create_label<CaptionLabel>(this, RISK_CAPTION, make_font(FONT_RESULT_LABEL),
                                              COLOR_RESULT_CAPTION, COLOR_NAVY),
                   2, 0, Qt::AlignCenter);
    grid->add_cell(create_label<CaptionLabel>(this, FAILS_CAPTION, make_font(FONT_RESULT_LABEL),
                                              COLOR_RESULT_CAPTION, COLOR_NAVY),
                   2, 1, Qt::AlignCenter);
    m_lbl_risk_amt = create_value(this, QStringLiteral("lbl_risk_amt"), QStringLiteral("$0.00"),
                                  make_font(FONT_RESULT_VAL), 10, RISK_CAPTION);
    grid->add_figure(m_lbl_risk_amt, 3, 0);
    m_lbl_fails = create_value(this, QStringLiteral("lbl_fails"), QStringLiteral("--"),
                               make_font(FONT_RESULT_VAL), 10, FAILS_CAPTION);
    grid->add_figure(m_lbl_fails, 3, 1);

    m_lbl_warning =
        create_label<CaptionLabel>(this, QStringLiteral("⚠️ CRITICAL RISK DETECTED"),
                                   make_emoji_font(10, true), COLOR_WHITE, COLOR_DANGER);
    m_lbl_warning->setObjectName(QStringLiteral("lbl_warning"));
    m_lbl_warning->setAlignment(Qt::AlignCenter);
    m_lbl_warning->setContentsMargins(0, 2, 0, 2);
    m_lbl_warning->hide();
    grid->add_cell(m_lbl_warning, 4, 0, 1, 2);

    create_copied_confirmation();

    m_lbl_stale =
        create_label(this, QString(), make_font(FONT_RESULT_LABEL), COLOR_NAVY, COLOR_WHITE);
    m_lbl_stale->setObjectName(QStringLiteral("lbl_stale"));
    m_lbl_stale->setContentsMargins(8, 3, 8, 3);
    m_lbl_stale->hide();
}

// Shown under the lot size for a moment after a copy. A tool tip would go
// with the first focus or activation change, such as the one that follows
// the panel's menu closing.
void ResultsPanel::create_copied_confirmation()
{
    m_lbl_copied =
        create_label(this, QString(), make_font(FONT_RESULT_LABEL), COLOR_NAVY, COLOR_GOLD);
    m_lbl_copied->setObjectName(QStringLiteral("lbl_copied"));
    m_lbl_copied->setContentsMargins(8, 3, 8, 3);
    m_lbl_copied->hide();
    m_copied_timer = new QTimer(this);
    m_copied_timer->setSingleShot(true);
    m_copied_timer->setInterval(COPIED_SHOWN);
    connect(m_copied_timer, &QTimer::timeout, m_lbl_copied, &QWidget::hide);
}

void ResultsPanel::show_figures(const calc::PanelText &figures)
{
    m_lbl_lots->set_figure(QString::fromStdString(figures.lots));
    m_lbl_risk_amt->set_figure(QString::fromStdString(figures.risk_amount));
    m_lbl_fails->set_figure(QString::fromStdString(figures.trades_left));
    set_danger(figures.danger);
}

QString ResultsPanel::lot_size_text() const
{
    return m_lbl_lots->text();
}

QString ResultsPanel::all_text() const
{
    return QStringLiteral("%1: %2\n%3: %4\n%5: %6")
        .arg(LOTS_CAPTION, m_lbl_lots->text(), RISK_CAPTION, m_lbl_risk_amt->text(), FAILS_CAPTION,
             m_lbl_fails->text());
}

void ResultsPanel::set_stale(Stale stale)
{
    if (stale == m_stale)
        return;
    m_stale = stale;
    colour_figures();
    const bool kept = stale != Stale::No;
    const QString note = kept ? stale_texts(stale).note : QString();
    for (QLabel *value : {m_lbl_lots, m_lbl_risk_amt, m_lbl_fails}) {
        QString caption = value->accessibleDescription().section(u',', 0, 0);
        if (kept)
            caption += QStringLiteral(", ") + note;
        value->setAccessibleDescription(caption);
    }
    m_lbl_stale->setText(note);
    m_lbl_stale->setAccessibleName(note);
    if (kept)
        place_stale_note();
    m_lbl_stale->setVisible(kept);
}

void ResultsPanel::colour_figures()
{
    const QRgb text =
        m_stale != Stale::No ? dimmed(m_danger ? COLOR_DANGER : COLOR_NAVY) : COLOR_WHITE;
    for (QLabel *value : {m_lbl_lots, m_lbl_risk_amt, m_lbl_fails})
        set_foreground(value, text);
}

// Centred on the lot size's bottom margin, as the copy confirmation, which
// covers it for a moment.
void ResultsPanel::place_stale_note()
{
    // The lot size moves and resizes with its width; the note's size is
    // measured only while it shows.
    if (m_stale == Stale::No)
        return;
    m_lbl_stale->adjustSize();
    m_lbl_stale->move((width() - m_lbl_stale->width()) / 2,
                      m_lbl_lots->geometry().bottom() - m_lbl_stale->height());
    m_lbl_stale->stackUnder(m_lbl_copied);
}

void ResultsPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    place_stale_note();
}

void ResultsPanel::copy_lot_size()
{
    copy(lot_size_text(), QStringLiteral("Copied %1").arg(lot_size_text()));
}

void ResultsPanel::copy_all()
{
    copy(all_text(), QStringLiteral("Copied all results"));
}

void ResultsPanel::copy(const QString &text, const QString &confirmation)
{
    // Figures kept for an earlier input must not reach the order ticket.
    bool copied = false;
    if (m_stale == Stale::No) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->setText(text);
        // Another program may hold the clipboard (Windows) or there may be
        // none: only what reads back was copied.
        copied = clipboard->text() == text;
    }
    m_lbl_copied->setText(copied                 ? confirmation
                          : m_stale != Stale::No ? stale_texts(m_stale).refusal
                                                 : QStringLiteral("Could not copy"));
    m_lbl_copied->setAccessibleName(m_lbl_copied->text());
    m_lbl_copied->adjustSize();
    // Centred on the lot size's bottom margin, above the captions below it.
    const QRect lots = m_lbl_lots->geometry();
    m_lbl_copied->move((width() - m_lbl_copied->width()) / 2,
                       lots.bottom() - m_lbl_copied->height());
    m_lbl_copied->raise();
    m_lbl_copied->show();
    m_copied_timer->start();
}

void ResultsPanel::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    const QAction *lots = menu.addAction(QStringLiteral("Copy lot size"));
    const QAction *all = menu.addAction(QStringLiteral("Copy all"));
    const QAction *chosen = menu.exec(event->globalPos());
    if (chosen == lots)
        copy_lot_size();
    else if (chosen == all)
        copy_all();
}

bool ResultsPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lbl_lots && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place_stale_note();
    if (watched == m_lbl_lots &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter))
        point_at_lots(static_cast<QSinglePointEvent *>(event)->position().toPoint());
    if (watched == m_lbl_lots && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        m_lbl_lots->box().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        copy_lot_size();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void ResultsPanel::point_at_lots(QPoint at)
{
    const bool over = m_lbl_lots->box().contains(at);
    if (over == m_lbl_lots->testAttribute(Qt::WA_SetCursor))
        return;
    if (over)
        m_lbl_lots->setCursor(Qt::PointingHandCursor);
    else
        m_lbl_lots->unsetCursor();
}

int ResultsPanel::hidden_banner_height() const
{
    return m_lbl_warning->isHidden() ? m_lbl_warning->sizeHint().height() : 0;
}

int ResultsPanel::hidden_banner_bound() const
{
    if (!m_lbl_warning->isHidden())
        return 0;
    // A line is as high as the highest ascent and the deepest descent of
    // the faces it uses, so no higher than their heights added: the emoji's
    // face would have to be more than twice as high as the banner's first
    // face to pass this.
    const QMargins margins = m_lbl_warning->contentsMargins();
    return 3 * QFontMetrics(m_lbl_warning->font()).height() + margins.top() + margins.bottom();
}

QSize ResultsPanel::minimumSizeHint() const
{
    const QSize shown = QFrame::minimumSizeHint();
    // The grid's two columns side by side, or the widest item across both,
    // with the risk amount as wide as the widest one would be.
    // Each relayout asks, after every key: the widest amount is measured
    // once per face.
    if (m_widest_risk_width < 0 || m_widest_risk_font != m_lbl_risk_amt->font()) {
        m_widest_risk_font = m_lbl_risk_amt->font();
        m_widest_risk_width =
            QFontMetrics(m_widest_risk_font)
                .boundingRect(QRect(0, 0, 2000, 2000), Qt::TextSingleLine, WIDEST_RISK_AMOUNT)
                .width();
    }
    const int widest_risk = m_lbl_risk_amt->minimumSizeHint().width() + m_widest_risk_width -
                            m_lbl_risk_amt->text_width();
    const auto *grid = static_cast<const FigureGrid *>(layout());
    int columns[2] = {};
    int across = 0;
    grid->for_each_item([&](int, const QLayoutItem *item, int column, int column_span) {
        int width = item->minimumSize().width();
        if (item->widget() == m_lbl_risk_amt)
            width = std::max(width, widest_risk);
        int &need = column_span > 1 ? across : columns[column];
        need = std::max(need, width);
    });
    const QMargins padding = grid->contentsMargins();
    const int width = std::max(columns[0] + columns[1], across) + padding.left() + padding.right() +
                      2 * frameWidth();
    return {std::max(shown.width(), width), shown.height()};
}

void ResultsPanel::set_danger(bool danger)
{
    if (danger == m_danger)
        return;
    m_danger = danger;
    set_background(this, danger ? COLOR_DANGER : COLOR_NAVY);
    // Shown, a widget lays out its parent at once, at the panel's old
    // height: the layout waits for the height the widgets above give it.
    layout()->setEnabled(false);
    m_lbl_warning->setVisible(danger);
    layout()->setEnabled(true);
    if (m_stale != Stale::No)
        colour_figures();
    // Laid out now at the new height: the window's repaint is already asked
    // for, and would otherwise paint the panel at its old height first and
    // again once the scrolling content follows. The widgets above it first,
    // so that the panel is laid out once, at the height they give it, not
    // also squeezed into its old one.
    updateGeometry();
    // Held at its size, the panel tells its holder itself.
    if (auto *holder = qobject_cast<HintFilter *>(parentWidget()))
        holder->check_hints();
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget())
        QCoreApplication::sendPostedEvents(widget, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
}

} // namespace kestrand
