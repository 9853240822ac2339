#pragma once

#include "layout_helper.h"

#include <QMargins>
#include <QStringList>

class QFont;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kestrand {

class Theme;
class ThemedCombo;

// Around an input and the asset row: the gutter at the sides, 10 below.
inline constexpr QMargins FIELD_MARGIN = gutter_margin(0, 10);

// The small parts the window's two areas are stacked from. Each is stacked
// in outer as a child of outer's widget, and registers with theme what
// follows it.

// An empty cream band 10 high between parts.
void create_spacer(QVBoxLayout *outer, Theme &theme);

// A section's title at the left with a rule across the rest of the row.
void create_section_header(QVBoxLayout *outer, const QString &text, Theme &theme);

// A field's caption at the left: grey Arial 8 bold.
QLabel *create_caption(QVBoxLayout *outer, const QString &text, const QString &name, Theme &theme);

// The "Select Asset" caption over the read-only drop-down of entries, with
// nothing chosen; each item's data is its position in entries (an int). The
// drop-down's colours follow theme.
ThemedCombo *create_asset_row(QVBoxLayout *outer, const QStringList &entries, Theme &theme);

// A flat button with a hand pointer, coloured by its style sheet (not
// stacked: its parent places it).
QPushButton *create_flat_button(QWidget *parent, const QString &text, const QString &name,
                                const QFont &font, const QString &sheet);
// The same of a button already made, such as one of a QPushButton's kinds.
QPushButton *create_flat_button(QPushButton *button, const QString &name, const QFont &font,
                                const QString &sheet);

} // namespace kestrand
