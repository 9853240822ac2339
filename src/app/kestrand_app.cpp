#include "kestrand_app.h"

#include "app_info.h"
#include "calc/position_size.h"
#include "calc/results_panel.h"
#include "market/asset_catalogue.h"
#include "market/quote_source.h"
#include "ui/modern_entry.h"
#include "ui/palette.h"
#include "ui/scroll_canvas.h"
#include "ui/themed_combo.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

namespace kestrand {

namespace {

const QRgb PRICE_UNAVAILABLE = qRgb(0xFF, 0x55, 0x55);
const QRgb REFRESH_BG = qRgb(0x3E, 0x4C, 0x7A);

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

QString button_sheet(QRgb fg, QRgb bg, QRgb pressed_fg, QRgb pressed_bg, QString padding,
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

KestrandApp::KestrandApp(QWidget *root, QuoteSource *quotes, bool has_live_data)
    : KestrandApp(root, [quotes, has_live_data] {
        return LiveData{quotes, has_live_data};
    })
{
    settle_live_data();
}

KestrandApp::KestrandApp(QWidget *root, LiveDataCheck check)
    : QObject(root)
    , root(root)
    , m_live_data_check(std::move(check))
{
    setObjectName(QStringLiteral("KestrandApp"));
    root->setObjectName(QStringLiteral("root"));
    root->setWindowTitle(QStringLiteral(KESTRAND_WINDOW_TITLE));
    root->resize(420, 800);
    set_background(root, COLOR_NAVY);

    // The same themed look on every platform.
    style = QApplication::setStyle(QStringLiteral("Fusion"));

    column(root);
    build_header();
    build_fixed_area();
    build_scrolling_area();

    for (QLineEdit *entry : {entry_balance, entry_sl, entry_risk, entry_asset})
        entry->installEventFilter(this);

    price_timer.setSingleShot(true);
    price_timer.setInterval(5000);
    connect(&price_timer, &QTimer::timeout, this, &KestrandApp::auto_update_price);
    auto_update_price();

    // Nothing has focus at start, so no input shows the gold focus border
    // before the trader picks one.
    root->setFocus();
    calculate();
}

void KestrandApp::settle_live_data()
{
    if (!m_live_data_check)
        return;
    const LiveDataCheck check = std::exchange(m_live_data_check, {});
    const LiveData live = check();
    m_has_live_data = live.available;
    m_quotes = live.quotes;
    if (m_quotes)
        connect(m_quotes, &QuoteSource::finished, this, &KestrandApp::on_price_answer);
}

bool KestrandApp::has_live_data()
{
    settle_live_data();
    return m_has_live_data;
}

void KestrandApp::register_theme(QWidget *widget, const QString &type_str)
{
    theme_registry.push_back({widget, type_str});
}

void KestrandApp::build_header()
{
    header_frame = make_frame(root, QStringLiteral("header_frame"), COLOR_NAVY);
    auto *layout = column(header_frame, {0, 15, 0, 15});

    auto *title = new QLabel(QStringLiteral("THE MORROWVALE"), header_frame);
    title->setObjectName(QStringLiteral("lbl_title"));
    title->setFont(make_font(FONT_HEADER));
    set_foreground(title, COLOR_GOLD);
    layout->addWidget(title, 0, Qt::AlignHCenter);

    auto *subtitle = new QLabel(QStringLiteral("Prop Firm Risk Protocol"), header_frame);
    subtitle->setObjectName(QStringLiteral("lbl_subtitle"));
    subtitle->setFont(make_font(10, false));
    set_foreground(subtitle, COLOR_WHITE);
    layout->addWidget(subtitle, 0, Qt::AlignHCenter);

    // Laid over the band rather than in its layout, at 92 % of its width.
    btn_theme = new QPushButton(QStringLiteral("🌙"), header_frame);
    btn_theme->setObjectName(QStringLiteral("btn_theme"));
    btn_theme->setFont(make_emoji_font(12, false));
    btn_theme->setFlat(true);
    btn_theme->setCursor(Qt::PointingHandCursor);
    btn_theme->setAccessibleName(QStringLiteral("Switch theme"));
    btn_theme->setStyleSheet(button_sheet(COLOR_WHITE, COLOR_NAVY, COLOR_WHITE, COLOR_NAVY,
                                          QStringLiteral("2px 6px"), false));
    connect(btn_theme, &QPushButton::clicked, this, &KestrandApp::toggle_theme);
    header_frame->installEventFilter(this);

    stack(root, header_frame);
}

void KestrandApp::place_theme_button()
{
    btn_theme->adjustSize();
    const QPoint centre(qRound(header_frame->width() * 0.92), qRound(header_frame->height() * 0.5));
    btn_theme->move(centre - QPoint(btn_theme->width() / 2, btn_theme->height() / 2));
    btn_theme->raise();
}

QFrame *KestrandApp::create_spacer(QWidget *parent)
{
    QFrame *spacer = make_frame(parent, QStringLiteral("spacer"), COLOR_CREAM);
    spacer->setFixedHeight(10);
    register_theme(spacer, ROLE_BG_MAIN);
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
    register_theme(caption, ROLE_LABEL_SUB);
    qobject_cast<QVBoxLayout *>(parent->layout())->addWidget(caption, 0, Qt::AlignLeft);
    return caption;
}

void KestrandApp::build_fixed_area()
{
    fixed_container = make_frame(root, QStringLiteral("fixed_container"), COLOR_CREAM);
    register_theme(fixed_container, ROLE_BG_MAIN);
    column(fixed_container);
    stack(root, fixed_container);

    create_spacer(fixed_container);
    create_section_header(fixed_container, QStringLiteral("Account & Asset"));
    build_asset_row(fixed_container);
    build_price_row(fixed_container);
    entry_balance = create_modern_input(fixed_container, QStringLiteral("Account Balance ($)"),
                                        QStringLiteral("entry_balance"), QStringLiteral("100000"));
    create_spacer(fixed_container);
}

void KestrandApp::build_asset_row(QWidget *parent)
{
    asset_frame = make_frame(parent, QStringLiteral("asset_frame"), COLOR_CREAM);
    // The drop-down inherits its font from the row: a font set on the
    // drop-down itself makes Qt build its list window at once, not on first
    // opening, which would hold up the first frame.
    asset_frame->setFont(make_font(FONT_INPUT));
    register_theme(asset_frame, ROLE_BG_MAIN);
    auto *layout = column(asset_frame);
    stack(parent, asset_frame, {15, 0, 15, 10});

    QLabel *caption = add_caption(asset_frame, QStringLiteral("Select Asset"),
                                  QStringLiteral("lbl_asset_caption"));

    asset_combo = new ThemedCombo(asset_frame);
    asset_combo->setObjectName(QStringLiteral("asset_combo"));
    asset_combo->addItems(ASSET_DISPLAY_LIST);
    asset_combo->setCurrentIndex(-1);
    asset_combo->setCursor(Qt::PointingHandCursor);
    asset_combo->setAccessibleName(caption->text());
    caption->setBuddy(asset_combo);
    layout->addSpacing(5);
    layout->addWidget(asset_combo);
    // activated fires for every choice, also of the entry already shown.
    connect(asset_combo, &QComboBox::activated, this, &KestrandApp::on_asset_select);
    apply_combobox_style(false);
}

void KestrandApp::build_price_row(QWidget *parent)
{
    price_frame = make_frame(parent, QStringLiteral("price_frame"), COLOR_NAVY);
    auto *layout = new QHBoxLayout(price_frame);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(0);
    stack(parent, price_frame, {15, 0, 15, 15});

    lbl_price = new QLabel(QStringLiteral("Live Price: --"), price_frame);
    lbl_price->setObjectName(QStringLiteral("lbl_price"));
    lbl_price->setFont(make_font(11, true));
    set_foreground(lbl_price, COLOR_GOLD);
    lbl_price->setAccessibleName(lbl_price->text());
    lbl_price->setAccessibleDescription(QStringLiteral("Live price"));
    layout->addWidget(lbl_price, 1, Qt::AlignLeft | Qt::AlignVCenter);

    btn_refresh = new QPushButton(QStringLiteral("↻"), price_frame);
    btn_refresh->setObjectName(QStringLiteral("btn_refresh"));
    btn_refresh->setFont(make_font(10, true));
    btn_refresh->setFlat(true);
    btn_refresh->setCursor(Qt::PointingHandCursor);
    btn_refresh->setAccessibleName(QStringLiteral("Refresh price"));
    btn_refresh->setStyleSheet(button_sheet(COLOR_WHITE, REFRESH_BG, COLOR_NAVY, COLOR_GOLD,
                                            QStringLiteral("2px 0px"), false));
    // Three characters wide.
    btn_refresh->setFixedWidth(QFontMetrics(btn_refresh->font()).horizontalAdvance(u'0') * 3 + 8);
    connect(btn_refresh, &QPushButton::clicked, this, &KestrandApp::refresh_price);
    layout->addWidget(btn_refresh, 0, Qt::AlignRight | Qt::AlignVCenter);
}

void KestrandApp::create_section_header(QWidget *parent, const QString &text)
{
    QFrame *row = make_frame(parent, QStringLiteral("section_row"), COLOR_CREAM);
    register_theme(row, ROLE_BG_MAIN);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    stack(parent, row, {15, 15, 15, 5});

    auto *title = new QLabel(text, row);
    title->setObjectName(QStringLiteral("section_title"));
    title->setFont(make_font(10, true));
    set_background(title, COLOR_CREAM);
    set_foreground(title, COLOR_NAVY);
    register_theme(title, ROLE_LABEL_MAIN);
    layout->addWidget(title);

    QFrame *line = make_frame(row, QStringLiteral("section_line"), COLOR_BORDER_DEFAULT);
    line->setFixedHeight(1);
    register_theme(line, ROLE_LINE);
    layout->addSpacing(10);
    layout->addWidget(line, 1, Qt::AlignVCenter);
}

QLineEdit *KestrandApp::create_modern_input(QWidget *parent, const QString &label_text,
                                            const QString &attr_name, const QString &default_val)
{
    QFrame *container = make_frame(parent, attr_name + QStringLiteral("_container"), COLOR_CREAM);
    register_theme(container, ROLE_BG_MAIN);
    auto *layout = column(container);
    stack(parent, container, {15, 0, 15, 10});

    QLabel *caption = add_caption(container, label_text, attr_name + QStringLiteral("_caption"));
    layout->addSpacing(2);

    QFrame *border =
        make_frame(container, attr_name + QStringLiteral("_border"), COLOR_BORDER_DEFAULT);
    register_theme(border, ROLE_INPUT_BORDER);
    column(border, {1, 1, 1, 1});
    layout->addWidget(border);

    QFrame *inner = make_frame(border, attr_name + QStringLiteral("_inner"), COLOR_WHITE);
    register_theme(inner, ROLE_INPUT_INNER);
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
    register_theme(entry, ROLE_INPUT_ENTRY);
    stack(inner, entry);
    return entry;
}

void KestrandApp::build_scrolling_area()
{
    canvas_container = make_frame(root, QStringLiteral("canvas_container"), COLOR_CREAM);
    register_theme(canvas_container, ROLE_BG_MAIN);
    auto *outer = new QHBoxLayout(canvas_container);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *root_layout = qobject_cast<QVBoxLayout *>(root->layout());
    root_layout->addWidget(canvas_container, 1);

    canvas = new ScrollCanvas(canvas_container);
    canvas->setObjectName(QStringLiteral("canvas"));
    set_background(canvas, COLOR_CREAM);
    set_background(canvas->viewport(), COLOR_CREAM);
    register_theme(canvas, ROLE_BG_MAIN);
    outer->addWidget(canvas);

    scrollable_container = make_frame(nullptr, QStringLiteral("scrollable_container"), COLOR_CREAM);
    register_theme(scrollable_container, ROLE_BG_MAIN);
    column(scrollable_container);
    canvas->setWidget(scrollable_container);

    create_spacer(scrollable_container);
    create_section_header(scrollable_container, QStringLiteral("Trade Settings"));
    entry_risk = create_modern_input(scrollable_container, QStringLiteral("Risk Per Trade (%)"),
                                     QStringLiteral("entry_risk"), QStringLiteral("0.5"));
    entry_sl = create_modern_input(scrollable_container, QStringLiteral("Stop Loss (Pips/Points)"),
                                   QStringLiteral("entry_sl"), QStringLiteral("10"));
    entry_asset = create_modern_input(scrollable_container, QStringLiteral("Asset Value ($/pip)"),
                                      QStringLiteral("entry_asset"), QStringLiteral("10"));

    result_frame = new ResultsPanel(scrollable_container);
    lbl_lots = result_frame->lbl_lots;
    lbl_risk_amt = result_frame->lbl_risk_amt;
    lbl_fails = result_frame->lbl_fails;
    lbl_warning = result_frame->lbl_warning;
    stack(scrollable_container, result_frame, {15, 20, 15, 20});

    btn_calc = new QPushButton(QStringLiteral("CALCULATE / RESET"), scrollable_container);
    btn_calc->setObjectName(QStringLiteral("btn_calc"));
    btn_calc->setFont(make_font(11, true));
    btn_calc->setFlat(true);
    btn_calc->setCursor(Qt::PointingHandCursor);
    btn_calc->setStyleSheet(button_sheet(COLOR_WHITE, COLOR_NAVY, COLOR_NAVY, COLOR_GOLD,
                                         QStringLiteral("12px 0px"), true));
    connect(btn_calc, &QPushButton::clicked, this, &KestrandApp::calculate);
    stack(scrollable_container, btn_calc, {15, 0, 15, 30});
}

bool KestrandApp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == header_frame) {
        if (event->type() == QEvent::Resize)
            place_theme_button();
        return false;
    }
    auto *entry = qobject_cast<QLineEdit *>(watched);
    if (!entry)
        return false;
    switch (event->type()) {
    case QEvent::KeyRelease:
        auto_calc();
        break;
    case QEvent::FocusIn:
        set_background(entry->parentWidget()->parentWidget(), COLOR_GOLD);
        break;
    case QEvent::FocusOut:
        set_background(entry->parentWidget()->parentWidget(),
                       is_dark ? DARK_BORDER : COLOR_BORDER_DEFAULT);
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
    const QByteArray balance = entry_balance->text().toUtf8();
    const QByteArray sl = entry_sl->text().toUtf8();
    const QByteArray risk = entry_risk->text().toUtf8();
    const QByteArray asset = entry_asset->text().toUtf8();
    const auto view = [](const QByteArray &bytes) {
        return std::string_view(bytes.constData(), size_t(bytes.size()));
    };
    if (const auto figures = calc::calculate(view(balance), view(risk), view(sl), view(asset)))
        result_frame->show_figures(*figures);
}

QString KestrandApp::asset_var() const
{
    return asset_combo->currentText();
}

void KestrandApp::on_asset_select(int index)
{
    const QString chosen = asset_combo->itemText(index);
    if (const AssetSpec *asset = find_asset(chosen)) {
        entry_asset->setText(QString::number(asset->val));
        refresh_price();
        calculate();
    } else if (is_group_heading(chosen)) {
        show_price_text(QStringLiteral("Select an Asset"));
    }
}

void KestrandApp::auto_update_price()
{
    const QString chosen = asset_var();
    // Nothing chosen asks nothing of live data, so the first tick at start-up
    // leaves it unsettled.
    if (!chosen.isEmpty() && !is_group_heading(chosen) && has_live_data())
        refresh_price();
    price_timer.start();
}

void KestrandApp::refresh_price()
{
    if (has_live_data()) {
        if (const AssetSpec *asset = find_asset(asset_var()))
            fetch_price_thread(asset->symbol);
        return;
    }
    set_foreground(lbl_price, PRICE_UNAVAILABLE);
    show_price_text(QStringLiteral("Restart app to fix!"));
}

void KestrandApp::fetch_price_thread(const QString &symbol)
{
    if (m_quotes)
        m_quotes->request_price(symbol);
}

void KestrandApp::on_price_answer(quint64 request_id, const QString &symbol, bool ok, double price)
{
    // A late answer for an asset chosen earlier, or one overtaken by a newer
    // answer for the same asset, would show the wrong price: drop it.
    const AssetSpec *chosen = find_asset(asset_var());
    if (!chosen || chosen->symbol != symbol)
        return;
    quint64 &last_shown = m_last_shown_request[symbol];
    if (request_id <= last_shown)
        return;
    last_shown = request_id;
    show_price_text(ok ? QStringLiteral("Live: ") +
                             QString::fromStdString(calc::format_grouped2(price))
                       : QStringLiteral("Price Error"));
}

void KestrandApp::show_price_text(const QString &text)
{
    lbl_price->setText(text);
    lbl_price->setAccessibleName(text);
}

void KestrandApp::toggle_theme()
{
    is_dark = !is_dark;
    btn_theme->setText(is_dark ? QStringLiteral("☀️") : QStringLiteral("🌙"));
    place_theme_button();
    const ThemePalette &theme = is_dark ? DARK_THEME : LIGHT_THEME;
    for (const ThemeEntry &entry : theme_registry)
        apply_theme_role(entry.widget, entry.role, theme);
    apply_combobox_style(is_dark);
}

void KestrandApp::apply_combobox_style(bool dark)
{
    asset_combo->set_colors(dark ? DARK_COMBO : LIGHT_COMBO);
}

} // namespace kestrand
