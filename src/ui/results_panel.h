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

    QLabel *lbl_lots = nullptr;
    QLabel *lbl_risk_amt = nullptr;
    QLabel *lbl_fails = nullptr;
    QLabel *lbl_warning = nullptr;

private:
    void set_danger(bool danger);

    bool m_danger = false;
};

} // namespace kestrand
