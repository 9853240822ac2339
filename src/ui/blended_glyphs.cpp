#include "blended_glyphs.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QVarLengthArray>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kestrand {

namespace {

// Enough for the glyphs a figure shows in every colour the panel gives it,
// at the places their steps give them; past it the kept glyphs start over.
constexpr qsizetype MOST_BYTES = qsizetype(512) * 1024;
constexpr qsizetype MOST_WANTED = 64;
constexpr int WITHIN_PIXEL = 4096;

// Where within a device pixel a glyph starts, in steps fine enough for the
// places the figures give glyphs (the painter places them by sixty-fourths,
// or draws large glyphs as paths where they fall); -1 for any other place.
int within_pixel(qreal device) noexcept
{
    const qreal steps = (device - std::floor(device)) * WITHIN_PIXEL;
    return steps == std::floor(steps) ? int(steps) : -1;
}

struct Placed
{
    quint32 glyph;
    QPointF position; // in device pixels
};

// Paints glyphs in a widget's painter, as a figure's repaint does: the
// painter then blends them as it does on screen (a widget's painter takes
// the font's own glyph format, which an image's does not).
class GlyphProbe : public QWidget
{
    Q_OBJECT

public:
    GlyphProbe(const QRawFont &font, qreal scale, QColor pen, QColor background,
               QList<Placed> glyphs, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_font(font)
        , m_scale(scale)
        , m_pen(pen)
        , m_background(background)
        , m_glyphs(std::move(glyphs))
    {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_background);
        painter.setPen(QPen(QBrush(m_pen), painter.pen().widthF()));
        for (const Placed &placed : std::as_const(m_glyphs)) {
            // At the window's scale, its origin where the device has it.
            painter.setWorldTransform(
                QTransform(m_scale, 0, 0, m_scale, placed.position.x(), placed.position.y()));
            QGlyphRun run;
            run.setRawFont(m_font);
            run.setGlyphIndexes({placed.glyph});
            run.setPositions({QPointF(0, 0)});
            painter.drawGlyphRun(QPointF(0, 0), run);
        }
    }

private:
    QRawFont m_font;
    qreal m_scale;
    QColor m_pen;
    QColor m_background;
    QList<Placed> m_glyphs;
};

} // namespace

bool BlendedGlyphs::paint(QPainter &painter, const QRawFont &font, const QList<quint32> &glyphs,
                          const QList<QPointF> &positions, QRgba64 background)
{
    // Copies are exact only where the painter would put each glyph's pixels
    // where they were blended: on an image, upright at one scale, each
    // glyph as far within its pixel as it was.
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() != device.m22() || device.m11() <= 0)
        return false;
    const qreal scale = device.m11();
    const QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image)
        return false;
    const QImage::Format format = static_cast<const QImage *>(engine->paintDevice())->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    if (painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter.pen().brush().style() != Qt::SolidPattern || !background.isOpaque() ||
        glyphs.size() != positions.size())
        return false;
    if (font != m_font || format != m_format || scale != m_scale) {
        clear();
        m_font = font;
        m_format = format;
        m_scale = scale;
    }

    const QRgba64 pen = painter.pen().color().rgba64();
    QVarLengthArray<const Tile *, 16> tiles;
    QVarLengthArray<QRect, 16> places;
    bool missing = false;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const QPointF at = device.map(positions[i]);
        const int x = within_pixel(at.x());
        const int y = within_pixel(at.y());
        if (x < 0 || y < 0 || at.x() < 0 || at.y() < 0)
            return false;
        const Key key{glyphs[i], quint16(x), quint16(y), pen, background};
        const auto tile = m_tiles.constFind(key);
        if (tile == m_tiles.cend()) {
            if (!m_wanted.contains(key) && m_wanted.size() < MOST_WANTED)
                m_wanted.append(key);
            missing = true;
            continue;
        }
        if (!tile->usable)
            return false;
        if (tile->image.isNull())
            continue;
        tiles.append(&*tile);
        const QPoint whole(int(std::floor(at.x())), int(std::floor(at.y())));
        places.append(QRect(whole + tile->offset, tile->image.size()));
    }
    if (missing)
        return false;
    // A pixel two glyphs ink is blended twice: that is the painter's to do.
    for (qsizetype i = 0; i < places.size(); ++i) {
        for (qsizetype j = i + 1; j < places.size(); ++j) {
            if (places[i].intersects(places[j]))
                return false;
        }
    }
    if (device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx()) &&
        device.dy() == std::floor(device.dy())) {
        const QPoint shift(int(device.dx()), int(device.dy()));
        for (qsizetype i = 0; i < tiles.size(); ++i)
            painter.drawImage(places[i].topLeft() - shift, tiles[i]->image);
        return true;
    }
    // Otherwise in device pixels: the painter's scale and shift undone.
    painter.save();
    painter.setWorldTransform(device.inverted() * painter.worldTransform());
    const QTransform undone = painter.deviceTransform();
    if (undone.type() > QTransform::TxTranslate || std::abs(undone.dx()) > 1e-6 ||
        std::abs(undone.dy()) > 1e-6) {
        painter.restore();
        return false;
    }
    for (qsizetype i = 0; i < tiles.size(); ++i)
        painter.drawImage(places[i].topLeft(), tiles[i]->image);
    painter.restore();
    return true;
}

void BlendedGlyphs::fill()
{
    if (m_wanted.isEmpty() || !m_font.isValid())
        return;
    if (m_bytes > MOST_BYTES) {
        m_tiles.clear();
        m_bytes = 0;
    }
    // Each glyph in a cell of its own, so far from the next that none
    // reaches it; the glyphs of one pair of colours in one paint.
    const int pad = int(std::ceil(m_font.pixelSize() * m_scale / 4)) + 4;
    while (!m_wanted.isEmpty()) {
        const QRgba64 pen = m_wanted.first().pen;
        const QRgba64 background = m_wanted.first().background;
        QList<Key> keys;
        QList<Placed> placed;
        QList<QRect> cells;
        int width = 0;
        int height = 0;
        for (const Key &key : std::as_const(m_wanted)) {
            if (key.pen != pen || key.background != background)
                continue;
            const QRectF bounds =
                QTransform::fromScale(m_scale, m_scale).mapRect(m_font.boundingRect(key.glyph));
            const QRect cell(width, 0, int(std::ceil(bounds.width())) + 2 * pad + 1,
                             int(std::ceil(bounds.height())) + 2 * pad + 1);
            // Its position's whole pixels at a cell's corner, less the bounds'
            // start, and within the pixel where the painter had it.
            const QPoint origin(cell.x() + pad - int(std::floor(bounds.left())),
                                pad - int(std::floor(bounds.top())));
            placed.append({key.glyph, QPointF(origin.x() + qreal(key.x) / WITHIN_PIXEL,
                                              origin.y() + qreal(key.y) / WITHIN_PIXEL)});
            cells.append(cell);
            keys.append(key);
            width += cell.width();
            height = std::max(height, cell.height());
        }
        m_wanted.removeIf(
            [&](const Key &key) { return key.pen == pen && key.background == background; });
        QImage blended(width, height, m_format);
        GlyphProbe probe(m_font, m_scale, QColor::fromRgba64(pen), QColor::fromRgba64(background),
                         placed);
        probe.resize(blended.size());
        probe.render(&blended, QPoint(), QRegion(), QWidget::RenderFlags());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QRect cell = cells[i];
            // The inked pixels: those that are not the background, as the
            // cell's corner, which no glyph reaches, shows it.
            const QRgb paper =
                reinterpret_cast<const QRgb *>(blended.constScanLine(cell.top()))[cell.left()];
            int left = cell.right() + 1;
            int right = cell.left() - 1;
            int top = cell.bottom() + 1;
            int bottom = cell.top() - 1;
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(blended.constScanLine(y));
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    if (line[x] == paper)
                        continue;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            const QRect inked(QPoint(left, top), QPoint(right, bottom));
            Tile tile;
            if (!inked.isEmpty() && cell.adjusted(1, 1, -1, -1).contains(inked)) {
                tile.image = blended.copy(inked);
                const QPoint whole(int(std::floor(placed[i].position.x())),
                                   int(std::floor(placed[i].position.y())));
                tile.offset = inked.topLeft() - whole;
                share_or_count(keys[i], tile);
            } else if (!inked.isEmpty()) {
                // Past its cell: left to the painter.
                tile.usable = false;
            }
            m_tiles.insert(keys[i], tile);
        }
    }
}

void BlendedGlyphs::share_or_count(const Key &key, Tile &tile)
{
    // Where the font places glyphs by whole pixels, or a few steps of one,
    // most places within a pixel blend alike.
    for (auto kept = m_tiles.cbegin(); kept != m_tiles.cend(); ++kept) {
        if (kept.key().glyph == key.glyph && kept.key().pen == key.pen &&
            kept.key().background == key.background && kept->offset == tile.offset &&
            kept->image == tile.image) {
            tile.image = kept->image;
            return;
        }
    }
    m_bytes += tile.image.sizeInBytes();
}

void BlendedGlyphs::clear()
{
    m_tiles.clear();
    m_wanted.clear();
    m_bytes = 0;
}

} // namespace kestrand

#include "blended_glyphs.moc"
