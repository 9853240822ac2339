#pragma once

#include <QMargins>
#include <QStringList>

class QFont;
class QLabel;
class QPushButton;
class QWidget;

namespace kestrand {

class Theme;
class ThemedCombo;

// Around an input and the asset row: 15 at the sides, 10 below.
inline constexpr QMargins FIELD_MARGIN{15, 0, 15, 10};

// The small parts the window's two areas are stacked from. Each is stacked
// in parent's column and registers with theme what follows it.

// An empty cream band 10 high between parts.
void create_spacer(QWidget *parent, Theme &theme);

// A section's title at the left with a rule across the rest of the row.
void create_section_header(QWidget *parent, const QString &text, Theme &theme);

// A field's caption at the left: grey Arial 8 bold.
QLabel *add_caption(QWidget *parent, const QString &text, const QString &name, Theme &theme);

// The "Select Asset" caption over the read-only drop-down of entries, with
// nothing chosen; each item's data is its position in entries (an int). The
// drop-down's colours follow theme.
ThemedCombo *create_asset_row(QWidget *parent, const QStringList &entries, Theme &theme);

// A flat button with a hand pointer, coloured by its style sheet (not
// stacked: its parent places it).
QPushButton *make_flat_button(QWidget *parent, const QString &text, const QString &name,
                              const QFont &font, const QString &sheet);

} // namespace kestrand
