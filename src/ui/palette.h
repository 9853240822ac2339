#pragma once

#include <QFont>
#include <QRgb>
#include <QString>

namespace kestrand {

// The light palette and the colours shared by both themes.
inline constexpr QRgb COLOR_NAVY = qRgb(0x1B, 0x26, 0x4F);
inline constexpr QRgb COLOR_GOLD = qRgb(0xD4, 0xAF, 0x37);
inline constexpr QRgb COLOR_CREAM = qRgb(0xF9, 0xF9, 0xF7);
inline constexpr QRgb COLOR_DANGER = qRgb(0xEF, 0x44, 0x44);
inline constexpr QRgb COLOR_BORDER_DEFAULT = qRgb(0xE0, 0xE0, 0xE0);
inline constexpr QRgb COLOR_TEXT_MAIN = qRgb(0x33, 0x33, 0x33);
inline constexpr QRgb COLOR_TEXT_SUB = qRgb(0x66, 0x66, 0x66);
inline constexpr QRgb COLOR_WHITE = qRgb(0xFF, 0xFF, 0xFF);
inline constexpr QRgb COLOR_BLACK = qRgb(0x00, 0x00, 0x00);

// Parts that look the same in both themes.
inline constexpr QRgb COLOR_RESULT_CAPTION = qRgb(0xAA, 0xAA, 0xAA);
inline constexpr QRgb COLOR_REFRESH_BG = qRgb(0x3E, 0x4C, 0x7A);
inline constexpr QRgb COLOR_PRICE_UNAVAILABLE = qRgb(0xFF, 0x55, 0x55);

// The dark palette. Its border is the light theme's main text grey and its
// main text the light theme's border grey.
inline constexpr QRgb DARK_BG_MAIN = qRgb(0x12, 0x12, 0x12);
inline constexpr QRgb DARK_BORDER = COLOR_TEXT_MAIN;
inline constexpr QRgb DARK_TEXT_MAIN = COLOR_BORDER_DEFAULT;
inline constexpr QRgb DARK_TEXT_SUB = qRgb(0xA0, 0xA0, 0xA0);
inline constexpr QRgb DARK_INPUT_BG = qRgb(0x2C, 0x2C, 0x2C);

// Every colour a theme gives the window.
struct ThemePalette
{
    QRgb bg_main;      // the areas, captions and section titles
    QRgb text_main;    // section titles, inputs and the drop-down
    QRgb text_sub;     // field captions
    QRgb border;       // rules, borders of inputs without focus, the drop-down's frame
    QRgb focus_border; // the border of the input with focus
    QRgb input_bg;     // inputs and the drop-down
    QRgb cursor;       // the inputs' text cursor
    QRgb arrow;        // the drop-down's arrow
};

inline constexpr ThemePalette LIGHT_THEME{
    .bg_main = COLOR_CREAM,
    .text_main = COLOR_TEXT_MAIN,
    .text_sub = COLOR_TEXT_SUB,
    .border = COLOR_BORDER_DEFAULT,
    .focus_border = COLOR_GOLD,
    .input_bg = COLOR_WHITE,
    .cursor = COLOR_BLACK,
    .arrow = COLOR_NAVY,
};

inline constexpr ThemePalette DARK_THEME{
    .bg_main = DARK_BG_MAIN,
    .text_main = DARK_TEXT_MAIN,
    .text_sub = DARK_TEXT_SUB,
    .border = DARK_BORDER,
    .focus_border = COLOR_GOLD,
    .input_bg = DARK_INPUT_BG,
    .cursor = COLOR_WHITE,
    .arrow = COLOR_WHITE,
};

struct FontSpec
{
    const char *family;
    int point_size;
    bool bold;
};

inline constexpr FontSpec FONT_HEADER{"Arial", 16, true};
inline constexpr FontSpec FONT_INPUT{"Arial", 11, false};
inline constexpr FontSpec FONT_RESULT_LABEL{"Arial", 8, true};
inline constexpr FontSpec FONT_RESULT_VAL{"Arial", 18, true};

[[nodiscard]] QFont make_font(FontSpec face);
[[nodiscard]] QFont make_font(int point_size, bool bold);

// Arial with the colour emoji face behind it, for texts that carry a symbol
// such as the theme button's moon and the risk banner's warning sign.
[[nodiscard]] QFont make_emoji_font(int point_size, bool bold);

} // namespace kestrand
