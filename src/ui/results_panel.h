#pragma once

#include "position_size.h"

#include <QFont>
#include <QFrame>

class QLabel;
class QTimer;

namespace kestrand {

class FigureLabel;

// The navy panel with lot size, risk amount and trades left, which turns red
// with a banner when fewer than three losing trades fit in the daily limit.
class ResultsPanel : public QFrame
{
    Q_OBJECT

public:
    explicit ResultsPanel(QWidget *parent = nullptr);

    void show_figures(const calc::PanelText &figures);
    // Why the panel keeps figures that are not for the inputs as they are.
    enum class Stale {
        No,
        Unreadable, // an input cannot be read as a number
        NoFigures,  // the inputs give none (a zero stop-loss, an infinite balance)
    };
    // Kept figures dim, a note under the lot size says why, and copying
    // refuses, so they never pass for figures of the inputs shown.
    void set_stale(Stale stale);
    [[nodiscard]] Stale stale() const noexcept { return m_stale; }

    // Put them on the clipboard and say so under the lot size for a moment
    // (lbl_copied, over the panel, outside its layout); the confirmation
    // says so too when the clipboard did not take them.
    void copy_lot_size();
    void copy_all();
    [[nodiscard]] bool is_danger() const noexcept { return m_danger; }
    // What the danger banner adds to its height when it shows: nothing
    // while it shows.
    [[nodiscard]] int hidden_banner_height() const;
    // At least hidden_banner_height(), without measuring the banner: that
    // needs its emoji face at the banner's size, which nothing else shown
    // at start uses.
    [[nodiscard]] int hidden_banner_bound() const;
    // Wide enough for a five-figure risk amount, whatever it shows now.
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The figures as the panel shows them, also when the last calculation
    // could not complete and the panel kept them.
    [[nodiscard]] QString lot_size_text() const;
    // The three results, a line each with its caption.
    [[nodiscard]] QString all_text() const;
    void create_copied_confirmation();
    void set_danger(bool danger);
    void colour_figures();
    void place_stale_note();
    // The hand over the lot size, where a click copies it.
    void point_at_lots(QPoint at);
    void copy(const QString &text, const QString &confirmation);

    FigureLabel *m_lbl_lots = nullptr;
    FigureLabel *m_lbl_risk_amt = nullptr;
    FigureLabel *m_lbl_fails = nullptr;
    QLabel *m_lbl_warning = nullptr;
    QLabel *m_lbl_copied = nullptr;
    QLabel *m_lbl_stale = nullptr;
    QTimer *m_copied_timer = nullptr;
    mutable QFont m_widest_risk_font;
    mutable int m_widest_risk_width = -1;
    bool m_danger = false;
    Stale m_stale = Stale::No;
};

} // namespace kestrand
