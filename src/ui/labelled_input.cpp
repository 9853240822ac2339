#include "labelled_input.h"

#include "form_parts.h"
#include "layout_helper.h"
#include "modern_entry.h"
#include "palette.h"
#include "theme.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kestrand {

LabelledInput::LabelledInput(QWidget *parent, Theme &theme, const QString &label_text,
                             const QString &attr_name, const QString &default_val)
    : QFrame(parent)
    , m_theme(theme)
{
    setObjectName(attr_name + QStringLiteral("_container"));
    set_background(this, COLOR_CREAM);
    theme.add(this, ThemeRole::BgMain);
    QVBoxLayout *layout = column(this);

    QLabel *caption = add_caption(this, label_text, attr_name + QStringLiteral("_caption"), theme);
    layout->addSpacing(2);

    m_border = make_frame(this, attr_name + QStringLiteral("_border"), COLOR_BORDER_DEFAULT);
    theme.add(m_border, ThemeRole::InputBorder);
    column(m_border, {1, 1, 1, 1});
    layout->addWidget(m_border);

    QFrame *inner = make_frame(m_border, attr_name + QStringLiteral("_inner"), COLOR_WHITE);
    theme.add(inner, ThemeRole::InputInner);
    column(inner, {8, 8, 8, 8});
    stack(m_border, inner);

    // A line edit lays out its empty text as it is made, in the font it
    // inherits: given the field's face here, the application's default
    // face is not loaded for it.
    inner->setFont(make_font(FONT_INPUT));
    m_entry = new ModernEntry(inner);
    m_entry->setObjectName(attr_name);
    m_entry->setFont(make_font(FONT_INPUT));
    set_background(m_entry, COLOR_WHITE);
    set_foreground(m_entry, COLOR_TEXT_MAIN);
    m_entry->set_cursor_color(COLOR_BLACK);
    m_entry->setText(default_val);
    m_entry->setAccessibleName(label_text);
    caption->setBuddy(m_entry);
    theme.add(m_entry, ThemeRole::InputEntry);
    stack(inner, m_entry);
    m_entry->installEventFilter(this);
    connect(m_entry, &QLineEdit::textChanged, this, &LabelledInput::text_changed);
}

QString LabelledInput::text() const
{
    return m_entry->text();
}

void LabelledInput::set_text(const QString &text)
{
    m_entry->setText(text);
}

void LabelledInput::set_unreadable(bool unreadable)
{
    if (unreadable == m_unreadable)
        return;
    m_unreadable = unreadable;
    const QString expects =
        unreadable ? QStringLiteral("Not a number. Type a plain number such as 100000 or 0.5, "
                                    "with a dot as the decimal point.")
                   : QString();
    m_entry->setToolTip(expects);
    m_entry->setAccessibleDescription(expects);
    show_border(m_entry->hasFocus() ? m_theme.palette().focus_border : m_theme.palette().border);
}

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
    if (watched != m_entry)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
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
    return false;
}

} // namespace kestrand
