#pragma once

#include <QObject>

#include <functional>

class QBoxLayout;
class QScrollArea;
class QWidget;

namespace kestrand {

// Keeps the end of a scrolling area readable on a short window. The fixed
// area sits in the window's column above the scrolling area; when the
// scrolling area would be shorter than end_height (what must be seen at
// once when scrolled to the end), the fixed area moves to the top of the
// scrolling content and scrolls with it, and it moves back once the window
// is tall enough again. Focus inside the fixed area stays where it was.
class FixedAreaFold : public QObject
{
    Q_OBJECT

public:
    // column holds fixed; area's content has a box layout. end_height is
    // asked again at every change of size.
    FixedAreaFold(QBoxLayout *column, QWidget *fixed, QScrollArea *area,
                  std::function<int()> end_height);

    [[nodiscard]] bool is_folded() const noexcept { return m_folded; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    void move_fixed_area(bool fold);

    QBoxLayout *m_column;
    QWidget *m_fixed;
    QScrollArea *m_area;
    std::function<int()> m_end_height;
    int m_index; // the fixed area's place in the column
    bool m_folded = false;
};

} // namespace kestrand
