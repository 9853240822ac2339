#pragma once

// What the process holds right now, read from /proc (Linux).

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kestrand::test {

// A field of /proc/self/status in kB, e.g. "VmRSS"; -1 when unknown.
inline qint64 status_kib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

inline qint64 resident_kib()
{
    return status_kib("VmRSS");
}

struct OpenFiles
{
    int all = 0;
    int sockets = 0;
    QStringList others; // what the descriptors that are not sockets point to
};

inline OpenFiles open_files()
{
    OpenFiles files;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        ++files.all;
        const QString target = fd.symLinkTarget();
        if (target.contains(QLatin1StringView("socket:[")))
            ++files.sockets;
        else
            files.others.append(target);
    }
    return files;
}

} // namespace kestrand::test
