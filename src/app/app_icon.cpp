#include "app_icon.h"

#include <QDir>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <utility>

namespace kestrand {

namespace {

struct SizedFile
{
    QSize size;
    QString path;
};

// Named as PNG, so no image format plugin is loaded to guess.
void read_as_png(QImageReader &reader)
{
    reader.setFormat("png");
    reader.setAutoDetectImageFormat(false);
}

// Picks and scales as Qt's own pixmap engine does, so every size the window
// system asks for looks as it did when the icon held the pixmaps: the
// smallest file at least as large as asked, else the largest, scaled down
// smoothly to fit and never up.
class FileIconEngine final : public QIconEngine
{
public:
    explicit FileIconEngine(QList<SizedFile> files)
        : m_files(std::move(files))
    {}

    QPixmap pixmap(const QSize &size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        // The window icon is only ever shown in its normal mode.
        const SizedFile *best = best_match(size);
        if (!best)
            return {};
        QImageReader reader(best->path);
        read_as_png(reader);
        QPixmap pixmap = QPixmap::fromImageReader(&reader);
        QSize fitted = pixmap.size();
        if (fitted.width() > size.width() || fitted.height() > size.height())
            fitted.scale(size, Qt::KeepAspectRatio);
        if (!pixmap.isNull() && pixmap.size() != fitted)
            pixmap = pixmap.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return pixmap;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device()->devicePixelRatio();
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), drawn);
    }

    QSize actualSize(const QSize &size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        const SizedFile *best = best_match(size);
        if (!best)
            return {};
        QSize fitted = best->size;
        if (fitted.width() > size.width() || fitted.height() > size.height())
            fitted.scale(size, Qt::KeepAspectRatio);
        return fitted;
    }

    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        QList<QSize> sizes;
        sizes.reserve(m_files.size());
        for (const SizedFile &file : std::as_const(m_files))
            sizes.append(file.size);
        return sizes;
    }

    bool isNull() override { return m_files.isEmpty(); }
    QString key() const override { return QStringLiteral("kestrand-files"); }
    QIconEngine *clone() const override { return new FileIconEngine(m_files); }

private:
    const SizedFile *best_match(QSize size) const
    {
        const auto area = [](QSize s) { return qint64(s.width()) * s.height(); };
        const qint64 wanted = area(size);
        const SizedFile *best = nullptr;
        for (const SizedFile &file : m_files) {
            if (!best) {
                best = &file;
                continue;
            }
            const qint64 a = area(best->size);
            const qint64 b = area(file.size);
            const bool both_large = std::min(a, b) >= wanted;
            if (both_large ? b < a : b > a)
                best = &file;
        }
        return best;
    }

    QList<SizedFile> m_files;
};

} // namespace

QIcon app_icon(const QString &folder)
{
    QList<SizedFile> files;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
        // The header alone tells the size; nothing is decoded yet.
        QImageReader reader(file.filePath());
        read_as_png(reader);
        const QSize size = reader.size();
        if (size.isValid())
            files.append({size, file.filePath()});
    }
    if (files.isEmpty())
        return {};
    return QIcon(new FileIconEngine(std::move(files)));
}

} // namespace kestrand
