#pragma once

#include <QLineEdit>
#include <QTimer>

namespace kestrand {

// A flat single-line field whose insertion cursor has a colour of its own
// rather than the text colour: black in the light theme, white in the dark
// one, while the text is a softer grey.
class InputField : public QLineEdit
{
    Q_OBJECT

public:
    explicit InputField(QWidget *parent = nullptr);

    void set_cursor_color(QRgb color);
    [[nodiscard]] QRgb cursor_color() const noexcept { return m_cursor_color; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void restart_blink();

    QRgb m_cursor_color;
    QTimer m_blink;
    bool m_cursor_on = false;
};

} // namespace kestrand
