// The light and dark themes: the registry, the colours each kind of widget
// takes in the window's pixels, what never changes, the drop-down and focus.

#include "app_fixture.h"
#include "results_panel.h"
#include "modern_entry.h"
#include "palette.h"
#include "themed_combo.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kestrand;
using namespace kestrand::test;

namespace {

// The colour the window shows at a point inside widget (its own coordinates).
QColor pixel(const KestrandApp &app, const QImage &shot, const QWidget *widget, QPoint at)
{
    const QPoint p = widget->mapTo(app.root, at);
    return shot.pixelColor(p);
}

QColor pixel_inside(const KestrandApp &app, const QImage &shot, const QWidget *widget)
{
    return pixel(app, shot, widget, {widget->width() - 3, widget->height() / 2});
}

QImage shoot(const KestrandApp &app)
{
    return app.root->grab().toImage();
}

QWidget *border_of(QLineEdit *entry)
{
    return entry->parentWidget()->parentWidget();
}

QColor text_colour(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    void registry_order();
    void registry_skips_unknown_and_repeats();
    void button_symbol_and_place();
    void colours_follow_theme_data();
    void colours_follow_theme();
    void fixed_parts_never_change();
    void section_title_after_round_trip();
    void drop_down_list_follows_theme();
    void focused_input_while_switching();
};

void TestTheme::registry_order()
{
    AppFixture f;
    const QStringList inputs{QStringLiteral("entry_balance"), QStringLiteral("entry_risk"),
                             QStringLiteral("entry_sl"), QStringLiteral("entry_asset")};
    const auto input = [](const QString &name) {
        return QList<QPair<QString, QString>>{{name + QStringLiteral("_container"), ROLE_BG_MAIN},
                                              {name + QStringLiteral("_caption"), ROLE_LABEL_SUB},
                                              {name + QStringLiteral("_border"), ROLE_INPUT_BORDER},
                                              {name + QStringLiteral("_inner"), ROLE_INPUT_INNER},
                                              {name, ROLE_INPUT_ENTRY}};
    };
    const QList<QPair<QString, QString>> section{{QStringLiteral("section_row"), ROLE_BG_MAIN},
                                                 {QStringLiteral("section_title"), ROLE_LABEL_MAIN},
                                                 {QStringLiteral("section_line"), ROLE_LINE}};
    QList<QPair<QString, QString>> expected{{QStringLiteral("fixed_container"), ROLE_BG_MAIN},
                                            {QStringLiteral("spacer"), ROLE_BG_MAIN}};
    expected += section;
    expected += {{QStringLiteral("asset_frame"), ROLE_BG_MAIN},
                 {QStringLiteral("lbl_asset_caption"), ROLE_LABEL_SUB}};
    expected += input(inputs[0]);
    expected += {{QStringLiteral("spacer"), ROLE_BG_MAIN},
                 {QStringLiteral("canvas_container"), ROLE_BG_MAIN},
                 {QStringLiteral("canvas"), ROLE_BG_MAIN},
                 {QStringLiteral("scrollable_container"), ROLE_BG_MAIN},
                 {QStringLiteral("spacer"), ROLE_BG_MAIN}};
    expected += section;
    for (int i = 1; i < 4; ++i)
        expected += input(inputs[i]);

    const ThemeRegistry &registry = f.app->theme_registry;
    QCOMPARE(registry.size(), size_t(35));
    for (int i = 0; i < 35; ++i) {
        const ThemeEntry &entry = registry[size_t(i)];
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
    QCOMPARE(registry[1].widget->parentWidget(), f.app->fixed_container);
    QCOMPARE(registry[12].widget->parentWidget(), f.app->fixed_container);
    QCOMPARE(registry[16].widget->parentWidget(), f.app->scrollable_container);
    QCOMPARE(registry[34].widget.data(), f.app->entry_asset);
}

void TestTheme::registry_skips_unknown_and_repeats()
{
    AppFixture f;
    auto *odd = new QLabel(f.root.get());
    set_background(odd, COLOR_GOLD);
    f.app->register_theme(odd, QStringLiteral("no_such_role"));
    auto *twice = new QLabel(f.root.get());
    f.app->register_theme(twice, ROLE_LABEL_SUB);
    f.app->register_theme(twice, ROLE_LABEL_SUB);
    auto *gone = new QLabel(f.root.get());
    f.app->register_theme(gone, ROLE_BG_MAIN);
    delete gone;

    f.app->toggle_theme();
    QCOMPARE(odd->palette().color(QPalette::Window), QColor(COLOR_GOLD));
    QCOMPARE(text_colour(twice), QColor(DARK_TEXT_SUB));
    // The walk went on past them to the end.
    QCOMPARE(f.app->entry_asset->palette().color(QPalette::Base), QColor(DARK_INPUT_BG));
}

void TestTheme::button_symbol_and_place()
{
    AppFixture f;
    f.show();
    QCOMPARE(f.app->btn_theme->text(), QStringLiteral("🌙"));
    QCOMPARE(f.app->btn_theme->accessibleName(), QStringLiteral("Switch theme"));
    const auto centred = [&] {
        const QWidget *band = f.app->btn_theme->parentWidget();
        const QPoint centre = f.app->btn_theme->geometry().center();
        return qAbs(centre.x() - band->width() * 0.92) <= 1 &&
               qAbs(centre.y() - band->height() * 0.5) <= 1;
    };
    QVERIFY(centred());
    QTest::mouseClick(f.app->btn_theme, Qt::LeftButton);
    QCOMPARE(f.app->btn_theme->text(), QStringLiteral("☀️"));
    QVERIFY(f.app->is_dark);
    QVERIFY(centred());
    f.root->resize(640, 800);
    QTRY_COMPARE(f.root->width(), 640);
    QVERIFY(centred());
    QTest::mouseClick(f.app->btn_theme, Qt::LeftButton);
    QCOMPARE(f.app->btn_theme->text(), QStringLiteral("🌙"));
    QVERIFY(!f.app->is_dark);
}

void TestTheme::colours_follow_theme_data()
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
    QTest::newRow("light after two presses")
        << 2 << COLOR_CREAM << COLOR_BORDER_DEFAULT << COLOR_WHITE << COLOR_TEXT_MAIN
        << COLOR_TEXT_SUB << COLOR_BLACK << COLOR_NAVY;
}

void TestTheme::colours_follow_theme()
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
        QTest::mouseClick(f.app->btn_theme, Qt::LeftButton);
    const QImage shot = shoot(*f.app);
    const KestrandApp &app = *f.app;
    const ThemeRegistry &reg = app.theme_registry;

    QCOMPARE(pixel_inside(app, shot, reg[1].widget), QColor(bg_main)); // spacer
    QCOMPARE(pixel(app, shot, app.fixed_container, {2, 2}), QColor(bg_main));
    QCOMPARE(pixel(app, shot, app.scrollable_container, {2, 2}), QColor(bg_main));
    QCOMPARE(pixel(app, shot, reg[3].widget, {0, 0}), QColor(bg_main)); // section title
    QCOMPARE(text_colour(reg[3].widget), QColor(text_main));
    QCOMPARE(pixel(app, shot, reg[6].widget, {0, 0}), QColor(bg_main)); // caption
    QCOMPARE(text_colour(reg[6].widget), QColor(text_sub));
    QCOMPARE(pixel_inside(app, shot, reg[4].widget), QColor(border)); // rule line
    QCOMPARE(pixel(app, shot, border_of(app.entry_risk), {0, 5}), QColor(border));
    QCOMPARE(pixel(app, shot, app.entry_risk->parentWidget(), {3, 3}), QColor(input_bg));
    QCOMPARE(pixel_inside(app, shot, app.entry_risk), QColor(input_bg));
    QCOMPARE(app.entry_risk->palette().color(QPalette::Text), QColor(text_main));
    QCOMPARE(QColor(qobject_cast<ModernEntry *>(app.entry_risk)->cursor_color()), QColor(cursor));

    // The drop-down: field, border and arrow.
    const QWidget *combo = app.asset_combo;
    QCOMPARE(pixel(app, shot, combo, {combo->width() / 3, combo->height() / 2}), QColor(input_bg));
    QCOMPARE(pixel(app, shot, combo, {combo->width() / 2, 0}), QColor(border));
    const QPoint arrow_centre(combo->width() - 11, combo->height() / 2);
    QCOMPARE(pixel(app, shot, combo, arrow_centre), QColor(arrow));
    QCOMPARE(app.asset_combo->palette().color(QPalette::ButtonText), QColor(text_main));
}

void TestTheme::fixed_parts_never_change()
{
    AppFixture f;
    f.show();
    const KestrandApp &app = *f.app;
    const auto sample = [&] {
        const QImage shot = shoot(app);
        return QList<QColor>{
            pixel(app, shot, app.header_frame, {5, 5}), pixel(app, shot, app.price_frame, {3, 3}),
            pixel(app, shot, app.result_frame, {3, 3}), pixel(app, shot, app.lbl_lots, {1, 1}),
            pixel(app, shot, app.btn_calc, {3, 3}),     pixel(app, shot, app.btn_refresh, {2, 2}),
            pixel(app, shot, app.btn_theme, {1, 1})};
    };
    const QList<QColor> light = sample();
    QCOMPARE(light[0], QColor(COLOR_NAVY));
    QCOMPARE(light[1], QColor(COLOR_NAVY));
    QCOMPARE(light[2], QColor(COLOR_NAVY));
    QCOMPARE(light[4], QColor(COLOR_NAVY));
    QCOMPARE(light[5], QColor(0x3E, 0x4C, 0x7A));
    QCOMPARE(light[6], QColor(COLOR_NAVY));
    for (int press = 0; press < 3; ++press) {
        f.app->toggle_theme();
        QCOMPARE(sample(), light);
    }
    QCOMPARE(text_colour(f.app->lbl_price), QColor(COLOR_GOLD));
    QCOMPARE(text_colour(f.app->lbl_lots), QColor(COLOR_WHITE));
}

void TestTheme::section_title_after_round_trip()
{
    AppFixture f;
    QWidget *title = f.app->theme_registry[3].widget;
    QCOMPARE(text_colour(title), QColor(COLOR_NAVY));
    f.app->toggle_theme();
    QCOMPARE(text_colour(title), QColor(DARK_TEXT_MAIN));
    f.app->toggle_theme();
    QCOMPARE(text_colour(title), QColor(COLOR_TEXT_MAIN));
}

void TestTheme::drop_down_list_follows_theme()
{
    AppFixture f;
    f.show();
    ThemedCombo *combo = f.app->asset_combo;
    const auto list_colours = [&] {
        const QPalette palette = combo->view()->palette();
        return QPair<QColor, QColor>(palette.color(QPalette::Base), palette.color(QPalette::Text));
    };
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    QCOMPARE(list_colours(), qMakePair(QColor(Qt::white), QColor(COLOR_TEXT_MAIN)));
    QCOMPARE(combo->view()->font(), make_font(FONT_INPUT));
    const QImage light_list = combo->view()->grab().toImage();
    QCOMPARE(light_list.pixelColor(light_list.width() - 4, light_list.height() - 4),
             QColor(Qt::white));
    combo->hidePopup();

    f.app->toggle_theme();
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
    const QImage shot = shoot(*f.app);
    QCOMPARE(pixel(*f.app, shot, combo, {combo->width() / 3, combo->height() / 2}),
             QColor(DARK_INPUT_BG));
    QCOMPARE(pixel(*f.app, shot, combo, {combo->width() / 2, 0}), QColor(DARK_BORDER));
}

void TestTheme::focused_input_while_switching()
{
    AppFixture f;
    f.show();
    f.app->entry_sl->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.app->entry_sl->hasFocus());
    QCOMPARE(border_of(f.app->entry_sl)->palette().color(QPalette::Window), QColor(COLOR_GOLD));

    // The switch recolours the focused input's border as well; it turns gold
    // again only on its next focus gain.
    f.app->toggle_theme();
    QCOMPARE(border_of(f.app->entry_sl)->palette().color(QPalette::Window), QColor(DARK_BORDER));
    f.app->entry_asset->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.app->entry_asset->hasFocus());
    QCOMPARE(border_of(f.app->entry_sl)->palette().color(QPalette::Window), QColor(DARK_BORDER));
    f.app->entry_sl->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.app->entry_sl->hasFocus());
    QCOMPARE(border_of(f.app->entry_sl)->palette().color(QPalette::Window), QColor(COLOR_GOLD));
    QCOMPARE(border_of(f.app->entry_asset)->palette().color(QPalette::Window), QColor(DARK_BORDER));
}

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
