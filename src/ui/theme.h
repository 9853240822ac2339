#pragma once

#include "palette.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace kestrand {

// Which colours of a registered widget follow the theme.
inline const QString ROLE_BG_MAIN = QStringLiteral("bg_main");
inline const QString ROLE_LABEL_MAIN = QStringLiteral("label_main");
inline const QString ROLE_LABEL_SUB = QStringLiteral("label_sub");
inline const QString ROLE_LINE = QStringLiteral("line");
inline const QString ROLE_INPUT_BORDER = QStringLiteral("input_border");
inline const QString ROLE_INPUT_INNER = QStringLiteral("input_inner");
inline const QString ROLE_INPUT_ENTRY = QStringLiteral("input_entry");

struct ThemePalette
{
    QRgb bg_main;
    QRgb text_main;
    QRgb text_sub;
    QRgb border;
    QRgb input_bg;
    QRgb cursor;
};

inline constexpr ThemePalette LIGHT_THEME{COLOR_CREAM,          COLOR_TEXT_MAIN, COLOR_TEXT_SUB,
                                          COLOR_BORDER_DEFAULT, COLOR_WHITE,     COLOR_BLACK};
inline constexpr ThemePalette DARK_THEME{DARK_BG_MAIN, DARK_TEXT_MAIN, DARK_TEXT_SUB,
                                         DARK_BORDER,  DARK_INPUT_BG,  COLOR_WHITE};

// One widget whose colours follow the theme. The widget belongs to the window
// tree; the pointer only watches it.
struct ThemeEntry
{
    QPointer<QWidget> widget;
    QString role;
};

using ThemeRegistry = std::vector<ThemeEntry>;

// Gives the widget the colours its role receives in the theme. Returns false,
// changing nothing, for a role it does not know or a widget that is gone.
bool apply_theme_role(QWidget *widget, const QString &role, const ThemePalette &theme);

void set_background(QWidget *widget, QRgb color);
void set_foreground(QWidget *widget, QRgb color);

} // namespace kestrand
