#pragma once

#include <QFrame>

class QLineEdit;

namespace kestrand {

class ModernEntry;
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
                  const QString &attr_name, const QString &default_val);

    [[nodiscard]] QString text() const;
    void set_text(const QString &text);

signals:
    // Any key released in the field, also one that changed nothing.
    void key_released();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const Theme &m_theme;
    QFrame *m_border = nullptr;
    ModernEntry *m_entry = nullptr;
};

} // namespace kestrand
