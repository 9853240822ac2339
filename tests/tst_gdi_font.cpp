// Windows' GDI font engine with the fonts a trader's machine may have: a
// font with a character map and no outline metrics (the colour emoji font
// of a Linux machine, which Wine shows its programs; a colour-bitmap font a
// Windows user installs), a family name at and past the 31 characters a
// LOGFONT holds, and font files cut short. Each must load or fall back, and
// the window's texts, the symbols among them, must lay out. Runs on the
// real windows platform (the offscreen one has no GDI fonts); under Wine,
// with its heap checking on (WINEDEBUG=warn+heap), every new block is
// filled with a pattern, so a read of memory that nothing wrote gives that
// pattern every time rather than whatever the heap held.

#include "app_fixture.h"
#include "palette.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>

#include <qt_windows.h>

using namespace kestrand;
using namespace kestrand::test;

namespace {

const QString EMOJI_FAMILY = QStringLiteral("Noto Color Emoji");
const QString EMOJI_FILE = QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
const QString SANS_FILE =
    QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");

bool under_wine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// What GDI itself says of the font: its outline metrics' size (0 for none)
// and whether it has a character map.
struct GdiFacts
{
    UINT outline_metrics_size = 0;
    bool has_cmap = false;
    bool found = false;
};

GdiFacts gdi_facts(const QString &family)
{
    GdiFacts facts;
    LOGFONTW lf = {};
    lf.lfHeight = -16;
    lf.lfCharSet = DEFAULT_CHARSET;
    family.left(LF_FACESIZE - 1).toWCharArray(lf.lfFaceName);
    HDC hdc = GetDC(nullptr);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(hdc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(hdc, LF_FACESIZE, face);
    facts.found = QString::fromWCharArray(face) == family;
    facts.outline_metrics_size = GetOutlineTextMetricsW(hdc, 0, nullptr);
    facts.has_cmap = GetFontData(hdc, 0x70616d63 /* 'cmap' */, 0, nullptr, 0) != GDI_ERROR;
    SelectObject(hdc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, hdc);
    return facts;
}

// A text laid out as a widget lays it out: shaping, fallback fonts and all.
qreal laid_out_width(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    return line.naturalTextWidth();
}

bool has_letter_or_digit(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

// A width a text of this many characters can have at this size: never
// negative, never many times an em per character. A glyph GDI cannot
// measure (a colour-bitmap emoji under Wine) may take no room; text with a
// letter or digit always takes some.
bool plausible_width(qreal width, const QString &text, const QFont &font)
{
    const qreal em = QFontInfo(font).pixelSize();
    if (width < 0 || width > 4 * em * text.size())
        return false;
    return width > 0 || !has_letter_or_digit(text);
}

} // namespace

class tst_GdiFont : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void without_outline_metrics();
    void without_outline_metrics_embedded();
    void fallback_data();
    void fallback();
    void window_texts();
    void long_family_names_data();
    void long_family_names();
    void files_cut_short_data();
    void files_cut_short();
};

void tst_GdiFont::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
    const GdiFacts facts = gdi_facts(EMOJI_FAMILY);
    if (!facts.found) {
        // Under Wine the machine's fonts are there, as for a Linux user: a
        // prefix that hides this one tests another machine.
        if (under_wine())
            QFAIL("Wine does not see the machine's colour emoji font (fonts-noto-color-emoji)");
        QSKIP("this Windows machine has no Noto Color Emoji");
    }
    // The case this test is about: a character map, no outline metrics.
    QVERIFY(facts.has_cmap);
    QCOMPARE(facts.outline_metrics_size, 0U);
}

// The engine for the font itself, as a fallback loads it: its metrics and
// its raw font's.
void tst_GdiFont::without_outline_metrics()
{
    const QFont font(EMOJI_FAMILY, 11);
    QCOMPARE(QFontInfo(font).family(), EMOJI_FAMILY);
    const QFontMetrics metrics(font);
    QVERIFY(metrics.height() > 0);
    QVERIFY(metrics.ascent() > 0);
    const QString moon = QStringLiteral("🌙");
    QVERIFY(plausible_width(metrics.horizontalAdvance(moon), moon, font));
    QVERIFY(metrics.xHeight() >= 0);
    QVERIFY(metrics.lineWidth() >= 0);

    const QRawFont raw = QRawFont::fromFont(font);
    QVERIFY(raw.isValid());
    QCOMPARE(raw.familyName(), EMOJI_FAMILY);
    QVERIFY(raw.unitsPerEm() > 0);
    QVERIFY(!raw.fontTable("cmap").isEmpty());
    const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("🌙"));
    QCOMPARE(glyphs.size(), 1);
    QVERIFY(glyphs.first() != 0);
    QCOMPARE(raw.advancesForGlyphIndexes(glyphs).size(), 1);
}

// Embedding the font in a PDF asks the engine for its properties (names,
// bounding box), which come from the outline metrics where there are some.
void tst_GdiFont::without_outline_metrics_embedded()
{
    QBuffer pdf;
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    {
        QPdfWriter writer(&pdf);
        QPainter painter(&writer);
        painter.setFont(QFont(EMOJI_FAMILY, 11));
        painter.drawText(QPointF(100, 100), QStringLiteral("🌙 ☀️"));
    }
    QVERIFY(pdf.data().startsWith("%PDF"));
    QVERIFY(pdf.data().size() > 1000);
}

void tst_GdiFont::fallback_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("emoji_font");
    QTest::newRow("moon of the theme button") << QStringLiteral("🌙") << true;
    QTest::newRow("sun with variation selector") << QStringLiteral("☀️") << true;
    QTest::newRow("refresh arrow") << QStringLiteral("↻") << false;
    QTest::newRow("warning sign in a sentence")
        << QStringLiteral("⚠️ Risk too high: 2 trades left") << true;
    QTest::newRow("digits and symbols among letters")
        << QStringLiteral("Live: ↻ 🌙 1.08512") << false;
}

// Texts the window's fonts lack send the layout to fallback fonts, the
// colour emoji font among them.
void tst_GdiFont::fallback()
{
    QFETCH(QString, text);
    QFETCH(bool, emoji_font);
    const QFont font = emoji_font ? make_emoji_font(11, true) : make_font(11, true);
    const qreal width = laid_out_width(font, text);
    QVERIFY2(plausible_width(width, text, font), qPrintable(QString::number(width)));
    const QSize size = QFontMetrics(font).size(Qt::TextSingleLine, text);
    QVERIFY2(plausible_width(size.width(), text, font), qPrintable(QString::number(size.width())));
    QVERIFY(size.height() > 0);
}

// The window as the program builds it: every text in it measures (the
// start-up path of the crash: the window's adjustSize(), a button's size
// hint, its text laid out).
void tst_GdiFont::window_texts()
{
    AppFixture f;
    // Laid out as showing it would, but not shown: the test takes no focus
    // from the windows-platform tests beside it.
    f.window->adjustSize();
    int texts = 0;
    for (const QWidget *widget : f.window->findChildren<QWidget *>()) {
        QString text;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            text = label->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            text = button->text();
        else if (const auto *entry = qobject_cast<const QLineEdit *>(widget))
            text = entry->text();
        if (text.isEmpty())
            continue;
        ++texts;
        const qreal width = laid_out_width(widget->font(), text);
        QVERIFY2(plausible_width(width, text, widget->font()),
                 qPrintable(widget->objectName() + QStringLiteral(": ") + QString::number(width)));
        const QSize hint = widget->sizeHint();
        QVERIFY2(hint.isValid() && hint.width() < 10000 && hint.height() < 10000,
                 qPrintable(widget->objectName()));
    }
    QVERIFY(texts > 10);
}

void tst_GdiFont::long_family_names_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("31 characters, what a LOGFONT holds") << QString(31, u'K');
    QTest::newRow("32 characters") << QString(32, u'K');
    QTest::newRow("200 characters") << QString(200, u'K');
    QTest::newRow("a real family's name with a long tail")
        << QStringLiteral("Liberation Sans") + QString(40, u' ') + QStringLiteral("x");
}

// A family no machine has, with a name at or past the limit: the text
// draws in whatever face serves.
void tst_GdiFont::long_family_names()
{
    QFETCH(QString, family);
    QFont font(family, 11);
    font.setStyleHint(QFont::SansSerif);
    QVERIFY(!QFontInfo(font).family().isEmpty());
    const QString text = QStringLiteral("100000 🌙");
    const qreal width = laid_out_width(font, text);
    QVERIFY2(plausible_width(width, text, font), qPrintable(QString::number(width)));
    QVERIFY(QRawFont::fromFont(font).isValid());
}

void tst_GdiFont::files_cut_short_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("bytes");
    QTest::newRow("sans, header only") << SANS_FILE << 12;
    QTest::newRow("sans, table directory cut") << SANS_FILE << 200;
    QTest::newRow("sans, half") << SANS_FILE << -2;
    QTest::newRow("colour emoji, half") << EMOJI_FILE << -2;
}

// A font file cut short, added by the program: refused, or loaded and
// drawn, never read past what is there.
void tst_GdiFont::files_cut_short()
{
    QFETCH(QString, file);
    QFETCH(int, bytes);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        QSKIP(qPrintable(QStringLiteral("no font file %1 to cut").arg(file)));
    QByteArray data = in.readAll();
    data.truncate(bytes < 0 ? data.size() / -bytes : bytes);
    const int id = QFontDatabase::addApplicationFontFromData(data);
    const QStringList families =
        id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) {
        const QFont font(families.first(), 11);
        QFontMetrics(font).size(Qt::TextSingleLine, QStringLiteral("100000"));
        laid_out_width(font, QStringLiteral("0.5 ↻"));
        QRawFont::fromFont(font).fontTable("head");
    }
    if (id >= 0)
        QVERIFY(QFontDatabase::removeApplicationFont(id));
}

QTEST_MAIN(tst_GdiFont)
#include "tst_gdi_font.moc"
