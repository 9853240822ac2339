#include "kestrand_app.h"

#include "app_info.h"
#include "asset_catalogue.h"
#include "fixed_area_fold.h"
#include "frame_theme.h"
#include "keep_on_top.h"
#include "modern_entry.h"
#include "palette.h"
#include "position_size.h"
#include "price_feed.h"
#include "results_panel.h"
#include "screen_fit.h"
#include "scrolling_area.h"
#include "themed_combo.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrand {

namespace {

// Around the results panel and the calculate button at the end of the
// scrolling content.
constexpr QMargins RESULT_FRAME_MARGIN{15, 20, 15, 20};
constexpr QMargins BTN_CALC_MARGIN{15, 0, 15, 30};

// Adds child under the widgets already stacked in parent, with a margin
// outside it (left, top, right, bottom) through which the parent shows.
void stack(QWidget *parent, QWidget *child, QMargins margin = {})
{
    auto *layout = qobject_cast<QVBoxLayout *>(parent->layout());
    Q_ASSERT(layout);
    if (margin.isNull()) {
        layout->addWidget(child);
        return;
    }
    auto *box = new QVBoxLayout();
    layout->addLayout(box);
    box->setContentsMargins(margin);
    box->setSpacing(0);
    box->addWidget(child);
}

QFrame *make_frame(QWidget *parent, const QString &name, QRgb background)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    set_background(frame, background);
    return frame;
}

QVBoxLayout *column(QWidget *widget, QMargins padding = {})
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    return layout;
}

QString button_sheet(QRgb fg, QRgb bg, QRgb pressed_fg, QRgb pressed_bg, const QString &padding,
                     bool hover_like_pressed)
{
    QString sheet = QStringLiteral("QPushButton { color: %1; background-color: %2; border: none; "
                                   "padding: %3; }"
                                   "QPushButton:pressed { color: %4; background-color: %5; }")
                        .arg(css(fg), css(bg), padding, css(pressed_fg), css(pressed_bg));
    if (hover_like_pressed)
        sheet += QStringLiteral("QPushButton:hover { color: %1; background-color: %2; }")
                     .arg(css(pressed_fg), css(pressed_bg));
    return sheet;
}

} // namespace

KestrandApp::KestrandApp(PriceFeed &price_feed, QWidget *parent)
    : QWidget(parent)
    , m_price_feed(price_feed)
{
    setObjectName(QStringLiteral("root"));
    setWindowTitle(QStringLiteral(KESTRAND_WINDOW_TITLE));
    set_background(this, COLOR_NAVY);

    // The same themed look on every platform.
    QApplication::setStyle(QStringLiteral("Fusion"));

    column(this);
    build_header();
    build_fixed_area();
    build_scrolling_area();
    // On a short window the results panel and the button must still show
    // together: the fixed area then scrolls with them.
    new FixedAreaFold(qobject_cast<QVBoxLayout *>(layout()), m_fixed_container, m_scrolling_area,
                      [this] {
                          return RESULT_FRAME_MARGIN.top() + m_result_frame->tallest_height() +
                                 RESULT_FRAME_MARGIN.bottom() + BTN_CALC_MARGIN.top() +
                                 m_btn_calc->sizeHint().height() + BTN_CALC_MARGIN.bottom();
                      });
    keep_on_screen(this, QSize(420, 800), minimum_window_size());
    set_dark_frame(this, false);

    for (QLineEdit *entry : {m_entry_balance, m_entry_sl, m_entry_risk, m_entry_asset})
        entry->installEventFilter(this);

    connect(&m_price_feed, &PriceFeed::text_changed, this, &KestrandApp::show_price_text);
    connect(&m_price_feed, &PriceFeed::live_data_missing, this,
            [this] { set_foreground(m_lbl_price, COLOR_PRICE_UNAVAILABLE); });
    connect(&m_price_feed, &PriceFeed::detail_changed, m_lbl_price, &QLabel::setToolTip);
    connect(&m_price_feed, &PriceFeed::held_back, this, &KestrandApp::show_price_held_back);
    // Anywhere in the window: the figure goes into the order ticket next.
    // Ctrl+C keeps its meaning in the inputs.
    auto *copy_lots = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), this);
    connect(copy_lots, &QShortcut::activated, m_result_frame, &ResultsPanel::copy_lot_size);
    // Above the trading platform while the trader works in its order ticket.
    m_keep_on_top = new KeepOnTop(this);
    auto *toggle_on_top = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), this);
    connect(toggle_on_top, &QShortcut::activated, m_keep_on_top, &KeepOnTop::toggle);

    // Nothing has focus at start, so no input shows the gold focus border
    // before the trader picks one.
    setFocus();
    calculate();
}

// The header and the fixed area whole, and below them room for two inputs of
// the scrolling area; wide enough that no text is cut with a five-figure risk
// amount, the scrolling content's width included (a scroll area does not pass
// its content's width on).
QSize KestrandApp::minimum_window_size() const
{
    auto *lbl_risk_amt = m_result_frame->findChild<QLabel *>(QStringLiteral("lbl_risk_amt"));
    const QString shown = lbl_risk_amt->text();
    lbl_risk_amt->setText(QStringLiteral("$10,000.00"));
    const int content_width = m_scrolling_area->widget()->minimumSizeHint().width() +
                              m_scrolling_area->verticalScrollBar()->sizeHint().width() +
                              2 * m_scrolling_area->frameWidth();
    lbl_risk_amt->setText(shown);

    const QWidget *input = m_entry_risk->parentWidget()->parentWidget()->parentWidget();
    return {std::max(minimumSizeHint().width(), content_width),
            m_header_frame->sizeHint().height() + m_fixed_container->sizeHint().height() +
                2 * (input->sizeHint().height() + 10)};
}

void KestrandApp::register_theme(QWidget *widget, ThemeRole role)
{
    m_theme.add(widget, role);
}

void KestrandApp::build_header()
{
    m_header_frame = make_frame(this, QStringLiteral("header_frame"), COLOR_NAVY);
    auto *layout = column(m_header_frame, {0, 15, 0, 15});

    auto *title = new QLabel(QStringLiteral("THE MORROWVALE"), m_header_frame);
    title->setObjectName(QStringLiteral("lbl_title"));
    title->setFont(make_font(FONT_HEADER));
    set_foreground(title, COLOR_GOLD);
    layout->addWidget(title, 0, Qt::AlignHCenter);

    auto *subtitle = new QLabel(QStringLiteral("Prop Firm Risk Protocol"), m_header_frame);
    subtitle->setObjectName(QStringLiteral("lbl_subtitle"));
    subtitle->setFont(make_font(10, false));
    set_foreground(subtitle, COLOR_WHITE);
    layout->addWidget(subtitle, 0, Qt::AlignHCenter);

    // Laid over the band rather than in its layout, at 92 % of its width.
    m_btn_theme = new QPushButton(QStringLiteral("🌙"), m_header_frame);
    m_btn_theme->setObjectName(QStringLiteral("btn_theme"));
    m_btn_theme->setFont(make_emoji_font(12, false));
    m_btn_theme->setFlat(true);
    m_btn_theme->setCursor(Qt::PointingHandCursor);
    m_btn_theme->setAccessibleName(QStringLiteral("Switch theme"));
    m_btn_theme->setStyleSheet(button_sheet(COLOR_WHITE, COLOR_NAVY, COLOR_WHITE, COLOR_NAVY,
                                            QStringLiteral("2px 6px"), false));
    connect(m_btn_theme, &QPushButton::clicked, this, &KestrandApp::toggle_theme);
    m_header_frame->installEventFilter(this);

    stack(this, m_header_frame);
}

void KestrandApp::place_theme_button()
{
    m_btn_theme->adjustSize();
    const QPoint centre(qRound(m_header_frame->width() * 0.92),
                        qRound(m_header_frame->height() * 0.5));
    m_btn_theme->move(centre - QPoint(m_btn_theme->width() / 2, m_btn_theme->height() / 2));
    m_btn_theme->raise();
}

QFrame *KestrandApp::create_spacer(QWidget *parent)
{
    QFrame *spacer = make_frame(parent, QStringLiteral("spacer"), COLOR_CREAM);
    spacer->setFixedHeight(10);
    register_theme(spacer, ThemeRole::BgMain);
    stack(parent, spacer);
    return spacer;
}

// A field's caption, stacked at the left of parent: grey Arial 8 bold.
QLabel *KestrandApp::add_caption(QWidget *parent, const QString &text, const QString &name)
{
    auto *caption = new QLabel(text, parent);
    caption->setObjectName(name);
    caption->setFont(make_font(8, true));
    set_background(caption, COLOR_CREAM);
    set_foreground(caption, COLOR_TEXT_SUB);
    register_theme(caption, ThemeRole::LabelSub);
    qobject_cast<QVBoxLayout *>(parent->layout())->addWidget(caption, 0, Qt::AlignLeft);
    return caption;
}

void KestrandApp::build_fixed_area()
{
    QFrame *fixed_container = make_frame(this, QStringLiteral("fixed_container"), COLOR_CREAM);
    m_fixed_container = fixed_container;
    register_theme(fixed_container, ThemeRole::BgMain);
    column(fixed_container);
    stack(this, fixed_container);

    create_spacer(fixed_container);
    create_section_header(fixed_container, QStringLiteral("Account & Asset"));
    build_asset_row(fixed_container);
    build_price_row(fixed_container);
    m_entry_balance =
        create_modern_input(fixed_container, QStringLiteral("Account Balance ($)"),
                            QStringLiteral("entry_balance"), QStringLiteral("100000"));
    create_spacer(fixed_container);
}

void KestrandApp::build_asset_row(QWidget *parent)
{
    QFrame *asset_frame = make_frame(parent, QStringLiteral("asset_frame"), COLOR_CREAM);
    // The drop-down inherits its font from the row: a font set on the
    // drop-down itself makes Qt build its list window at once, not on first
    // opening, which would hold up the first frame.
    asset_frame->setFont(make_font(FONT_INPUT));
    register_theme(asset_frame, ThemeRole::BgMain);
    auto *layout = column(asset_frame);
    stack(parent, asset_frame, {15, 0, 15, 10});

    QLabel *caption = add_caption(asset_frame, QStringLiteral("Select Asset"),
                                  QStringLiteral("lbl_asset_caption"));

    m_asset_combo = new ThemedCombo(asset_frame);
    m_asset_combo->setObjectName(QStringLiteral("asset_combo"));
    m_asset_combo->addItems(ASSET_DISPLAY_LIST);
    m_asset_combo->setCurrentIndex(-1);
    m_asset_combo->setCursor(Qt::PointingHandCursor);
    m_asset_combo->setAccessibleName(caption->text());
    caption->setBuddy(m_asset_combo);
    layout->addSpacing(5);
    layout->addWidget(m_asset_combo);
    m_theme.set_drop_down(m_asset_combo);
    connect(m_asset_combo, &QComboBox::currentTextChanged, &m_price_feed, &PriceFeed::set_asset);
    // activated fires for every choice, also of the entry already shown.
    connect(m_asset_combo, &QComboBox::activated, this, &KestrandApp::on_asset_select);
}

void KestrandApp::build_price_row(QWidget *parent)
{
    QFrame *price_frame = make_frame(parent, QStringLiteral("price_frame"), COLOR_NAVY);
    auto *layout = new QHBoxLayout(price_frame);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(0);
    stack(parent, price_frame, {15, 0, 15, 15});

    m_lbl_price = new QLabel(QStringLiteral("Live Price: --"), price_frame);
    m_lbl_price->setObjectName(QStringLiteral("lbl_price"));
    m_lbl_price->setFont(make_font(11, true));
    set_foreground(m_lbl_price, COLOR_GOLD);
    m_lbl_price->setAccessibleName(m_lbl_price->text());
    m_lbl_price->setAccessibleDescription(QStringLiteral("Live price"));
    layout->addWidget(m_lbl_price, 1, Qt::AlignLeft | Qt::AlignVCenter);

    auto *btn_refresh = new QPushButton(QStringLiteral("↻"), price_frame);
    btn_refresh->setObjectName(QStringLiteral("btn_refresh"));
    btn_refresh->setFont(make_font(10, true));
    btn_refresh->setFlat(true);
    btn_refresh->setCursor(Qt::PointingHandCursor);
    btn_refresh->setAccessibleName(QStringLiteral("Refresh price"));
    btn_refresh->setStyleSheet(button_sheet(COLOR_WHITE, COLOR_REFRESH_BG, COLOR_NAVY, COLOR_GOLD,
                                            QStringLiteral("2px 0px"), false));
    // Three characters wide.
    btn_refresh->setFixedWidth(QFontMetrics(btn_refresh->font()).horizontalAdvance(u'0') * 3 + 8);
    connect(btn_refresh, &QPushButton::clicked, &m_price_feed, &PriceFeed::refresh);
    layout->addWidget(btn_refresh, 0, Qt::AlignRight | Qt::AlignVCenter);
}

void KestrandApp::create_section_header(QWidget *parent, const QString &text)
{
    QFrame *row = make_frame(parent, QStringLiteral("section_row"), COLOR_CREAM);
    register_theme(row, ThemeRole::BgMain);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    stack(parent, row, {15, 15, 15, 5});

    auto *title = new QLabel(text, row);
    title->setObjectName(QStringLiteral("section_title"));
    title->setFont(make_font(10, true));
    set_background(title, COLOR_CREAM);
    set_foreground(title, COLOR_NAVY);
    register_theme(title, ThemeRole::LabelMain);
    layout->addWidget(title);

    QFrame *line = make_frame(row, QStringLiteral("section_line"), COLOR_BORDER_DEFAULT);
    line->setFixedHeight(1);
    register_theme(line, ThemeRole::Line);
    layout->addSpacing(10);
    layout->addWidget(line, 1, Qt::AlignVCenter);
}

QLineEdit *KestrandApp::create_modern_input(QWidget *parent, const QString &label_text,
                                            const QString &attr_name, const QString &default_val)
{
    QFrame *container = make_frame(parent, attr_name + QStringLiteral("_container"), COLOR_CREAM);
    register_theme(container, ThemeRole::BgMain);
    auto *layout = column(container);
    stack(parent, container, {15, 0, 15, 10});

    QLabel *caption = add_caption(container, label_text, attr_name + QStringLiteral("_caption"));
    layout->addSpacing(2);

    QFrame *border =
        make_frame(container, attr_name + QStringLiteral("_border"), COLOR_BORDER_DEFAULT);
    register_theme(border, ThemeRole::InputBorder);
    column(border, {1, 1, 1, 1});
    layout->addWidget(border);

    QFrame *inner = make_frame(border, attr_name + QStringLiteral("_inner"), COLOR_WHITE);
    register_theme(inner, ThemeRole::InputInner);
    column(inner, {8, 8, 8, 8});
    stack(border, inner);

    auto *entry = new ModernEntry(inner);
    entry->setObjectName(attr_name);
    entry->setFont(make_font(FONT_INPUT));
    set_background(entry, COLOR_WHITE);
    set_foreground(entry, COLOR_TEXT_MAIN);
    entry->set_cursor_color(COLOR_BLACK);
    entry->setText(default_val);
    entry->setAccessibleName(label_text);
    caption->setBuddy(entry);
    register_theme(entry, ThemeRole::InputEntry);
    stack(inner, entry);
    return entry;
}

void KestrandApp::build_scrolling_area()
{
    QFrame *canvas_container = make_frame(this, QStringLiteral("canvas_container"), COLOR_CREAM);
    register_theme(canvas_container, ThemeRole::BgMain);
    auto *outer = new QHBoxLayout(canvas_container);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    qobject_cast<QVBoxLayout *>(layout())->addWidget(canvas_container, 1);

    auto *canvas = new ScrollingArea(canvas_container);
    m_scrolling_area = canvas;
    canvas->setObjectName(QStringLiteral("canvas"));
    set_background(canvas, COLOR_CREAM);
    set_background(canvas->viewport(), COLOR_CREAM);
    register_theme(canvas, ThemeRole::BgMain);
    outer->addWidget(canvas);

    QFrame *scrollable_container =
        make_frame(nullptr, QStringLiteral("scrollable_container"), COLOR_CREAM);
    register_theme(scrollable_container, ThemeRole::BgMain);
    column(scrollable_container);
    canvas->setWidget(scrollable_container);

    create_spacer(scrollable_container);
    create_section_header(scrollable_container, QStringLiteral("Trade Settings"));
    m_entry_risk = create_modern_input(scrollable_container, QStringLiteral("Risk Per Trade (%)"),
                                       QStringLiteral("entry_risk"), QStringLiteral("0.5"));
    m_entry_sl =
        create_modern_input(scrollable_container, QStringLiteral("Stop Loss (Pips/Points)"),
                            QStringLiteral("entry_sl"), QStringLiteral("10"));
    m_entry_asset = create_modern_input(scrollable_container, QStringLiteral("Asset Value ($/pip)"),
                                        QStringLiteral("entry_asset"), QStringLiteral("10"));

    m_result_frame = new ResultsPanel(scrollable_container);
    stack(scrollable_container, m_result_frame, RESULT_FRAME_MARGIN);

    auto *btn_calc = new QPushButton(QStringLiteral("CALCULATE / RESET"), scrollable_container);
    m_btn_calc = btn_calc;
    btn_calc->setObjectName(QStringLiteral("btn_calc"));
    btn_calc->setFont(make_font(11, true));
    btn_calc->setFlat(true);
    btn_calc->setCursor(Qt::PointingHandCursor);
    btn_calc->setStyleSheet(button_sheet(COLOR_WHITE, COLOR_NAVY, COLOR_NAVY, COLOR_GOLD,
                                         QStringLiteral("12px 0px"), true));
    connect(btn_calc, &QPushButton::clicked, this, &KestrandApp::calculate);
    stack(scrollable_container, btn_calc, BTN_CALC_MARGIN);
}

bool KestrandApp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header_frame) {
        if (event->type() == QEvent::Resize)
            place_theme_button();
        return false;
    }
    auto *entry = qobject_cast<QLineEdit *>(watched);
    if (!entry)
        return false;
    // The border frame holds the padding frame that holds the field.
    QWidget *border = entry->parentWidget()->parentWidget();
    switch (event->type()) {
    case QEvent::KeyRelease:
        auto_calc();
        break;
    case QEvent::FocusIn:
        set_background(border, m_theme.palette().focus_border);
        break;
    case QEvent::FocusOut:
        set_background(border, m_theme.palette().border);
        break;
    default:
        break;
    }
    return false;
}

void KestrandApp::auto_calc()
{
    calculate();
}

void KestrandApp::calculate()
{
    const QByteArray balance = m_entry_balance->text().toUtf8();
    const QByteArray sl = m_entry_sl->text().toUtf8();
    const QByteArray risk = m_entry_risk->text().toUtf8();
    const QByteArray asset = m_entry_asset->text().toUtf8();
    const auto view = [](const QByteArray &bytes) {
        return std::string_view(bytes.constData(), size_t(bytes.size()));
    };
    if (const auto figures = calc::calculate(view(balance), view(risk), view(sl), view(asset)))
        m_result_frame->show_figures(*figures);
}

void KestrandApp::on_asset_select(int index)
{
    const QString chosen = m_asset_combo->itemText(index);
    m_price_feed.choose(chosen);
    if (const AssetSpec *asset = find_asset(chosen)) {
        m_entry_asset->setText(QString::number(asset->val));
        calculate();
    }
}

void KestrandApp::show_price_text(const QString &text)
{
    m_lbl_price->setText(text);
    m_lbl_price->setAccessibleName(text);
}

void KestrandApp::show_price_held_back(const QString &detail)
{
    // Said at once where the trader looks, as a click gave no new price.
    QToolTip::showText(m_lbl_price->mapToGlobal(QPoint(0, m_lbl_price->height())), detail,
                       m_lbl_price);
}

void KestrandApp::changeEvent(QEvent *event)
{
    // Minimised all day behind the trading platform, it asks nothing.
    if (event->type() == QEvent::WindowStateChange)
        m_price_feed.set_paused(isMinimized());
    QWidget::changeEvent(event);
}

bool KestrandApp::nativeEvent(const QByteArray &type, void *message, qintptr *result)
{
    // The system menu's "Keep on top" comes as a message to the window.
    // The native window is made before the rest of the window is built.
    return (m_keep_on_top && m_keep_on_top->native_event(type, message, result)) ||
           QWidget::nativeEvent(type, message, result);
}

void KestrandApp::toggle_theme()
{
    const bool dark = !m_theme.is_dark();
    m_btn_theme->setText(dark ? QStringLiteral("☀️") : QStringLiteral("🌙"));
    place_theme_button();
    set_dark_frame(this, dark);
    m_theme.set_dark(dark);
}

} // namespace kestrand
