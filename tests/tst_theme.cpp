// The light and dark themes: the registry, the colours each kind of widget
// takes in the window's pixels, what never changes, the drop-down and focus.

#include "app_fixture.h"
#include "input_field.h"
#include "palette.h"
#include "results_panel.h"
#include "theme.h"
#include "themed_combo.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace kestrand;
using namespace kestrand::test;

namespace {

// The colour the window shows at a point inside widget (its own coordinates).
QColor pixel(const AppFixture &f, const QImage &shot, const QWidget *widget, QPoint at)
{
    // The grab covers the window alone, so a point must be mapped to window coordinates before the
    // lookup. Logical coordinates serve directly as image pixels, which holds at a device pixel
    // ratio of 1.
    const QPoint p = widget->mapTo(f.window.get(), at);
    return shot.pixelColor(p);
}

// Samples three pixels in from the right edge at half height: a widget of 200 by 40 is read at
// (197, 20), and a line one pixel high at y 0. The widget must be at least three pixels wide, or
// the point falls outside it.
QColor pixel_inside(const AppFixture &f, const QImage &shot, const QWidget *widget)
{
    return pixel(f, shot, widget, {widget->width() - 3, widget->height() / 2});
}

// The image is a snapshot: a colour changed after the call does not appear in it, so take a new
// one after each switch.
QImage shoot(const AppFixture &f)
{
    return f.window->grab().toImage();
}

// Relies on the nesting of an input: the entry sits in the inner frame, and that sits in the
// border frame. Another layer between them would make this return the wrong widget.
QWidget *border_of(QLineEdit *entry)
{
    return entry->parentWidget()->parentWidget();
}

// Text colours are read from the palette because the edges of drawn glyphs blend with the
// background, so a single pixel need not show the exact colour.
QColor text_colour(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

} // namespace

// Qt Test runs the private slots in the order declared. Each test builds its own widgets, so no
// theme or focus carries over from one to the next.
class tst_Theme : public QObject
{
    Q_OBJECT

private slots:
    void registry_order();
    void registry_skips_unknown_and_repeats();
    void button_symbol_and_place();
    // Not a test itself: Qt Test pairs it by its _data suffix with colours_follow_theme, which
    // then runs once for each row.
    void colours_follow_theme_data();
    void colours_follow_theme();
    void fixed_parts_never_change();
    void section_title_after_round_trip();
    void drop_down_list_follows_theme();
    void focused_input_while_switching();
};

void tst_Theme::registry_order()
{
    AppFixture f;
    const QStringList inputs{QStringLiteral("entry_balance"), QStringLiteral("entry_risk"),
                             QStringLiteral("entry_sl"), QStringLiteral("entry_asset")};
    // One input adds five entries from the outermost widget to the innermost, the entry itself
    // last and under the bare name.
    const auto input = [](const QString &name) {
        return QList<QPair<QString, ThemeRole>>{
            {name + QStringLiteral("_container"), ThemeRole::BgMain},
            {name + QStringLiteral("_caption"), ThemeRole::LabelSub},
            {name + QStringLiteral("_border"), ThemeRole::InputBorder},
            {name + QStringLiteral("_inner"), ThemeRole::InputInner},
            {name, ThemeRole::InputEntry}};
    };
    const QList<QPair<QString, ThemeRole>> section{
        {QStringLiteral("section_row"), ThemeRole::BgMain},
        {QStringLiteral("section_title"), ThemeRole::LabelMain},
        {QStringLiteral("section_line"), ThemeRole::Line}};
    // Built in the order of registration: 2 entries, a section of 3, 2 for the asset row, 5 for
    // the first input, 5 containers and spacers, a section of 3, then three inputs of 5, which
    // makes 35.
    QList<QPair<QString, ThemeRole>> expected{
        {QStringLiteral("fixed_container"), ThemeRole::BgMain},
        {QStringLiteral("spacer"), ThemeRole::BgMain}};
    expected += section;
    expected += {{QStringLiteral("asset_frame"), ThemeRole::BgMain},
                 {QStringLiteral("lbl_asset_caption"), ThemeRole::LabelSub}};
    expected += input(inputs[0]);
    expected += {{QStringLiteral("spacer"), ThemeRole::BgMain},
                 {QStringLiteral("canvas_container"), ThemeRole::BgMain},
                 {QStringLiteral("canvas"), ThemeRole::BgMain},
                 {QStringLiteral("scrollable_container"), ThemeRole::BgMain},
                 {QStringLiteral("spacer"), ThemeRole::BgMain}};
    expected += section;
    // Starts at 1 because the first input already stands in the upper part. The remaining three
    // fill indexes 20 to 34.
    for (int i = 1; i < 4; ++i)
        expected += input(inputs[i]);

    const ThemeRegistry &registry = f.window->theme().registry();
    // Checked before the loop, since a failed QCOMPARE leaves the function and so keeps the
    // indexing below within range.
    QCOMPARE(registry.size(), size_t(35));
    for (int i = 0; i < 35; ++i) {
        const ThemeEntry &entry = registry[size_t(i)];
        // The pointer is tested before objectName() is called through it, so an empty entry fails
        // the test rather than crashing it.
        QVERIFY(entry.widget);
        QCOMPARE(entry.widget->objectName(), expected[i].first);
        QCOMPARE(entry.role, expected[i].second);
    }
    // The titles and the captions are the right ones, in order.
    QCOMPARE(qobject_cast<QLabel *>(registry[3].widget.data())->text(),
             QStringLiteral("Account & Asset"));
    QCOMPARE(qobject_cast<QLabel *>(registry[6].widget.data())->text(),
             QStringLiteral("Select Asset"));
    QCOMPARE(qobject_cast<QLabel *>(registry[18].widget.data())->text(),
             QStringLiteral("Trade Settings"));
    // All three spacers share one object name, so only their parents tell them apart: 1 and 12
    // belong to the fixed part, 16 to the scrolling one.
    QCOMPARE(registry[1].widget->parentWidget(), f.fixed_container);
    QCOMPARE(registry[12].widget->parentWidget(), f.fixed_container);
    QCOMPARE(registry[16].widget->parentWidget(), f.scrollable_container);
    QCOMPARE(registry[34].widget.data(), f.entry_asset);
}

// The walk over the registered widgets skips what it cannot colour and goes
// on to the end.
void tst_Theme::registry_skips_unknown_and_repeats()
{
    QWidget window;
    Theme theme;
    auto *odd = new QLabel(&window);
    // A known colour to start from, so that any recolouring of this widget shows in the check
    // after the switch.
    set_background(odd, COLOR_GOLD);
    theme.add(odd, static_cast<ThemeRole>(-1));
    auto *twice = new QLabel(&window);
    // The same widget goes in twice; the second entry must neither stop the walk nor change the
    // resulting colour.
    theme.add(twice, ThemeRole::LabelSub);
    theme.add(twice, ThemeRole::LabelSub);
    auto *gone = new QLabel(&window);
    theme.add(gone, ThemeRole::BgMain);
    // Deleted after registration, so the walk meets an entry whose widget no longer exists.
    // Deleting a child also removes it from its parent, so the window does not delete it again.
    delete gone;
    // Registered after all the odd cases: its dark colours at the end prove that the walk got past
    // them.
    auto *last = new InputField(&window);
    theme.add(last, ThemeRole::InputEntry);

    // The direct calls report false for an unknown role and for a null widget. They run before the
    // switch, so the gold check below covers this call as well as the walk.
    QVERIFY(!apply_theme_role(odd, static_cast<ThemeRole>(-1), DARK_THEME));
    QVERIFY(!apply_theme_role(nullptr, ThemeRole::BgMain, DARK_THEME));
    theme.set_dark(true);
    QVERIFY(theme.is_dark());
    QCOMPARE(odd->palette().color(QPalette::Window), QColor(COLOR_GOLD));
    QCOMPARE(text_colour(twice), QColor(DARK_TEXT_SUB));
    QCOMPARE(last->palette().color(QPalette::Base), QColor(DARK_INPUT_BG));
    QCOMPARE(QColor(last->cursor_color()), QColor(COLOR_WHITE));
}

void tst_Theme::button_symbol_and_place()
{
    AppFixture f;
    f.show();
    QCOMPARE(f.btn_theme->text(), QStringLiteral("🌙"));
    QCOMPARE(f.btn_theme->accessibleName(), QStringLiteral("Switch theme"));
    // Measures anew at each call. The centre must lie at 92% of the band's width and half its
    // height, within one pixel for integer rounding: in a band 640 wide the target is 588.8, so x
    // may be 588 or 589.
    const auto centred = [&] {
        const QWidget *band = f.btn_theme->parentWidget();
        const QPoint centre = f.btn_theme->geometry().center();
        return qAbs(centre.x() - band->width() * 0.92) <= 1 &&
               qAbs(centre.y() - band->height() * 0.5) <= 1;
    };
    QVERIFY(centred());
    QTest::mouseClick(f.btn_theme, Qt::LeftButton);
    QCOMPARE(f.btn_theme->text(), QStringLiteral("☀️"));
    QVERIFY(f.window->theme().is_dark());
    QVERIFY(centred());
    f.window->resize(640, 800);
    // A resize may be applied later by the window system, so the position is checked only once the
    // new width has arrived.
    QTRY_COMPARE(f.window->width(), 640);
    QVERIFY(centred());
    QTest::mouseClick(f.btn_theme, Qt::LeftButton);
    QCOMPARE(f.btn_theme->text(), QStringLiteral("🌙"));
    QVERIFY(!f.window->theme().is_dark());
}

void tst_Theme::colours_follow_theme_data()
{
    QTest::addColumn<int>("presses");
    QTest::addColumn<QRgb>("bg_main");
    QTest::addColumn<QRgb>("border");
    QTest::addColumn<QRgb>("input_bg");
    QTest::addColumn<QRgb>("text_main");
    QTest::addColumn<QRgb>("text_sub");
    QTest::addColumn<QRgb>("cursor");
    QTest::addColumn<QRgb>("arrow");

    QTest::newRow("dark after one press")
        << 1 << DARK_BG_MAIN << DARK_BORDER << DARK_INPUT_BG << DARK_TEXT_MAIN << DARK_TEXT_SUB
        << COLOR_WHITE << COLOR_WHITE;
    // Two presses lead back to light, so this row tests the colours written by the switch back,
    // not those the window was built with.
    QTest::newRow("light after two presses")
        << 2 << COLOR_CREAM << COLOR_BORDER_DEFAULT << COLOR_WHITE << COLOR_TEXT_MAIN
        << COLOR_TEXT_SUB << COLOR_BLACK << COLOR_NAVY;
}

void tst_Theme::colours_follow_theme()
{
    QFETCH(int, presses);
    QFETCH(QRgb, bg_main);
    QFETCH(QRgb, border);
    QFETCH(QRgb, input_bg);
    QFETCH(QRgb, text_main);
    QFETCH(QRgb, text_sub);
    QFETCH(QRgb, cursor);
    QFETCH(QRgb, arrow);

    AppFixture f;
    f.show();
    for (int i = 0; i < presses; ++i)
        QTest::mouseClick(f.btn_theme, Qt::LeftButton);
    // One shot taken after the last press serves all the pixel checks below.
    const QImage shot = shoot(f);
    const ThemeRegistry &reg = f.window->theme().registry();

    // The fixed registry indexes used here depend on the order that registry_order checks; a new
    // entry near the front shifts them.
    QCOMPARE(pixel_inside(f, shot, reg[1].widget), QColor(bg_main)); // spacer
    QCOMPARE(pixel(f, shot, f.fixed_container, {2, 2}), QColor(bg_main));
    QCOMPARE(pixel(f, shot, f.scrollable_container, {2, 2}), QColor(bg_main));
    QCOMPARE(pixel(f, shot, reg[3].widget, {0, 0}), QColor(bg_main)); // section title
    QCOMPARE(text_colour(reg[3].widget), QColor(text_main));
    QCOMPARE(pixel(f, shot, reg[6].widget, {0, 0}), QColor(bg_main)); // caption
    QCOMPARE(text_colour(reg[6].widget), QColor(text_sub));
    QCOMPARE(pixel_inside(f, shot, reg[4].widget), QColor(border)); // rule line
    // The leftmost column belongs to the border frame itself, as the inner frame does not cover
    // it.
    QCOMPARE(pixel(f, shot, border_of(f.entry_risk), {0, 5}), QColor(border));
    QCOMPARE(pixel(f, shot, f.entry_risk->parentWidget(), {3, 3}), QColor(input_bg));
    QCOMPARE(pixel_inside(f, shot, f.entry_risk), QColor(input_bg));
    QCOMPARE(f.entry_risk->palette().color(QPalette::Text), QColor(text_main));
    QCOMPARE(QColor(qobject_cast<InputField *>(f.entry_risk)->cursor_color()), QColor(cursor));

    // The drop-down: field, border and arrow.
    const QWidget *combo = f.asset_combo;
    QCOMPARE(pixel(f, shot, combo, {combo->width() / 3, combo->height() / 2}), QColor(input_bg));
    QCOMPARE(pixel(f, shot, combo, {combo->width() / 2, 0}), QColor(border));
    // The arrow is centred 11 pixels from the right edge: in a combo of 200 by 30 the sample is at
    // (189, 15).
    const QPoint arrow_centre(combo->width() - 11, combo->height() / 2);
    QCOMPARE(pixel(f, shot, combo, arrow_centre), QColor(arrow));
    QCOMPARE(f.asset_combo->palette().color(QPalette::ButtonText), QColor(text_main));
}

void tst_Theme::fixed_parts_never_change()
{
    AppFixture f;
    f.show();
    const QScrollBar *bar = f.scrolling_area->verticalScrollBar();
    // The same palette, not only the same colours: the style caches the
    // scrollbar's pixmaps by it, and a new one at every change filled the
    // pixmap cache toggle by toggle.
    const qint64 bar_palette = bar->palette().cacheKey();
    // Takes a new shot at each call and reads the same eight points, so two results can be
    // compared as whole lists.
    const auto sample = [&] {
        const QImage shot = shoot(f);
        return QList<QColor>{pixel(f, shot, f.header_frame, {5, 5}),
                             pixel(f, shot, f.price_frame, {3, 3}),
                             pixel(f, shot, f.result_frame, {3, 3}),
                             pixel(f, shot, f.lbl_lots, {1, 1}),
                             pixel(f, shot, f.btn_calc, {3, 3}),
                             pixel(f, shot, f.btn_refresh, {2, 2}),
                             pixel(f, shot, f.btn_theme, {1, 1}),
                             pixel(f, shot, bar, {bar->width() / 2, bar->height() * 3 / 4})};
    };
    // The first sample is the reference. Entries 3 and 7 get no named colour below; they are only
    // required to stay as they were.
    const QList<QColor> light = sample();
    QCOMPARE(light[0], QColor(COLOR_NAVY));
    QCOMPARE(light[1], QColor(COLOR_NAVY));
    QCOMPARE(light[2], QColor(COLOR_NAVY));
    QCOMPARE(light[4], QColor(COLOR_NAVY));
    QCOMPARE(light[5], QColor(0x3E, 0x4C, 0x7A));
    QCOMPARE(light[6], QColor(COLOR_NAVY));
    // Three presses give dark, light and dark again, so both directions are covered and the text
    // colours after the loop are read in the dark theme.
    for (int press = 0; press < 3; ++press) {
        f.toggle_theme();
        QCOMPARE(sample(), light);
        QCOMPARE(bar->palette().cacheKey(), bar_palette);
    }
    QCOMPARE(text_colour(f.lbl_price), QColor(COLOR_GOLD));
    QCOMPARE(text_colour(f.lbl_lots), QColor(COLOR_WHITE));
}

// The title starts with COLOR_NAVY, but the switch back to light writes COLOR_TEXT_MAIN, so the
// round trip is compared with the theme's colour and not with the starting one.
void tst_Theme::section_title_after_round_trip()
{
    AppFixture f;
    QWidget *title = f.window->theme().registry()[3].widget;
    QCOMPARE(text_colour(title), QColor(COLOR_NAVY));
    f.toggle_theme();
    QCOMPARE(text_colour(title), QColor(DARK_TEXT_MAIN));
    f.toggle_theme();
    QCOMPARE(text_colour(title), QColor(COLOR_TEXT_MAIN));
}

void tst_Theme::drop_down_list_follows_theme()
{
    AppFixture f;
    f.show();
    ThemedCombo *combo = f.asset_combo;
    const auto list_colours = [&] {
        const QPalette palette = combo->view()->palette();
        return QPair<QColor, QColor>(palette.color(QPalette::Base), palette.color(QPalette::Text));
    };
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    QCOMPARE(list_colours(), qMakePair(QColor(Qt::white), QColor(COLOR_TEXT_MAIN)));
    QCOMPARE(combo->view()->font(), make_font(FONT_INPUT));
    const QImage light_list = combo->view()->grab().toImage();
    // Four pixels in from the bottom right corner, to read the list's background rather than an
    // item's text.
    QCOMPARE(light_list.pixelColor(light_list.width() - 4, light_list.height() - 4),
             QColor(Qt::white));
    combo->hidePopup();

    f.toggle_theme();
    // The list is opened again after the switch, so this checks that a list already shown once in
    // light takes the dark colours.
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    QCOMPARE(list_colours(), qMakePair(QColor(DARK_INPUT_BG), QColor(DARK_TEXT_MAIN)));
    const QImage dark_list = combo->view()->grab().toImage();
    QCOMPARE(dark_list.pixelColor(dark_list.width() - 4, dark_list.height() - 4),
             QColor(DARK_INPUT_BG));
    combo->hidePopup();

    // Focus does not bring back the style's own colours.
    combo->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(combo->hasFocus());
    // The popup is a window of its own and does not appear in this shot, which is why the list was
    // grabbed through its view above.
    const QImage shot = shoot(f);
    QCOMPARE(pixel(f, shot, combo, {combo->width() / 3, combo->height() / 2}),
             QColor(DARK_INPUT_BG));
    QCOMPARE(pixel(f, shot, combo, {combo->width() / 2, 0}), QColor(DARK_BORDER));
}

void tst_Theme::focused_input_while_switching()
{
    AppFixture f;
    f.show();
    f.entry_sl->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.entry_sl->hasFocus());
    // Gaining focus sets the gold on the border frame, not on the entry, so the frame's palette is
    // read.
    QCOMPARE(border_of(f.entry_sl)->palette().color(QPalette::Window), QColor(COLOR_GOLD));

    // The switch recolours the focused input's border as well; it turns gold
    // again only on its next focus gain.
    f.toggle_theme();
    QCOMPARE(border_of(f.entry_sl)->palette().color(QPalette::Window), QColor(DARK_BORDER));
    f.entry_asset->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.entry_asset->hasFocus());
    // Losing focus must leave the border in the current theme's colour, not the light one it had
    // when the focus arrived.
    QCOMPARE(border_of(f.entry_sl)->palette().color(QPalette::Window), QColor(DARK_BORDER));
    f.entry_sl->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.entry_sl->hasFocus());
    QCOMPARE(border_of(f.entry_sl)->palette().color(QPalette::Window), QColor(COLOR_GOLD));
    QCOMPARE(border_of(f.entry_asset)->palette().color(QPalette::Window), QColor(DARK_BORDER));
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_Theme)
#include "tst_theme.moc"
