#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRgba64>

class QPainter;

namespace kestrand {

// Glyphs of one face as the painter blends them onto a solid background,
// kept as images and copied instead of blended again. Qt blends a glyph
// pixel by pixel; a figure whose width changes moves all its glyphs, and
// blending them again was most of what its repaint cost. A glyph is kept
// by its index, where it falls within a device pixel, and its two colours;
// it is blended once, by Qt, in a widget's painter at the window's scale as
// every repaint is, so a copy is the pixels Qt would paint. Copies are used
// only where they are exact: an image painted on upright at one scale, a
// glyph at a place within its pixel that can be kept exactly, a solid
// background already filled, a solid pen, and glyphs whose inked pixels do
// not overlap; any other paint is left to Qt.
class BlendedGlyphs
{
public:
    // Paints the glyphs (positions in the painter's coordinates) in the
    // painter's pen over a background of the given colour that the painter
    // has filled. False when it painted nothing and the caller must paint
    // them; the glyphs it had not kept are then kept by the next fill().
    bool paint(QPainter &painter, const QRawFont &font, const QList<quint32> &glyphs,
               const QList<QPointF> &positions, QRgba64 background);
    // Blends the glyphs the last paints could not copy.
    void fill();
    [[nodiscard]] bool wants_fill() const noexcept { return !m_wanted.isEmpty(); }
    void clear();

private:
    struct Key
    {
        quint32 glyph;
        quint16 x; // where it starts within its device pixel
        quint16 y;
        QRgba64 pen;
        QRgba64 background;
        friend bool operator==(const Key &a, const Key &b) noexcept
        {
            return a.glyph == b.glyph && a.x == b.x && a.y == b.y && a.pen == b.pen &&
                   a.background == b.background;
        }
        // QHash finds it by this name.
        // NOLINTNEXTLINE(readability-identifier-naming)
        friend size_t qHash(const Key &key, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, key.glyph, key.x, key.y, quint64(key.pen),
                              quint64(key.background));
        }
    };
    // A glyph's inked pixels, with where they are from the whole pixels of
    // its position. No image when it inks nothing; not usable when it
    // inked past the room it was given.
    struct Tile
    {
        QImage image;
        QPoint offset;
        bool usable = true;
    };

    // Shares the image of a kept tile of the same pixels, or counts its bytes.
    void share_or_count(const Key &key, Tile &tile);

    QRawFont m_font;
    QImage::Format m_format = QImage::Format_Invalid;
    qreal m_scale = 1;
    QHash<Key, Tile> m_tiles;
    QList<Key> m_wanted;
    qsizetype m_bytes = 0;
};

} // namespace kestrand
