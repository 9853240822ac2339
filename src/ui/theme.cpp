/*
 * Colours widgets through their palettes, by the role each is registered under. Registering only
 * records a widget: it takes its colours at the next set_dark, which goes through the registry in
 * order and then recolours the drop-down, if one is set.
 */
#include "theme.h"

#include "input_field.h"
#include "themed_combo.h"

#include <QPalette>

namespace kestrand {

void set_background(QWidget *widget, QRgb color)
{
    QPalette palette = widget->palette();
    // Plain widgets fill from Window, text inputs from Base: one call serves both.
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
    // Without this a plain child widget leaves its Window colour unpainted and its parent shows
    // through.
    widget->setAutoFillBackground(true);
}

void set_foreground(QWidget *widget, QRgb color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

void keep_colours(QWidget *widget)
{
    QPalette palette = widget->palette();
    // With every bit set, all colours count as this widget's own, so a parent's or the
    // application's palette no longer replaces them.
    palette.setResolveMask(~QPalette::ResolveMask(0));
    widget->setPalette(palette);
}

bool apply_theme_role(QWidget *widget, ThemeRole role, const ThemePalette &palette)
{
    if (!widget)
        return false;
    switch (role) {
    case ThemeRole::BgMain:
        set_background(widget, palette.bg_main);
        return true;
    case ThemeRole::LabelMain:
        set_background(widget, palette.bg_main);
        set_foreground(widget, palette.text_main);
        return true;
    case ThemeRole::LabelSub:
        set_background(widget, palette.bg_main);
        set_foreground(widget, palette.text_sub);
        return true;
    case ThemeRole::Line:
    case ThemeRole::InputBorder:
        set_background(widget, palette.border);
        return true;
    case ThemeRole::InputInner:
        set_background(widget, palette.input_bg);
        return true;
    case ThemeRole::InputEntry:
        set_background(widget, palette.input_bg);
        set_foreground(widget, palette.text_main);
        if (auto *entry = qobject_cast<InputField *>(widget))
            entry->set_cursor_color(palette.cursor);
        return true;
    }
    return false;
}

void Theme::add(QWidget *widget, ThemeRole role)
{
    // Duplicates are kept: a widget added twice ends with the later role's colours where both set
    // one.
    m_registry.push_back({widget, role});
}

void Theme::set_drop_down(ThemedCombo *combo)
{
    m_drop_down = combo;
}

void Theme::set_dark(bool dark)
{
    m_dark = dark;
    for (const ThemeEntry &entry : m_registry)
        apply_theme_role(entry.widget, entry.role, palette());
    if (m_drop_down)
        m_drop_down->set_colors(palette());
}

} // namespace kestrand
