#pragma once

#include "position_size.h"

#include <QFrame>

class QLabel;

namespace kestrand {

// The navy panel with lot size, risk amount and trades left, which turns red
// with a banner when fewer than three losing trades fit in the daily limit.
class ResultsPanel : public QFrame
{
    Q_OBJECT

public:
    explicit ResultsPanel(QWidget *parent = nullptr);

    void show_figures(const calc::PanelText &figures);
    [[nodiscard]] bool is_danger() const noexcept { return m_danger; }
    // Its height with the danger banner shown, whether it shows or not.
    [[nodiscard]] int tallest_height() const;

private:
    void set_danger(bool danger);

    QLabel *m_lbl_lots = nullptr;
    QLabel *m_lbl_risk_amt = nullptr;
    QLabel *m_lbl_fails = nullptr;
    QLabel *m_lbl_warning = nullptr;
    bool m_danger = false;
};

} // namespace kestrand
