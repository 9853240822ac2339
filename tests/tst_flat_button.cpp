// The flat buttons paint themselves: each must size and paint exactly as
// the style-sheeted push button it stands for, at rest, pressed, under the
// pointer and with the keyboard's focus.

#include "flat_button.h"
#include "palette.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QtTest>

using namespace kestrand;

// Lets a ButtonLook be a column of the test table. It has to stand outside any namespace.
Q_DECLARE_METATYPE(kestrand::ButtonLook)

namespace {

// Gives the #rrggbb form a style sheet reads: qRgb(0x80, 0x8a, 0x9c) becomes #808a9c.
QString css(QRgb rgb)
{
    return QColor(rgb).name();
}

// The button as it was: a push button whose style sheet gives the look.
QString sheet_of(const ButtonLook &look)
{
    // Two values in a sheet mean top and bottom, then left and right. QMargins(6, 2, 6, 2) becomes
    // "2px 6px". Right and bottom are not read, so a look has to have equal margins on opposite
    // sides.
    const QString padding =
        QStringLiteral("%1px %2px").arg(look.padding.top()).arg(look.padding.left());
    QString sheet =
        QStringLiteral("QPushButton { color: %1; background-color: %2; border: none; "
                       "padding: %3; }"
                       "QPushButton:pressed { color: %4; background-color: %5; }")
            .arg(css(look.fg), css(look.bg), padding, css(look.pressed_fg), css(look.pressed_bg));
    // Hover and pressed carry the same colours here, so it makes no difference which rule wins for
    // a button pressed under the pointer.
    if (look.hover_like_pressed)
        sheet += QStringLiteral("QPushButton:hover { color: %1; background-color: %2; }")
                     .arg(css(look.pressed_fg), css(look.pressed_bg));
    return sheet;
}

enum class State { Rest, Pressed, SpaceHeld, Hovered, Focused, Disabled };

// Puts the button into the state, takes its picture and lets go again. Focus and pointer are
// shared by the two buttons of a window, so one must release them before the other is pictured.
QImage shown(QPushButton *button, State state, QSize size)
{
    button->resize(size);
    // Taken after the resize, so the pointer lands inside the button at its new size.
    const QPoint middle = button->rect().center();
    if (state == State::Focused)
        button->setFocus(Qt::TabFocusReason);
    if (state == State::Hovered)
        QTest::mouseMove(button, middle);
    if (state == State::Pressed)
        QTest::mousePress(button, Qt::LeftButton, {}, middle);
    // A push button goes down when Space is pressed and clicks when it is released, so the picture
    // is taken between the two.
    if (state == State::SpaceHeld) {
        button->setFocus(Qt::TabFocusReason);
        QTest::keyPress(button, Qt::Key_Space);
    }
    // Runs for every state. A disabled button stays so on return, and the next call sets it again
    // from its own state.
    button->setEnabled(state != State::Disabled);
    const QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (state == State::Pressed)
        QTest::mouseRelease(button, Qt::LeftButton, {}, middle);
    if (state == State::SpaceHeld)
        QTest::keyRelease(button, Qt::Key_Space);
    if (state == State::Hovered)
        QTest::mouseMove(button->window(), QPoint(0, 0));
    button->clearFocus();
    return image;
}

} // namespace

class tst_FlatButton : public QObject
{
    Q_OBJECT

private slots:
    void as_a_styled_button_data();
    void as_a_styled_button();
    void changed_after_painting_data();
    void changed_after_painting();
};

void tst_FlatButton::as_a_styled_button_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<ButtonLook>("look");
    // The state travels as an int, so the enum needs no metatype of its own; the test casts it
    // back.
    QTest::addColumn<int>("state");
    QTest::addColumn<QSize>("grown");

    const ButtonLook calc{COLOR_WHITE, COLOR_NAVY, COLOR_NAVY, COLOR_GOLD, QMargins(0, 12, 0, 12),
                          true};
    const ButtonLook refresh{COLOR_WHITE, COLOR_REFRESH_BG,     COLOR_NAVY,
                             COLOR_GOLD,  QMargins(0, 2, 0, 2), false};
    const ButtonLook theme{COLOR_WHITE, COLOR_NAVY,           COLOR_WHITE,
                           COLOR_NAVY,  QMargins(6, 2, 6, 2), false};
    const struct
    {
        const char *name;
        QString text;
        QFont font;
        ButtonLook look;
        QSize grown; // as the layout stretches it
    } buttons[] = {
        {"calculate", QStringLiteral("CALCULATE / RESET"), make_font(11, true), calc,
         QSize(200, 0)},
        {"refresh", QStringLiteral("↻"), make_font(10, true), refresh, QSize(12, 3)},
        {"theme, moon", QStringLiteral("🌙"), make_emoji_font(12, false), theme, QSize()},
        {"theme, sun", QStringLiteral("☀️"), make_emoji_font(12, false), theme, QSize()},
    };
    const struct
    {
        const char *name;
        State state;
    } states[] = {{"at rest", State::Rest},         {"pressed", State::Pressed},
                  {"space held", State::SpaceHeld}, {"under the pointer", State::Hovered},
                  {"focused", State::Focused},      {"disabled", State::Disabled}};
    // Four buttons in six states make 24 rows, named like "refresh, pressed".
    for (const auto &button : buttons)
        for (const auto &state : states)
            QTest::addRow("%s, %s", button.name, state.name)
                << button.text << button.font << button.look << int(state.state) << button.grown;
}

void tst_FlatButton::as_a_styled_button()
{
    QFETCH(QString, text);
    QFETCH(QFont, font);
    QFETCH(ButtonLook, look);
    QFETCH(int, state);
    QFETCH(QSize, grown);

    QWidget window;
    window.resize(600, 200);
    auto *styled = new QPushButton(text, &window);
    styled->setFlat(true);
    styled->setStyleSheet(sheet_of(look));
    auto *flat = new FlatButton(text, look, &window);
    // The sheet names no font, so the face set here holds for the styled button too.
    for (QPushButton *button : {styled, static_cast<QPushButton *>(flat)})
        button->setFont(font);
    // Moved below the styled button so the two do not overlap and the pointer is over one at a
    // time.
    flat->move(0, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Keyboard focus only takes hold in an active window.
    window.activateWindow();

    QCOMPARE(flat->sizeHint(), styled->sizeHint());
    QCOMPARE(flat->minimumSizeHint(), styled->minimumSizeHint());
    // Both are given the styled button's size, so the pictures can be compared pixel by pixel.
    const QSize size = styled->sizeHint() + grown;
    const QImage expected = shown(styled, State(state), size);
    const QImage actual = shown(flat, State(state), size);
    // Keeps both pictures for looking at. The names are fixed, so a later mismatch overwrites an
    // earlier one.
    if (actual != expected) {
        expected.save(QStringLiteral("/tmp/flat-expected.png"));
        actual.save(QStringLiteral("/tmp/flat-actual.png"));
    }
    QCOMPARE(actual, expected);
}

void tst_FlatButton::changed_after_painting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QFont>("font");
    // The face is the one the button already has, so only the text changes; the row below keeps
    // the moon and changes only the size, from 12 to 18.
    QTest::newRow("new text") << QStringLiteral("☀️") << make_emoji_font(12, false);
    QTest::newRow("new face") << QStringLiteral("🌙") << make_emoji_font(18, false);
}

// The theme button's text changes with the theme: once painted, a button
// given a new text or face paints and sizes as one made with it.
void tst_FlatButton::changed_after_painting()
{
    QFETCH(QString, text);
    QFETCH(QFont, font);
    const ButtonLook look{COLOR_WHITE, COLOR_NAVY, COLOR_WHITE, COLOR_NAVY, QMargins(6, 2, 6, 2)};
    QWidget window;
    window.resize(300, 200);
    // The yardstick: made with the new text and face from the start.
    auto *styled = new QPushButton(text, &window);
    styled->setFlat(true);
    styled->setStyleSheet(sheet_of(look));
    styled->setFont(font);
    auto *flat = new FlatButton(QStringLiteral("🌙"), look, &window);
    flat->setFont(make_emoji_font(12, false));
    flat->move(0, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    flat->adjustSize();
    // Forces a painting with the old text and face, so anything the button keeps from it is in
    // place when they change.
    QVERIFY(!flat->grab().isNull());

    flat->setText(text);
    flat->setFont(font);
    QCOMPARE(flat->sizeHint(), styled->sizeHint());
    const QSize size = styled->sizeHint();
    // Both at the styled button's hint, so a stale layout in the flat one shows as a difference.
    QCOMPARE(shown(flat, State::Rest, size), shown(styled, State::Rest, size));
}

QTEST_MAIN(tst_FlatButton)
#include "tst_flat_button.moc"
