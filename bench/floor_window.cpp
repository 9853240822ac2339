// The floor for start-up time and memory: the least a Qt program showing
// the calculator's texts costs. One window of the calculator's size paints
// each text of its first frame in the same face, plain labels in a column,
// and once that frame is on screen loads the TLS library as the calculator
// does. Everything above this is the calculator's own.

#include "palette.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QSslSocket>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace {

using kestrand::FONT_HEADER;
using kestrand::FONT_INPUT;
using kestrand::FONT_RESULT_LABEL;
using kestrand::FONT_RESULT_VAL;
using kestrand::make_emoji_font;
using kestrand::make_font;

// Loads the TLS library once the window's first frame is on screen.
class AfterFirstFrame : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this, [] { QSslSocket::supportsSsl(); }, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(420, 800);
    auto *column = new QVBoxLayout(&window);
    const auto text = [&](const char *words, const QFont &font) {
        auto *label = new QLabel(QString::fromUtf8(words), &window);
        label->setFont(font);
        column->addWidget(label);
    };
    text("THE MORROWVALE", make_font(FONT_HEADER));
    text("Prop Firm Risk Protocol", make_font(10, false));
    text("🌙", make_emoji_font(12, false));
    for (const char *section : {"Account & Asset", "Trade Settings"})
        text(section, make_font(10, true));
    for (const char *caption : {"Select Asset", "Account Balance ($)", "Risk Per Trade (%)",
                                "Stop Loss (Pips/Points)", "Asset Value ($/pip)"})
        text(caption, make_font(8, true));
    text("Live Price: --", make_font(11, true));
    text("↻", make_font(10, true));
    for (const char *entry : {"100000", "0.5", "10", "10"})
        text(entry, make_font(FONT_INPUT));
    for (const char *caption : {"LOT SIZE", "RISK AMOUNT", "TRADES LEFT"})
        text(caption, make_font(FONT_RESULT_LABEL));
    text("5.00", make_font(36, true));
    for (const char *value : {"$500.00", "10"})
        text(value, make_font(FONT_RESULT_VAL));
    text("CALCULATE / RESET", make_font(11, true));
    window.winId();
    window.windowHandle()->installEventFilter(new AfterFirstFrame(&window));
    window.show();
    return app.exec();
}
