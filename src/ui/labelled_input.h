#pragma once

#include <QFrame>
#include <QRgb>

class QLineEdit;

namespace kestrand {

class InputField;
class Theme;

// An input with its caption above it: the field sits in a white padding box
// inside a 1-pixel border frame, which turns gold while the field has focus
// and takes the theme's border colour again when it loses it. Its parts are
// named after the field (name_container, name_caption, name_border,
// name_inner, and the field itself name) and follow the theme.
class LabelledInput : public QFrame
{
    Q_OBJECT

public:
    // theme must outlive the input.
    LabelledInput(QWidget *parent, Theme &theme, const QString &label_text,
                  const QString &object_name, const QString &initial_text);

    [[nodiscard]] QString text() const;
    void set_text(const QString &text);

    // Flags a text that cannot be read as a number: the border turns the
    // danger colour, also while the field has focus, and the field's tool
    // tip and accessible description say what it expects.
    void set_unreadable(bool unreadable);
    // After a theme change, which gives every border the theme's colour.
    void show_flag();

signals:
    // Any key released in the field, also one that changed nothing.
    void key_released();
    // Any change of the text, whatever made it: typing, a paste, undo and
    // redo, a drop, the menu, the program.
    void text_changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show_border(QRgb unflagged);

    const Theme &m_theme;
    QFrame *m_border = nullptr;
    InputField *m_field = nullptr;
    bool m_unreadable = false;
};

} // namespace kestrand
