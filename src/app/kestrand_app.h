#pragma once

#include "theme.h"

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrand {

class KeepOnTop;
class PriceFeed;
class ResultsPanel;
class ScrollingArea;
class ThemedCombo;

// The calculator window. It assembles the header band, the fixed account and
// asset area and the scrolling trade settings with the results panel, then
// connects them: key releases to the calculation, the drop-down and the
// refresh button to the price feed and the feed to the price row, the moon
// button to the theme. Tests find its widgets by their object names.
class KestrandApp : public QWidget
{
    Q_OBJECT

public:
    // price_feed must outlive the window.
    explicit KestrandApp(PriceFeed &price_feed, QWidget *parent = nullptr);

    [[nodiscard]] const Theme &theme() const noexcept { return m_theme; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool nativeEvent(const QByteArray &type, void *message, qintptr *result) override;

private:
    void build_header();
    void build_fixed_area();
    void build_asset_row(QWidget *parent);
    void build_price_row(QWidget *parent);
    void build_scrolling_area();
    QFrame *create_spacer(QWidget *parent);
    QLabel *add_caption(QWidget *parent, const QString &text, const QString &name);
    void create_section_header(QWidget *parent, const QString &text);
    QLineEdit *create_modern_input(QWidget *parent, const QString &label_text,
                                   const QString &attr_name, const QString &default_val);
    void register_theme(QWidget *widget, ThemeRole role);
    void place_theme_button();
    [[nodiscard]] QSize minimum_window_size() const;

    void calculate();
    void auto_calc();
    void on_asset_select(int index);
    void show_price_text(const QString &text);
    void show_price_held_back(const QString &detail);
    void toggle_theme();

    PriceFeed &m_price_feed;
    Theme m_theme;

    QFrame *m_header_frame = nullptr;
    QPushButton *m_btn_theme = nullptr;
    QFrame *m_fixed_container = nullptr;
    ScrollingArea *m_scrolling_area = nullptr;
    ThemedCombo *m_asset_combo = nullptr;
    QLabel *m_lbl_price = nullptr;
    QLineEdit *m_entry_balance = nullptr;
    QLineEdit *m_entry_risk = nullptr;
    QLineEdit *m_entry_sl = nullptr;
    QLineEdit *m_entry_asset = nullptr;
    ResultsPanel *m_result_frame = nullptr;
    QPushButton *m_btn_calc = nullptr;
    KeepOnTop *m_keep_on_top = nullptr;
};

} // namespace kestrand
