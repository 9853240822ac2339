#include "input_field.h"

#include "palette.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleHints>

namespace kestrand {

namespace {

// Hides the style's own cursor so the field can draw one in its own colour.
class NoCursorStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

InputField::InputField(QWidget *parent)
    : QLineEdit(parent)
    , m_cursor_color(COLOR_BLACK)
{
    auto *style = new NoCursorStyle();
    style->setParent(this);
    setStyle(style);
    setFrame(false);
    // Without a frame the style fills the whole field with its colour, the
    // one it is given as its background too: not filled twice.
    setAttribute(Qt::WA_OpaquePaintEvent);

    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_cursor_on = !m_cursor_on;
        update();
    });
    connect(this, &QLineEdit::cursorPositionChanged, this, &InputField::restart_blink);
    connect(this, &QLineEdit::textChanged, this, &InputField::restart_blink);
}

void InputField::set_cursor_color(QRgb color)
{
    m_cursor_color = color;
    update();
}

void InputField::restart_blink()
{
    if (!hasFocus())
        return;
    m_cursor_on = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash > 0)
        m_blink.start(flash / 2);
    update();
}

void InputField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    restart_blink();
}

void InputField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    m_blink.stop();
    m_cursor_on = false;
    update();
}

void InputField::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!m_cursor_on || !hasFocus() || isReadOnly())
        return;
    const QRect around = cursorRect();
    QPainter painter(this);
    painter.fillRect(QRect(around.center().x(), around.top(), 1, around.height()),
                     QColor(m_cursor_color));
}

} // namespace kestrand

#include "input_field.moc"
