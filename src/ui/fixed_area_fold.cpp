#include "fixed_area_fold.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <utility>

namespace kestrand {

FixedAreaFold::FixedAreaFold(QBoxLayout *column, QWidget *fixed, QScrollArea *area,
                             QBoxLayout *content, const QLayout *end,
                             std::function<int()> end_growth, std::function<int()> growth_bound)
    : QObject(area)
    , m_column(column)
    , m_fixed(fixed)
    , m_area(area)
    , m_content(content)
    , m_end(end)
    , m_end_growth(std::move(end_growth))
    , m_growth_bound(std::move(growth_bound))
    , m_index(column->indexOf(fixed))
{
    Q_ASSERT(m_index >= 0);
    Q_ASSERT(area->widget() && area->widget()->layout() == content);
    area->installEventFilter(this);
}

bool FixedAreaFold::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Resize)
        update();
    return false;
}

void FixedAreaFold::update()
{
    // The scrolling area's height with the fixed area above it, as a
    // layout gives it: the fixed area keeps its own height.
    const int fixed_height = m_fixed->sizeHint().height();
    const int unfolded = m_area->height() - (m_folded ? fixed_height : 0);
    const int room = unfolded - m_end->sizeHint().height();
    // The exact growth may be dear to learn (a banner's emoji face, which
    // nothing else at start needs): asked only where the bound leaves it
    // open.
    const bool fold = room < 0 || (room < m_growth_bound() && room < m_end_growth());
    if (fold != m_folded)
        move_fixed_area(fold);
}

void FixedAreaFold::move_fixed_area(bool fold)
{
    m_folded = fold;
    // Moving a widget clears focus inside it; the trader keeps typing where
    // they were.
    const QPointer<QWidget> focus = m_fixed->window()->focusWidget();
    const bool focus_inside = focus && m_fixed->isAncestorOf(focus);
    // Losing focus also clears a field's selection, and gaining it again
    // may select all or move the cursor: Ctrl+A, a fold, then "5" must
    // leave "5".
    auto *field = focus_inside ? qobject_cast<QLineEdit *>(focus.data()) : nullptr;
    const int cursor = field ? field->cursorPosition() : 0;
    const int selection_start = field ? field->selectionStart() : -1;
    const int selection_length = field ? field->selectionLength() : 0;
    if (fold) {
        m_column->removeWidget(m_fixed);
        m_content->insertWidget(0, m_fixed);
    } else {
        m_content->removeWidget(m_fixed);
        m_column->insertWidget(m_index, m_fixed);
    }
    m_fixed->show();
    if (focus_inside && focus)
        focus->setFocus(Qt::OtherFocusReason);
    if (field && focus) {
        if (selection_start < 0)
            field->setCursorPosition(cursor);
        else if (cursor == selection_start)
            // Selected backwards: the cursor stays at its start.
            field->setSelection(selection_start + selection_length, -selection_length);
        else
            field->setSelection(selection_start, selection_length);
    }
}

} // namespace kestrand
