#include "theme.h"

#include "modern_entry.h"

#include <QPalette>

namespace kestrand {

void set_background(QWidget *widget, QRgb color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void set_foreground(QWidget *widget, QRgb color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

bool apply_theme_role(QWidget *widget, const QString &role, const ThemePalette &theme)
{
    if (!widget)
        return false;
    if (role == ROLE_BG_MAIN) {
        set_background(widget, theme.bg_main);
    } else if (role == ROLE_LABEL_MAIN) {
        set_background(widget, theme.bg_main);
        set_foreground(widget, theme.text_main);
    } else if (role == ROLE_LABEL_SUB) {
        set_background(widget, theme.bg_main);
        set_foreground(widget, theme.text_sub);
    } else if (role == ROLE_LINE || role == ROLE_INPUT_BORDER) {
        set_background(widget, theme.border);
    } else if (role == ROLE_INPUT_INNER) {
        set_background(widget, theme.input_bg);
    } else if (role == ROLE_INPUT_ENTRY) {
        set_background(widget, theme.input_bg);
        set_foreground(widget, theme.text_main);
        if (auto *entry = qobject_cast<ModernEntry *>(widget))
            entry->set_cursor_color(theme.cursor);
    } else {
        return false;
    }
    return true;
}

} // namespace kestrand
