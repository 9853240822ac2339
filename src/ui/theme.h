#pragma once

#include "palette.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace kestrand {

class ThemedCombo;

// Which colours of a registered widget follow the theme.
enum class ThemeRole {
    BgMain,      // background
    LabelMain,   // background and main text
    LabelSub,    // background and caption text
    Line,        // the rule beside a section title
    InputBorder, // the frame around an input
    InputInner,  // the padding between that frame and the field
    InputEntry,  // the field: background, text and cursor
};

// One widget whose colours follow the theme. The widget belongs to the window
// tree; the pointer only watches it.
struct ThemeEntry
{
    QPointer<QWidget> widget;
    ThemeRole role;
};

using ThemeRegistry = std::vector<ThemeEntry>;

// Gives the widget the colours its role receives in the palette. Returns
// false, changing nothing, for a widget that is gone or a value that is no
// role.
bool apply_theme_role(QWidget *widget, ThemeRole role, const ThemePalette &palette);

// The window's light or dark theme: the widgets whose colours follow it, in
// the order they were registered, and the drop-down, which draws itself.
class Theme
{
public:
    void add(QWidget *widget, ThemeRole role);
    void set_drop_down(ThemedCombo *combo);

    // Recolours every registered widget that still exists, then the drop-down.
    void set_dark(bool dark);
    [[nodiscard]] bool is_dark() const noexcept { return m_dark; }
    [[nodiscard]] const ThemePalette &palette() const noexcept
    {
        return m_dark ? DARK_THEME : LIGHT_THEME;
    }
    [[nodiscard]] const ThemeRegistry &registry() const noexcept { return m_registry; }

private:
    ThemeRegistry m_registry;
    QPointer<ThemedCombo> m_drop_down;
    bool m_dark = false;
};

// Fixes the colours the widget has now, whatever its parent gets later: it
// follows no theme. The style then draws it from the pixmaps it cached for
// these colours instead of caching new ones at every theme change.
void keep_colours(QWidget *widget);

void set_background(QWidget *widget, QRgb color);
void set_foreground(QWidget *widget, QRgb color);

} // namespace kestrand
