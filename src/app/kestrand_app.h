#pragma once

#include "theme.h"

#include <QWidget>

#include <array>

class QFrame;
class QPushButton;
class QVBoxLayout;

namespace kestrand {

class HeaderBand;
class KeepOnTop;
class LabelledInput;
class PriceFeed;
class PriceRow;
class ResultsPanel;
class ScrollingArea;
class ThemedCombo;

// The calculator window. It stacks its parts top to bottom, the header band,
// the fixed account and asset area and the scrolling trade settings with the
// results panel, then connects them: key releases to the calculation, the
// drop-down and the refresh button to the price feed and the feed to the
// price row, the moon button to the theme. Tests find its widgets by their
// object names.
class KestrandApp : public QWidget
{
    Q_OBJECT

public:
    // price_feed must outlive the window.
    explicit KestrandApp(PriceFeed &price_feed, QWidget *parent = nullptr);

    [[nodiscard]] const Theme &theme() const noexcept { return m_theme; }

protected:
    void changeEvent(QEvent *event) override;
    bool nativeEvent(const QByteArray &type, void *message, qintptr *result) override;

private:
    // The scrolling content's column, and the column in it of what must show
    // at once when scrolled to the end.
    struct ScrollingColumns
    {
        QVBoxLayout *content;
        QVBoxLayout *end;
    };

    void create_fixed_area(QVBoxLayout *window_column);
    ScrollingColumns create_scrolling_area(QVBoxLayout *window_column);
    LabelledInput *create_modern_input(QVBoxLayout *outer, const QString &label_text,
                                       const QString &object_name, const QString &initial_text);
    void connect_parts();
    [[nodiscard]] QSize minimum_window_size() const;

    void calculate();
    void auto_calc();
    void on_asset_select(int index);
    void toggle_theme();

    PriceFeed &m_price_feed;
    Theme m_theme;

    HeaderBand *m_header_band = nullptr;
    QFrame *m_fixed_container = nullptr;
    ScrollingArea *m_scrolling_area = nullptr;
    ThemedCombo *m_asset_combo = nullptr;
    PriceRow *m_price_row = nullptr;
    LabelledInput *m_entry_balance = nullptr;
    LabelledInput *m_entry_risk = nullptr;
    LabelledInput *m_entry_sl = nullptr;
    LabelledInput *m_entry_asset = nullptr;
    ResultsPanel *m_results_panel = nullptr;
    QPushButton *m_btn_calc = nullptr;
    KeepOnTop *m_keep_on_top = nullptr;
    // The texts the panel was last worked out from: a key release after
    // the key's own change of the text has nothing new to work out.
    std::array<QString, 4> m_calculated_texts;
    bool m_calculated = false;
};

} // namespace kestrand
