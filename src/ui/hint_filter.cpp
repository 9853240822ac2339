/*
 * Stands in a layout for one held widget. Each hint query records its answer in an m_told field,
 * and check_hints later compares the held widget's present hints with that record. Layout requests
 * reach check_hints from the held widget through the event filter, and from this widget through
 * event. Size flows the other way: resizeEvent pins the held widget to whatever this one was
 * given.
 */
#include "hint_filter.h"

#include <QEvent>

namespace kestrand {

HintFilter::HintFilter(QWidget *parent)
    : QWidget(parent)
{}

void HintFilter::hold(QWidget *held)
{
    m_held = held;
    held->setParent(this);
    // Held at its size, its layout's runs tell no one: this watches them.
    held->setFixedSize(size());
    held->installEventFilter(this);
    setSizePolicy(held->sizePolicy());
    updateGeometry();
}

QSize HintFilter::sizeHint() const
{
    m_told_hint = m_held ? m_held->sizeHint() : QSize();
    return m_told_hint;
}

QSize HintFilter::minimumSizeHint() const
{
    m_told_minimum = m_held ? m_held->minimumSizeHint() : QSize();
    return m_told_minimum;
}

bool HintFilter::hasHeightForWidth() const
{
    m_told_height_for_width = m_held && m_held->hasHeightForWidth();
    return m_told_height_for_width;
}

int HintFilter::heightForWidth(int width) const
{
    return m_held ? m_held->heightForWidth(width) : -1;
}

void HintFilter::check_hints()
{
    if (!m_held)
        return;
    if (m_held->sizePolicy() != sizePolicy()) {
        setSizePolicy(m_held->sizePolicy());
        // setSizePolicy calls updateGeometry itself, so the layout above has already been asked.
        return;
    }
    // An invalid recorded size means the layout has not asked yet, so there is nothing to correct.
    // Of the preferred size only the height counts: 300x80 becoming 340x80 passes nothing on,
    // 300x90 does.
    if (m_held->hasHeightForWidth() != m_told_height_for_width ||
        (m_told_minimum.isValid() && m_held->minimumSizeHint() != m_told_minimum) ||
        (m_told_hint.isValid() && m_held->sizeHint().height() != m_told_hint.height()))
        updateGeometry();
}

bool HintFilter::event(QEvent *event)
{
    // Posted when the held widget's policy changes.
    if (event->type() == QEvent::LayoutRequest) {
        check_hints();
        return true;
    }
    return QWidget::event(event);
}

bool HintFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Its layout has just run.
    if (watched == m_held && event->type() == QEvent::LayoutRequest)
        check_hints();
    return QWidget::eventFilter(watched, event);
}

void HintFilter::resizeEvent(QResizeEvent *event)
{
    if (m_held)
        m_held->setFixedSize(size());
    QWidget::resizeEvent(event);
}

} // namespace kestrand
