#pragma once

#include "price_state.h"

#include <QFrame>

class QLabel;

namespace kestrand {

// The navy row under the drop-down: the live price's text at the left, the
// refresh button at the right. It alone decides what the price text says and
// its colour, from the state the price feed reports; once live data is known
// to be missing the text stays red for the rest of the run.
class PriceRow : public QFrame
{
    Q_OBJECT

public:
    explicit PriceRow(QWidget *parent = nullptr);

    [[nodiscard]] QString text() const;

    void show_state(kestrand::PriceState state, double price);
    // What the text alone cannot say, as the row's tool tip.
    void set_detail(const QString &detail);
    // Said at once where the trader looks, as a click gave no new price.
    void show_held_back(const QString &detail);

signals:
    void refresh_clicked();

private:
    QLabel *m_lbl_price = nullptr;
};

} // namespace kestrand
