#include "kestrand_app.h"

#include "app_info.h"
#include "application_font.h"
#include "asset_catalogue.h"
#include "fixed_area_fold.h"
#include "form_parts.h"
#include "frame_theme.h"
#include "header_band.h"
#include "hint_filter.h"
#include "keep_on_top.h"
#include "labelled_input.h"
#include "layout_helper.h"
#include "palette.h"
#include "position_size.h"
#include "price_feed.h"
#include "price_link.h"
#include "price_row.h"
#include "results_panel.h"
#include "screen_fit.h"
#include "scrolling_area.h"
#include "themed_combo.h"

#include <QEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrand {

namespace {

// Around the results panel and the calculate button at the end of the
// scrolling content.
constexpr QMargins RESULTS_PANEL_MARGIN = gutter_margin(20, 20);
constexpr QMargins BTN_CALC_MARGIN = gutter_margin(0, 30);

} // namespace

KestrandApp::KestrandApp(PriceFeed &price_feed, QWidget *parent)
    : QWidget(parent)
    , m_price_feed(price_feed)
{
    setObjectName(QStringLiteral("root"));
    setWindowTitle(QStringLiteral(KESTRAND_WINDOW_TITLE));
    set_background(this, COLOR_NAVY);

    QVBoxLayout *window_column = column(this);
    m_header_band = new HeaderBand(this);
    stack(window_column, m_header_band);
    create_fixed_area(window_column);
    const ScrollingColumns scrolling = create_scrolling_area(window_column);
    // On a short window the results panel and the button must still show
    // together, the panel with its banner: the fixed area then scrolls with
    // them.
    new FixedAreaFold(
        window_column, m_fixed_container, m_scrolling_area, scrolling.content, scrolling.end,
        [this] { return m_results_panel->hidden_banner_height(); },
        [this] { return m_results_panel->hidden_banner_bound(); });
    keep_on_screen(this, QSize(420, 800), minimum_window_size());
    set_dark_frame(this, false);
    connect_parts();

    // Nothing has focus at start, so no input shows the gold focus border
    // before the trader picks one.
    setFocus();
    calculate();
}

// The header and the fixed area whole, and below them room for two inputs of
// the scrolling area; wide enough that no text is cut with a five-figure risk
// amount.
QSize KestrandApp::minimum_window_size() const
{
    return {std::max(minimumSizeHint().width(), m_scrolling_area->content_minimum_width()),
            m_header_band->sizeHint().height() + m_fixed_container->sizeHint().height() +
                2 * (m_entry_risk->sizeHint().height() + FIELD_MARGIN.bottom())};
}

void KestrandApp::create_fixed_area(QVBoxLayout *window_column)
{
    m_fixed_container = create_frame(this, QStringLiteral("fixed_container"), COLOR_CREAM);
    m_theme.add(m_fixed_container, ThemeRole::BgMain);
    QVBoxLayout *fixed = column(m_fixed_container);
    stack(window_column, m_fixed_container);

    create_spacer(fixed, m_theme);
    create_section_header(fixed, QStringLiteral("Account & Asset"), m_theme);
    m_asset_combo = create_asset_row(fixed, asset_display_texts(), m_theme);
    m_price_row = new PriceRow(m_fixed_container);
    stack(fixed, m_price_row, gutter_margin(0, 15));
    m_entry_balance =
        create_modern_input(fixed, QStringLiteral("Account Balance ($)"),
                            QStringLiteral("entry_balance"), QStringLiteral("100000"));
    create_spacer(fixed, m_theme);
}

LabelledInput *KestrandApp::create_modern_input(QVBoxLayout *outer, const QString &label_text,
                                                const QString &object_name,
                                                const QString &initial_text)
{
    auto *input =
        new LabelledInput(outer->parentWidget(), m_theme, label_text, object_name, initial_text);
    stack(outer, input, FIELD_MARGIN);
    return input;
}

KestrandApp::ScrollingColumns KestrandApp::create_scrolling_area(QVBoxLayout *window_column)
{
    QFrame *area_container = create_frame(this, QStringLiteral("canvas_container"), COLOR_CREAM);
    m_theme.add(area_container, ThemeRole::BgMain);
    window_column->addWidget(area_container, 1);

    m_scrolling_area = new ScrollingArea(area_container);
    m_scrolling_area->setObjectName(QStringLiteral("canvas"));
    set_background(m_scrolling_area, COLOR_CREAM);
    set_background(m_scrolling_area->viewport(), COLOR_CREAM);
    m_theme.add(m_scrolling_area, ThemeRole::BgMain);
    keep_colours(m_scrolling_area->verticalScrollBar());
    row(area_container)->addWidget(m_scrolling_area);

    QFrame *content = create_frame(nullptr, QStringLiteral("scrollable_container"), COLOR_CREAM);
    m_theme.add(content, ThemeRole::BgMain);
    // Its background is one colour: when it grows or shrinks, as the danger
    // banner shows or hides, only the part newly shown is painted again
    // (what moves inside it is painted where it was and where it goes).
    content->setAttribute(Qt::WA_StaticContents);
    QVBoxLayout *settings = column(content);
    m_scrolling_area->setWidget(content);

    create_spacer(settings, m_theme);
    create_section_header(settings, QStringLiteral("Trade Settings"), m_theme);
    m_entry_risk = create_modern_input(settings, QStringLiteral("Risk Per Trade (%)"),
                                       QStringLiteral("entry_risk"), QStringLiteral("0.5"));
    m_entry_sl = create_modern_input(settings, QStringLiteral("Stop Loss (Pips/Points)"),
                                     QStringLiteral("entry_sl"), QStringLiteral("10"));
    m_entry_asset = create_modern_input(settings, QStringLiteral("Asset Value ($/pip)"),
                                        QStringLiteral("entry_asset"), QStringLiteral("10"));

    // The results panel and the calculate button, with their margins.
    QVBoxLayout *end = inner_column(settings);
    // Held apart, so that a figure's new width lays out the panel alone.
    auto *panel_holder = new HintFilter(content);
    m_results_panel = new ResultsPanel(panel_holder);
    panel_holder->hold(m_results_panel);
    stack(end, panel_holder, RESULTS_PANEL_MARGIN);

    m_btn_calc = create_flat_button(
        content, QStringLiteral("CALCULATE / RESET"), QStringLiteral("btn_calc"),
        make_font(11, true),
        ButtonLook{COLOR_WHITE, COLOR_NAVY, COLOR_NAVY, COLOR_GOLD, QMargins(0, 12, 0, 12), true});
    stack(end, m_btn_calc, BTN_CALC_MARGIN);
    return {settings, end};
}

void KestrandApp::connect_parts()
{
    connect(m_header_band, &HeaderBand::theme_clicked, this, &KestrandApp::toggle_theme);
    for (LabelledInput *input : {m_entry_balance, m_entry_sl, m_entry_risk, m_entry_asset}) {
        connect(input, &LabelledInput::key_released, this, &KestrandApp::auto_calc);
        // A paste with the mouse, undo, a drop: the figures follow every
        // change of the text, not only the keys.
        connect(input, &LabelledInput::text_changed, this, &KestrandApp::auto_calc);
    }
    connect(m_btn_calc, &QPushButton::clicked, this, &KestrandApp::calculate);

    // activated comes with every choice, also of the entry already shown.
    connect(m_asset_combo, &QComboBox::activated, this, &KestrandApp::on_asset_select);
    connect_price_row(m_price_feed, *m_price_row);

    // Anywhere in the window: the figure goes into the order ticket next.
    // Ctrl+C keeps its meaning in the inputs.
    auto *copy_lots = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), this);
    connect(copy_lots, &QShortcut::activated, m_results_panel, &ResultsPanel::copy_lot_size);
    // Above the trading platform while the trader works in its order ticket.
    m_keep_on_top = new KeepOnTop(this);
    auto *toggle_on_top = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), this);
    connect(toggle_on_top, &QShortcut::activated, m_keep_on_top, &KeepOnTop::toggle);
}

void KestrandApp::auto_calc()
{
    calculate();
}

void KestrandApp::calculate()
{
    const std::array<LabelledInput *, 4> inputs{m_entry_balance, m_entry_sl, m_entry_risk,
                                                m_entry_asset};
    std::array<QString, 4> texts;
    for (size_t i = 0; i < inputs.size(); ++i)
        texts[i] = inputs[i]->text();
    // The same texts give the same figures, flags and state.
    if (m_calculated && texts == m_calculated_texts)
        return;
    m_calculated = true;
    m_calculated_texts = texts;

    std::array<QByteArray, 4> bytes;
    const auto view = [&bytes](size_t i) {
        return std::string_view(bytes[i].constData(), size_t(bytes[i].size()));
    };
    bool readable = true;
    for (size_t i = 0; i < inputs.size(); ++i) {
        bytes[i] = texts[i].toUtf8();
        const bool field_readable = calc::parse_number(view(i)).has_value();
        inputs[i]->set_unreadable(!field_readable);
        readable = readable && field_readable;
    }
    if (!readable) {
        m_results_panel->set_stale(ResultsPanel::Stale::Unreadable);
        return;
    }
    const auto figures = calc::calculate(view(0), view(2), view(1), view(3));
    if (figures)
        m_results_panel->show_figures(*figures);
    m_results_panel->set_stale(figures ? ResultsPanel::Stale::No : ResultsPanel::Stale::NoFigures);
}

void KestrandApp::on_asset_select(int index)
{
    // Each item carries its entry's place in the catalogue; an item without
    // one, or with one the catalogue does not have, chooses nothing.
    const QVariant place = m_asset_combo->itemData(index);
    const AssetSpec *entry =
        place.metaType() == QMetaType::fromType<int>() ? catalogue_entry(place.toInt()) : nullptr;
    m_price_feed.choose(entry);
    if (entry && !entry->heading) {
        m_entry_asset->set_text(QString::number(entry->val));
        calculate();
    }
}

void KestrandApp::changeEvent(QEvent *event)
{
    // Minimised all day behind the trading platform, it asks nothing.
    if (event->type() == QEvent::WindowStateChange)
        m_price_feed.set_paused(isMinimized());
    // The desktop's font changed, or its theme: menus and tool tips take it.
    if (event->type() == QEvent::ThemeChange)
        follow_desktop_font();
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
    m_header_band->set_dark(dark);
    set_dark_frame(this, dark);
    m_theme.set_dark(dark);
    // The theme gave every border its colour; an unreadable field keeps
    // its flag.
    for (LabelledInput *input : {m_entry_balance, m_entry_sl, m_entry_risk, m_entry_asset})
        input->show_flag();
}

} // namespace kestrand
