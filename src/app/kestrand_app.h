#pragma once

#include "theme.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStyle;
class QVBoxLayout;
class QWidget;

namespace kestrand {

class QuoteSource;
class ResultsPanel;
class ScrollCanvas;
class ThemedCombo;

// The application object: builds the whole window on the root widget and
// holds every widget a handler touches, and all run-time state.
class KestrandApp : public QObject
{
    Q_OBJECT

public:
    // Where live prices come from (not owned; null when live data is
    // unavailable) and whether the TLS backend loaded.
    struct LiveData
    {
        QuoteSource *quotes = nullptr;
        bool available = false;
    };
    using LiveDataCheck = std::function<LiveData()>;

    KestrandApp(QWidget *root, QuoteSource *quotes, bool has_live_data);
    // Live data settled later: check runs once, at settle_live_data() or the
    // first time a price is asked for, whichever comes first. Loading the
    // TLS library need not hold up the first frame.
    KestrandApp(QWidget *root, LiveDataCheck check);

    void settle_live_data();

    void register_theme(QWidget *widget, const QString &type_str);
    void create_section_header(QWidget *parent, const QString &text);
    [[nodiscard]] QLineEdit *create_modern_input(QWidget *parent, const QString &label_text,
                                                 const QString &attr_name,
                                                 const QString &default_val);

    void calculate();
    void auto_calc();

    void on_asset_select(int index);
    void auto_update_price();
    void refresh_price();
    void fetch_price_thread(const QString &symbol);

    void toggle_theme();
    void apply_combobox_style(bool dark);

    // Tests shorten the 5-second refresh cycle.
    void set_price_interval(int msec) { price_timer.setInterval(msec); }
    [[nodiscard]] QString asset_var() const;

    QWidget *root = nullptr;
    QStyle *style = nullptr;
    bool is_dark = false;
    ThemeRegistry theme_registry;

    QFrame *header_frame = nullptr;
    QPushButton *btn_theme = nullptr;
    QFrame *fixed_container = nullptr;
    QFrame *asset_frame = nullptr;
    ThemedCombo *asset_combo = nullptr;
    QFrame *price_frame = nullptr;
    QLabel *lbl_price = nullptr;
    QPushButton *btn_refresh = nullptr;
    QLineEdit *entry_balance = nullptr;
    QLineEdit *entry_risk = nullptr;
    QLineEdit *entry_sl = nullptr;
    QLineEdit *entry_asset = nullptr;
    QFrame *canvas_container = nullptr;
    ScrollCanvas *canvas = nullptr;
    QFrame *scrollable_container = nullptr;
    ResultsPanel *result_frame = nullptr;
    QLabel *lbl_lots = nullptr;
    QLabel *lbl_risk_amt = nullptr;
    QLabel *lbl_fails = nullptr;
    QLabel *lbl_warning = nullptr;
    QPushButton *btn_calc = nullptr;

    QTimer price_timer;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build_header();
    void build_fixed_area();
    void build_asset_row(QWidget *parent);
    void build_price_row(QWidget *parent);
    void build_scrolling_area();
    QFrame *create_spacer(QWidget *parent);
    QLabel *add_caption(QWidget *parent, const QString &text, const QString &name);
    void on_price_answer(quint64 request_id, const QString &symbol, bool ok, double price);
    void show_price_text(const QString &text);
    void place_theme_button();

    [[nodiscard]] bool has_live_data();

    LiveDataCheck m_live_data_check; // empty once settled
    QPointer<QuoteSource> m_quotes;
    bool m_has_live_data = false;
    // For each symbol, the newest request whose answer has been shown: an
    // answer older than that is stale and dropped.
    QHash<QString, quint64> m_last_shown_request;
};

} // namespace kestrand
