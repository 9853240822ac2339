// The icon files rendered at build time: the PNGs the desktop shows, the
// .ico the Windows executable embeds, read back through Qt's own .ico reader
// and, on Windows, through Windows' own loader from the executable, and the
// window icon, read from its resource.

#include "app_icon.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

const QList<int> ICO_SIZES{16, 20, 24, 28, 32, 40, 48, 56, 64, 128, 256};

QString icon_file(const QString &name)
{
    return QDir(QStringLiteral(KESTRAND_ICON_DIR)).filePath(name);
}

QImage png_of_size(int size)
{
    return QImage(icon_file(QStringLiteral("kestrand-%1.png").arg(size)))
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class tst_Icons : public QObject
{
    Q_OBJECT

private slots:
    void png_data();
    void png();
    void ico_entry_data();
    void ico_entry();
#ifdef Q_OS_WIN
    void executable_icon_data()
    {
        ico_entry_data();
    }
    void executable_icon();
#endif
    void window_icon_resource();
    void window_icon_data();
    void window_icon();
    void window_icon_of_nothing();
};

void tst_Icons::png_data()
{
    QTest::addColumn<int>("size");
    for (int size : ICO_SIZES + QList<int>{512})
        QTest::addRow("%d px", size) << size;
}

// Rendered at its own size on a transparent ground, the rounded square
// leaves the corners clear and covers the middle.
void tst_Icons::png()
{
    QFETCH(int, size);
    const QImage image = png_of_size(size);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(size - 1, size - 1)), 0);
    QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
}

void tst_Icons::ico_entry_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("size");
    for (int i = 0; i < ICO_SIZES.size(); ++i)
        QTest::addRow("%d px", ICO_SIZES[i]) << i << ICO_SIZES[i];
}

// Each entry holds exactly the pixels of the PNG of its size: a swapped
// colour order, rows upside down or a wrong mask would show here.
void tst_Icons::ico_entry()
{
    QFETCH(int, index);
    QFETCH(int, size);
    if (!QImageReader::supportedImageFormats().contains("ico"))
        QSKIP("This Qt has no .ico reader (the Qt built for Windows leaves it out)");
    QImageReader reader(icon_file(QStringLiteral("kestrand.ico")), "ico");
    QCOMPARE(reader.imageCount(), int(ICO_SIZES.size()));
    QVERIFY(reader.jumpToImage(index));
    const QImage entry = reader.read();
    QVERIFY2(!entry.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(entry.size(), QSize(size, size));
    QCOMPARE(entry.convertToFormat(QImage::Format_ARGB32), png_of_size(size));
}

#ifdef Q_OS_WIN
// What Explorer, the Start menu and the task bar show: the icon in the
// executable's resources, as Windows loads it at each size.
void tst_Icons::executable_icon()
{
    QFETCH(int, size);
    const QString path = QStringLiteral(KESTRAND_EXE);
    const HMODULE exe = LoadLibraryExW(reinterpret_cast<LPCWSTR>(path.utf16()), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    QVERIFY2(exe, qPrintable(path));
    const auto icon =
        static_cast<HICON>(LoadImageW(exe, L"IDI_ICON1", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    const QImage image =
        icon ? QImage::fromHICON(icon).convertToFormat(QImage::Format_ARGB32) : QImage();
    if (icon)
        DestroyIcon(icon);
    FreeLibrary(exe);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(size, size));
    QCOMPARE(image, png_of_size(size));
}
#endif

// The program builds its window icon from whatever the resource holds.
void tst_Icons::window_icon_resource()
{
    QList<QSize> expected;
    for (int size : ICO_SIZES)
        expected.append(QSize(size, size));
    QList<QSize> sizes = kestrand::app_icon().availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    QCOMPARE(sizes, expected);
}

void tst_Icons::window_icon_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("ratio");
    // Each file's own size, as X11 asks; the title bar's and task bar's sizes
    // at 100 % to 200 %; between files, below the smallest, above the
    // largest and not square.
    for (int size : {16, 24, 32, 48, 256})
        QTest::addRow("%d px", size) << QSize(size, size) << 1.0;
    for (qreal ratio : {1.25, 1.5, 2.0}) {
        QTest::addRow("16 px at %g", ratio) << QSize(16, 16) << ratio;
        QTest::addRow("32 px at %g", ratio) << QSize(32, 32) << ratio;
    }
    QTest::newRow("between files") << QSize(36, 36) << 1.0;
    QTest::newRow("below the smallest") << QSize(10, 10) << 1.0;
    QTest::newRow("above the largest") << QSize(300, 300) << 1.0;
    QTest::newRow("wide") << QSize(64, 20) << 1.0;
    QTest::newRow("tall") << QSize(20, 64) << 1.0;
}

// The icon reads each size from its file when asked rather than holding
// them all decoded; what it gives must be exactly what Qt's own engine gave
// with the files added to it: the same file chosen, scaled the same way.
void tst_Icons::window_icon()
{
    QFETCH(QSize, size);
    QFETCH(qreal, ratio);
    QIcon qt_engine;
    for (const QFileInfo &file : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files))
        qt_engine.addFile(file.filePath());
    const QIcon icon = kestrand::app_icon();

    const QPixmap expected = qt_engine.pixmap(size, ratio);
    const QPixmap actual = icon.pixmap(size, ratio);
    QVERIFY(!expected.isNull());
    QCOMPARE(actual.size(), expected.size());
    QCOMPARE(actual.devicePixelRatio(), expected.devicePixelRatio());
    QCOMPARE(actual.toImage().convertToFormat(QImage::Format_ARGB32),
             expected.toImage().convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(icon.actualSize(size), qt_engine.actualSize(size));
}

// A folder without a readable PNG gives a null icon, which Qt leaves off
// the window, rather than an icon of empty pixmaps.
void tst_Icons::window_icon_of_nothing()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile not_png(folder.filePath(QStringLiteral("kestrand-16.png")));
    QVERIFY(not_png.open(QIODevice::WriteOnly));
    not_png.write("not a PNG");
    not_png.close();
    QVERIFY(kestrand::app_icon(folder.path()).isNull());
    QVERIFY(kestrand::app_icon(folder.filePath(QStringLiteral("missing"))).isNull());
}

QTEST_MAIN(tst_Icons)
#include "tst_icons.moc"
