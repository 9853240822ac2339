/*
 * Builds a captioned text field out of nested frames and keeps its border colour in step with
 * focus and an "unreadable" flag. The constructor stacks caption, border, padding and field, and
 * registers the coloured parts with the theme. From then on the field's edits and key releases are
 * relayed as signals, while focus events recolour the border. Border changes made here after
 * construction go through show_border, where the flag outranks focus.
 */
#include "labelled_input.h"

#include "application_font.h"
#include "form_parts.h"
#include "input_field.h"
#include "layout_helper.h"
#include "palette.h"
#include "theme.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kestrand {

LabelledInput::LabelledInput(QWidget *parent, Theme &theme, const QString &label_text,
                             const QString &object_name, const QString &initial_text)
    : QFrame(parent)
    , m_theme(theme)
{
    setObjectName(object_name + QStringLiteral("_container"));
    set_background(this, COLOR_CREAM);
    theme.add(this, ThemeRole::BgMain);
    QVBoxLayout *layout = column(this);

    QLabel *caption =
        create_caption(layout, label_text, object_name + QStringLiteral("_caption"), theme);
    layout->addSpacing(2);

    m_border = create_frame(this, object_name + QStringLiteral("_border"), COLOR_BORDER_DEFAULT);
    theme.add(m_border, ThemeRole::InputBorder);
    // The one-pixel margins are the visible border: they leave a rim of m_border's background
    // showing around the inner frame.
    QVBoxLayout *border_layout = column(m_border, {1, 1, 1, 1});
    layout->addWidget(m_border);

    QFrame *inner = create_frame(m_border, object_name + QStringLiteral("_inner"), COLOR_WHITE);
    theme.add(inner, ThemeRole::InputInner);
    QVBoxLayout *inner_layout = column(inner, {8, 8, 8, 8});
    stack(border_layout, inner);

    // A line edit lays out its empty text as it is made, first in the
    // application's font and then in the font it inherits: both are the
    // field's face here, so no other face is opened or measured for it.
    inner->setFont(make_font(FONT_INPUT));
    {
        // The braces end face's life as soon as the field has been made.
        const ApplicationFont face(inner->font());
        m_field = new InputField(inner);
    }
    m_field->setObjectName(object_name);
    m_field->setFont(make_font(FONT_INPUT));
    set_background(m_field, COLOR_WHITE);
    set_foreground(m_field, COLOR_TEXT_MAIN);
    m_field->set_cursor_color(COLOR_BLACK);
    m_field->setText(initial_text);
    m_field->setAccessibleName(label_text);
    caption->setBuddy(m_field);
    theme.add(m_field, ThemeRole::InputEntry);
    stack(inner_layout, m_field);
    m_field->installEventFilter(this);
    // Connected after setText, so the initial text emits no text_changed.
    connect(m_field, &QLineEdit::textChanged, this, &LabelledInput::text_changed);
}

QString LabelledInput::text() const
{
    return m_field->text();
}

void LabelledInput::set_text(const QString &text)
{
    // A text that differs from the present one emits text_changed, just as typing does, but no
    // key_released.
    m_field->setText(text);
}

void LabelledInput::set_unreadable(bool unreadable)
{
    if (unreadable == m_unreadable)
        return;
    // Stored before show_border runs, since that reads the flag. When the flag clears, the colour
    // passed below depends on whether the field has focus at that moment.
    m_unreadable = unreadable;
    const QString expects =
        unreadable ? QStringLiteral("Not a number. Type a plain number such as 100000 or 0.5, "
                                    "with a dot as the decimal point.")
                   : QString();
    m_field->setToolTip(expects);
    m_field->setAccessibleDescription(expects);
    show_border(m_field->hasFocus() ? m_theme.palette().focus_border : m_theme.palette().border);
}

// Puts the danger colour back after something else has coloured m_border; an unflagged border is
// left alone.
void LabelledInput::show_flag()
{
    if (m_unreadable)
        show_border(COLOR_DANGER);
}

void LabelledInput::show_border(QRgb unflagged)
{
    set_background(m_border, m_unreadable ? COLOR_DANGER : unflagged);
}

bool LabelledInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    // Sent for any key let go in the field, including those that change no text, such as the
    // arrows.
    case QEvent::KeyRelease:
        emit key_released();
        break;
    case QEvent::FocusIn:
        show_border(m_theme.palette().focus_border);
        break;
    case QEvent::FocusOut:
        show_border(m_theme.palette().border);
        break;
    default:
        break;
    }
    // The event is only observed: it goes on to the base class, so the field still handles its own
    // keys and focus.
    return QFrame::eventFilter(watched, event);
}

} // namespace kestrand
