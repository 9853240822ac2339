// Glyphs kept as blended and copied must be the pixels the painter blends,
// wherever a glyph falls within a pixel and in every colour; where a copy
// could not be exact the painter paints them.

#include "blended_glyphs.h"
#include "palette.h"
#include "theme.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QWidget>
#include <QtTest>

using namespace kestrand;

namespace {

// Glyphs over a filled background, in a widget's painter as the figures
// paint them; copied when it has kept glyphs, blended by the painter when
// not.
class Canvas : public QWidget
{
public:
    // Null makes this canvas the reference, since every paint then goes through the painter. The
    // canvas does not own the object.
    BlendedGlyphs *kept = nullptr;
    QRawFont font;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    QColor pen;
    QColor paper;
    qreal scale = 1;
    // Written by each paint event, so it tells how the latest painted() call drew its glyphs and
    // must be read after that call.
    bool copied = false;

    // Renders without showing the widget: render() runs paintEvent before it returns. The fill
    // matters because a new QImage holds uninitialised pixels, and two canvases can be compared
    // only from the same start.
    QImage painted()
    {
        QImage image(size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        render(&image);
        return image;
    }

protected:
    // Fills before scaling, so rect() is still in the widget's own pixels. Scale and pen are set
    // before kept is asked, because it receives this painter and both paths must draw under the
    // same state. A refusal falls through to drawGlyphRun, whose origin is (0, 0) as the positions
    // already hold the full offsets.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), paper);
        painter.scale(scale, scale);
        painter.setPen(pen);
        copied = kept && kept->paint(painter, font, glyphs, positions, paper.rgba64());
        if (copied)
            return;
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
};

} // namespace

// Qt Test calls the slot ending in _data first, then runs the test slot once for each row it
// added.
class tst_BlendedGlyphs : public QObject
{
    Q_OBJECT

private slots:
    void copies_what_the_painter_blends_data();
    void copies_what_the_painter_blends();
};

void tst_BlendedGlyphs::copies_what_the_painter_blends_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<qreal>("spread"); // added to each advance
    QTest::addColumn<QColor>("pen");
    QTest::addColumn<QColor>("paper");
    QTest::addColumn<qreal>("scale");
    // Whether the second paint should come from the kept glyphs. The pixels must match the
    // painter's either way.
    QTest::addColumn<bool>("copied");

    const QFont lots = make_font(36, true);
    const QFont value = make_font(FONT_RESULT_VAL);
    const QColor white(COLOR_WHITE);
    const QColor navy(COLOR_NAVY);
    const QColor dimmed(0x80, 0x8a, 0x9c);
    // Where a glyph starts within its pixel, across and down.
    QTest::newRow("lot size, on a pixel") << QStringLiteral("10.00") << lots << QPointF(10, 50)
                                          << 0.0 << white << navy << 1.0 << true;
    // Sixty-fourths are exact in binary floating point, so the start carries no rounding error of
    // its own.
    QTest::newRow("a sixty-fourth in")
        << QStringLiteral("10.00") << lots << QPointF(10 + 1 / 64.0, 50) << 0.0 << white << navy
        << 1.0 << true;
    QTest::newRow("half a pixel in, both ways")
        << QStringLiteral("5.00") << lots << QPointF(10.5, 50.5) << 0.0 << white << navy << 1.0
        << true;
    QTest::newRow("risk amount, most of a pixel in")
        << QStringLiteral("$1,000.00") << value << QPointF(7 + 63 / 64.0, 30 + 40 / 64.0) << 0.0
        << white << navy << 1.0 << true;
    // The same glyph at other places within a pixel is blended anew.
    QTest::newRow("each glyph elsewhere within its pixel")
        << QStringLiteral("$0,000.000") << value << QPointF(5, 30) << 21 / 128.0 << white << navy
        << 1.0 << true;
    QTest::newRow("dimmed") << QStringLiteral("$-9,876.21") << value << QPointF(3.25, 30) << 0.0
                            << dimmed << navy << 1.0 << true;
    QTest::newRow("on the danger colour") << QStringLiteral("20.00") << lots << QPointF(4, 50)
                                          << 0.0 << white << QColor(COLOR_DANGER) << 1.0 << true;
    // Over an opaque background a half-transparent pen still gives one definite colour per pixel.
    QTest::newRow("a translucent pen") << QStringLiteral("0.50") << lots << QPointF(4.75, 50) << 0.0
                                       << QColor(255, 255, 255, 128) << navy << 1.0 << true;
    // The painter's to paint.
    QTest::newRow("glyphs over each other") << QStringLiteral("8888") << lots << QPointF(4, 50)
                                            << -15.0 << white << navy << 1.0 << false;
    // 4.3 has no finite binary fraction, unlike the 4.75 of an earlier row.
    QTest::newRow("a place finer than the steps kept")
        << QStringLiteral("10.00") << lots << QPointF(4.3, 50) << 0.0 << white << navy << 1.0
        << false;
    // Scaled, as a window at 125 % and 150 %.
    QTest::newRow("a painter at 1.5") << QStringLiteral("10.00") << lots << QPointF(4.5, 34) << 0.0
                                      << white << navy << 1.5 << true;
    // The scale applies to the start as well: 3.0078125 * 1.25 = 3.759765625 across, and 24 * 1.25
    // = 30 down.
    QTest::newRow("a painter at 1.25")
        << QStringLiteral("$1,000.00") << value << QPointF(3 + 1 / 128.0, 24) << 0.0 << white
        << navy << 1.25 << true;
    // Here 4 * 1.1 = 4.4 across and 34 * 1.1 = 37.4 down, neither a binary fraction.
    QTest::newRow("a scale that places glyphs between the steps kept")
        << QStringLiteral("10.00") << lots << QPointF(4, 34) << 0.0 << white << navy << 1.1
        << false;
    // What lies under the paper shows through, so the paper's colour alone does not settle the
    // blended pixels.
    QTest::newRow("a translucent background")
        << QStringLiteral("10.00") << lots << QPointF(4, 50) << 0.0 << white
        << QColor(0, 0, 128, 200) << 1.0 << false;
}

// Paints the same glyphs on two canvases, one without kept glyphs as the reference, and compares
// whole images before the fill, after it and after a change of pen.
void tst_BlendedGlyphs::copies_what_the_painter_blends()
{
    QFETCH(QString, text);
    QFETCH(QFont, font);
    QFETCH(QPointF, start);
    QFETCH(qreal, spread);
    QFETCH(QColor, pen);
    QFETCH(QColor, paper);
    QFETCH(qreal, scale);
    QFETCH(bool, copied);

    const QRawFont raw = QRawFont::fromFont(font);
    // An invalid raw font would yield no glyphs, and two empty canvases would compare equal.
    QVERIFY(raw.isValid());
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions;
    QPointF at = start;
    // Each glyph starts where the advances and spreads before it end. After the loop, at is the
    // end of the text, which sizes the canvases below.
    for (const QPointF &advance : advances) {
        positions.append(at);
        at.rx() += advance.x() + spread;
    }

    Canvas blended;
    Canvas copies;
    BlendedGlyphs kept;
    copies.kept = &kept;
    for (Canvas *canvas : {&blended, &copies}) {
        canvas->font = raw;
        canvas->glyphs = glyphs;
        canvas->positions = positions;
        canvas->pen = pen;
        canvas->paper = paper;
        canvas->scale = scale;
        // Positions are unscaled, so the width is scaled here, with 20 pixels to spare. At 1.5 the
        // height is 90 * 1.5 = 135.
        canvas->resize(int(at.x() * scale) + 20, int(90 * scale));
    }
    const QImage expected = blended.painted();

    // Nothing kept yet: the painter blends them, and they are kept after.
    QCOMPARE(copies.painted(), expected);
    // This first paint is also what tells kept which glyphs are needed, so it has to come before
    // fill().
    QVERIFY(!copies.copied);
    kept.fill();
    QVERIFY(!kept.wants_fill());
    const QImage again = copies.painted();
    QCOMPARE(copies.copied, copied);
    // Compared first so that a difference in size is reported with both values, not as a bare
    // failed comparison of pixels.
    QCOMPARE(again.size(), expected.size());
    QVERIFY(again == expected);

    // Another pen is another set of glyphs.
    copies.pen = QColor(COLOR_GOLD);
    // No fill() follows the change, so the glyphs kept for the former pen must not be used and the
    // painter has to draw the new colour.
    blended.pen = copies.pen;
    QVERIFY(copies.painted() == blended.painted());
    QVERIFY(!copies.copied);
}

// Widgets and fonts need an application object, which the main() from this macro creates before
// the tests run.
QTEST_MAIN(tst_BlendedGlyphs)
#include "tst_blended_glyphs.moc"
