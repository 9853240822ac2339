#include "palette.h"

#include <QColor>

namespace kestrand {

QFont make_font(FontSpec face)
{
    QFont font(QString::fromLatin1(face.family), face.point_size,
               face.bold ? QFont::Bold : QFont::Normal);
    // Arial is served by a metric-compatible face where it is missing.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont make_font(int point_size, bool bold)
{
    return make_font(FontSpec{"Arial", point_size, bold});
}

QFont make_emoji_font(int point_size, bool bold)
{
    QFont font = make_font(point_size, bold);
#ifdef Q_OS_WIN
    // Windows has Arial, and its colour emoji in Segoe UI Emoji. Under Wine
    // on Linux, which has neither, the fallback would be the machine's
    // colour emoji font, whose bitmap glyphs GDI cannot draw: Symbola, the
    // Linux machine's outline emoji face, draws them instead.
    font.setFamilies(
        {QStringLiteral("Arial"), QStringLiteral("Segoe UI Emoji"), QStringLiteral("Symbola")});
#else
    // Liberation Sans stands in for Arial where Arial is missing; named here
    // because a family list skips fontconfig's substitution, and the emoji
    // face must not become the primary font (its spaces are wide).
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Noto Color Emoji")});
#endif
    return font;
}

} // namespace kestrand
