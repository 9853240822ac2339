/*
 * Builds the small stacked parts of a form: bands, section headers, captions, the asset drop-down
 * and flat buttons. Each stacked part takes its parent from outer->parentWidget(), so outer must
 * already belong to a widget. A part gets its starting colours directly and is then registered
 * with the theme under a role. The asset row reuses the caption builder inside its own frame, and
 * one button builder hands over to the other.
 */
#include "form_parts.h"

#include "layout_helper.h"
#include "palette.h"
#include "theme.h"
#include "themed_combo.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrand {

void create_spacer(QVBoxLayout *outer, Theme &theme)
{
    QFrame *spacer = create_frame(outer->parentWidget(), QStringLiteral("spacer"), COLOR_CREAM);
    spacer->setFixedHeight(10);
    theme.add(spacer, ThemeRole::BgMain);
    stack(outer, spacer);
}

void create_section_header(QVBoxLayout *outer, const QString &text, Theme &theme)
{
    QFrame *section_row =
        create_frame(outer->parentWidget(), QStringLiteral("section_row"), COLOR_CREAM);
    theme.add(section_row, ThemeRole::BgMain);
    QHBoxLayout *layout = row(section_row);
    // gutter_margin(15, 5) gives 15 left, 15 above, 15 right and 5 below, all outside the row's
    // own frame.
    stack(outer, section_row, gutter_margin(15, 5));

    auto *title = new QLabel(text, section_row);
    title->setObjectName(QStringLiteral("section_title"));
    title->setFont(make_font(10, true));
    set_background(title, COLOR_CREAM);
    set_foreground(title, COLOR_NAVY);
    theme.add(title, ThemeRole::LabelMain);
    layout->addWidget(title);

    QFrame *line = create_frame(section_row, QStringLiteral("section_line"), COLOR_BORDER_DEFAULT);
    line->setFixedHeight(1);
    theme.add(line, ThemeRole::Line);
    layout->addSpacing(10);
    // Stretch 1 gives the rule all the width the title and the gap of 10 leave over; the title has
    // stretch 0. Only the vertical alignment is set, so the rule still fills its cell sideways
    // while its single pixel sits at mid-height.
    layout->addWidget(line, 1, Qt::AlignVCenter);
}

QLabel *create_caption(QVBoxLayout *outer, const QString &text, const QString &name, Theme &theme)
{
    auto *caption = new QLabel(text, outer->parentWidget());
    caption->setObjectName(name);
    caption->setFont(make_font(8, true));
    set_background(caption, COLOR_CREAM);
    set_foreground(caption, COLOR_TEXT_SUB);
    theme.add(caption, ThemeRole::LabelSub);
    // The left alignment keeps the label at its own width instead of stretching it across the
    // column.
    outer->addWidget(caption, 0, Qt::AlignLeft);
    return caption;
}

ThemedCombo *create_asset_row(QVBoxLayout *outer, const QStringList &entries, Theme &theme)
{
    QFrame *asset_frame =
        create_frame(outer->parentWidget(), QStringLiteral("asset_frame"), COLOR_CREAM);
    // The drop-down inherits its font from the row: a font set on the
    // drop-down itself makes Qt build its list window at once, not on first
    // opening, which would hold up the first frame.
    asset_frame->setFont(make_font(FONT_INPUT));
    theme.add(asset_frame, ThemeRole::BgMain);
    QVBoxLayout *layout = column(asset_frame);
    stack(outer, asset_frame, FIELD_MARGIN);

    // The caption goes into the row's inner layout, so its parent is asset_frame and it lies
    // inside the row's margin.
    QLabel *caption = create_caption(layout, QStringLiteral("Select Asset"),
                                     QStringLiteral("lbl_asset_caption"), theme);
    auto *asset_combo = new ThemedCombo(asset_frame);
    asset_combo->setObjectName(QStringLiteral("asset_combo"));
    // Each item carries its position in entries: the caller finds the entry
    // chosen from it, not from its text.
    for (qsizetype i = 0; i < entries.size(); ++i)
        asset_combo->addItem(entries[i], int(i));
    // A combo box selects its first item by itself when items are added to an empty one, so the
    // selection is cleared after the loop; before it, the first entry would end up chosen.
    asset_combo->setCurrentIndex(-1);
    asset_combo->setCursor(Qt::PointingHandCursor);
    asset_combo->setAccessibleName(caption->text());
    caption->setBuddy(asset_combo);
    layout->addSpacing(5);
    layout->addWidget(asset_combo);
    theme.set_drop_down(asset_combo);
    return asset_combo;
}

QPushButton *create_flat_button(QWidget *parent, const QString &text, const QString &name,
                                const QFont &font, const QString &sheet)
{
    // The new button belongs to parent; the other overload does all the styling, so both kinds of
    // button get the same set-up.
    return create_flat_button(new QPushButton(text, parent), name, font, sheet);
}

QPushButton *create_flat_button(QPushButton *button, const QString &name, const QFont &font,
                                const QString &sheet)
{
    button->setObjectName(name);
    button->setFont(font);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(sheet);
    return button;
}

} // namespace kestrand
