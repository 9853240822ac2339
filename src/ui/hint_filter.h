#pragma once

#include <QPointer>
#include <QSize>
#include <QSizePolicy>
#include <QWidget>

namespace kestrand {

// Holds one widget at its own size and stands for it in a layout, passing
// on only the changes of its size hints that the layout uses: its minimum,
// its height, its policy. A widget with a layout asks every layout above it
// to recompute each time its own layout has run, whatever came out of it;
// the results panel's grid runs whenever a figure gets wider than its
// column's caption ("$50.00" to "$100.00"), and each time the scrolling
// content, every input in it, was measured and laid out again for nothing.
// Held here, the panel's changes stop at this widget unless they change
// what the content's column would give it. The width it would like is not
// passed on: a column gives each of its items its own width.
class HintFilter : public QWidget
{
    Q_OBJECT

public:
    explicit HintFilter(QWidget *parent);

    // The widget held, which this takes as its child.
    void hold(QWidget *held);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

    // Tells the layout above when the held widget's hints changed in what it
    // uses; to be called where the held widget's hints may have changed
    // without its own layout running.
    void check_hints();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_held;
    // What the layout above was last told; invalid until it asks.
    mutable QSize m_told_hint;
    mutable QSize m_told_minimum;
    mutable bool m_told_height_for_width = false;
};

} // namespace kestrand
