// Renders the application icon from its SVG, at build time, into one PNG per
// size and into a Windows .ico holding every size up to 256, so the sources
// keep only the drawing and every platform builds the same pictures.
//
//   render_icons <icon.svg> <output-dir> <name> <size>...
//
// writes <output-dir>/<name>-<size>.png for every size and <output-dir>/<name>.ico.

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// The largest side an .ico entry can give; Windows shows nothing bigger.
constexpr int ICO_MAX_SIZE = 256;

int fail(const QString &message)
{
    std::fprintf(stderr, "render_icons: %s\n", qUtf8Printable(message));
    return 1;
}

QImage render(QSvgRenderer &svg, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QByteArray png_bytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An uncompressed 32-bit DIB as an .ico stores it: the header gives twice the
// height (colour rows, then the AND mask), rows run bottom-up in BGRA order,
// and the 1-bit mask marks the fully transparent pixels for old readers.
QByteArray dib_bytes(const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    const int mask_stride = ((w + 31) / 32) * 4;

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint32(40) << qint32(w) << qint32(2 * h) << quint16(1) << quint16(32) << quint32(0)
        << quint32(w * h * 4 + mask_stride * h) << qint32(0) << qint32(0) << quint32(0)
        << quint32(0);
    for (int y = h - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            out << quint8(qBlue(row[x])) << quint8(qGreen(row[x])) << quint8(qRed(row[x]))
                << quint8(qAlpha(row[x]));
    }
    for (int y = h - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QByteArray mask(mask_stride, '\0');
        for (int x = 0; x < w; ++x) {
            if (qAlpha(row[x]) == 0)
                mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        }
        out.writeRawData(mask.constData(), int(mask.size()));
    }
    return bytes;
}

// The 256-pixel entry goes in as PNG, which keeps the file small; the smaller
// ones as DIBs, which every reader of .ico files understands.
QByteArray ico_bytes(const QList<QImage> &images)
{
    QList<QByteArray> entries;
    for (const QImage &image : images)
        entries.append(image.width() >= ICO_MAX_SIZE ? png_bytes(image) : dib_bytes(image));

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size());
    quint32 offset = 6 + 16 * quint32(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        // A side of 256 is written as 0.
        const auto side = quint8(images[i].width() % ICO_MAX_SIZE);
        out << side << side << quint8(0) << quint8(0) << quint16(1) << quint16(32)
            << quint32(entries[i].size()) << offset;
        offset += quint32(entries[i].size());
    }
    for (const QByteArray &entry : entries)
        out.writeRawData(entry.constData(), int(entry.size()));
    return bytes;
}

bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 5)
        return fail(QStringLiteral("usage: render_icons <icon.svg> <output-dir> <name> <size>..."));

    const QString svg_path = QString::fromLocal8Bit(argv[1]);
    const QDir out_dir(QString::fromLocal8Bit(argv[2]));
    const QString name = QString::fromLocal8Bit(argv[3]);

    QSvgRenderer svg(svg_path);
    if (!svg.isValid())
        return fail(QStringLiteral("cannot read %1").arg(svg_path));
    if (!out_dir.mkpath(QStringLiteral(".")))
        return fail(QStringLiteral("cannot create %1").arg(out_dir.path()));

    QList<QImage> ico_images;
    for (int i = 4; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size < 1)
            return fail(QStringLiteral("not a size: %1").arg(QString::fromLocal8Bit(argv[i])));
        const QImage image = render(svg, size);
        const QString path = out_dir.filePath(QStringLiteral("%1-%2.png").arg(name).arg(size));
        if (!write_file(path, png_bytes(image)))
            return fail(QStringLiteral("cannot write %1").arg(path));
        if (size <= ICO_MAX_SIZE)
            ico_images.append(image);
    }

    const QString ico_path = out_dir.filePath(name + QStringLiteral(".ico"));
    if (ico_images.isEmpty())
        return fail(QStringLiteral("no size fits an .ico (at most %1)").arg(ICO_MAX_SIZE));
    if (!write_file(ico_path, ico_bytes(ico_images)))
        return fail(QStringLiteral("cannot write %1").arg(ico_path));
    return 0;
}
