#pragma once

#include <QObject>

#include <functional>

class QBoxLayout;
class QLayout;
class QScrollArea;
class QWidget;

namespace kestrand {

// Keeps the end of a scrolling area readable on a short window. The fixed
// area sits in the window's column above the scrolling area; when the
// scrolling area would be shorter than the end of its content (what must be
// seen at once when scrolled to the end), the fixed area moves to the top of
// the scrolling content and scrolls with it, and it moves back once the
// window is tall enough again. Focus inside the fixed area stays where it
// was.
class FixedAreaFold : public QObject
{
    Q_OBJECT

public:
    // column holds fixed; content is the layout of area's content, and end
    // the layout in it of what must show at once. end needs its size hint's
    // height and end_growth more (what it may grow by before it asks, such as
    // a banner about to show); both are asked again at every change of size.
    // growth_bound is never less than end_growth and cheap to know; where the
    // area has room for it, or not even for end, end_growth is not asked.
    FixedAreaFold(QBoxLayout *column, QWidget *fixed, QScrollArea *area, QBoxLayout *content,
                  const QLayout *end, std::function<int()> end_growth,
                  std::function<int()> growth_bound);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    void move_fixed_area(bool fold);

    QBoxLayout *m_column;
    QWidget *m_fixed;
    QScrollArea *m_area;
    QBoxLayout *m_content;
    const QLayout *m_end;
    std::function<int()> m_end_growth;
    std::function<int()> m_growth_bound;
    int m_index; // the fixed area's place in the column
    bool m_folded = false;
};

} // namespace kestrand
