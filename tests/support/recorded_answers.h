#pragma once

// Answers recorded from the chart service, under tests/data/quote-answers.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kestrand::test {

inline QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(KESTRAND_TEST_DATA "/quote-answers/") + QLatin1StringView(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

} // namespace kestrand::test
