#include "live_data.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

using namespace kestrand;

// Its own executable: Qt loads the TLS backends once per process, and this
// test must be first to ask, with no plugins to be found.
class tst_LiveData : public QObject
{
    Q_OBJECT

private slots:
    void without_tls_backend_explains_why();
};

void tst_LiveData::without_tls_backend_explains_why()
{
    QCoreApplication::setLibraryPaths({});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("TLS backend")));

    const LiveDataStatus status = check_live_data();
    QVERIFY(!status.available);
    QVERIFY2(status.reason.contains(QStringLiteral("TLS")), qPrintable(status.reason));
}

QTEST_GUILESS_MAIN(tst_LiveData)
#include "tst_live_data.moc"
