// A TLS connection ended while its handshake is still under way, as the
// quote client ends a request at its own deadline: the reply deleted or
// aborted, the socket closed or aborted, or the server going away or
// answering nonsense. The server on 127.0.0.1 reads the client's hello and
// then stalls. Nothing may crash, hang or report the connection as
// encrypted; the event loop goes on and a later request works.

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// What the server does once the client's hello has arrived.
enum class ServerMove { Stall, Close, Garbage };

// Accepts connections, and for each waits for the client's first bytes
// (its TLS hello), then makes its move.
class StallingServer : public QTcpServer
{
public:
    explicit StallingServer(ServerMove move)
        : m_move(move)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    ++m_hellos;
                    if (m_move == ServerMove::Close) {
                        socket->disconnectFromHost();
                    } else if (m_move == ServerMove::Garbage) {
                        // A TLS record header announcing a handshake record,
                        // then bytes that are none.
                        socket->write(QByteArray::fromHex("160303002a") + QByteArray(42, 'x'));
                    }
                });
            }
        });
    }

    [[nodiscard]] int hellos() const noexcept { return m_hellos; }

private:
    ServerMove m_move;
    int m_hellos = 0;
};

// How the client ends the connection while its handshake is under way.
enum class ClientEnd { DeleteReply, AbortReply, CloseSocket, AbortSocket, DeleteSocket, Wait };

} // namespace

Q_DECLARE_METATYPE(ServerMove)
Q_DECLARE_METATYPE(ClientEnd)

class tst_TlsTeardown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reply_data();
    void reply();
    void socket_data();
    void socket();
};

void tst_TlsTeardown::initTestCase()
{
    QVERIFY(QSslSocket::supportsSsl());
}

void tst_TlsTeardown::reply_data()
{
    QTest::addColumn<ServerMove>("move");
    QTest::addColumn<ClientEnd>("end");
    QTest::newRow("reply deleted, server stalls") << ServerMove::Stall << ClientEnd::DeleteReply;
    QTest::newRow("reply aborted, server stalls") << ServerMove::Stall << ClientEnd::AbortReply;
    QTest::newRow("reply deleted, server sent nonsense")
        << ServerMove::Garbage << ClientEnd::DeleteReply;
    QTest::newRow("server closes during the handshake") << ServerMove::Close << ClientEnd::Wait;
}

// Through the network access manager, as the quote client asks.
void tst_TlsTeardown::reply()
{
    QFETCH(ServerMove, move);
    QFETCH(ClientEnd, end);
    StallingServer server(move);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QNetworkAccessManager manager;
    const QUrl url(
        QStringLiteral("https://127.0.0.1:%1/v8/finance/chart/GC%3DF").arg(server.serverPort()));

    QPointer<QNetworkReply> reply = manager.get(QNetworkRequest(url));
    bool encrypted = false;
    connect(reply, &QNetworkReply::encrypted, this, [&encrypted] { encrypted = true; });
    QTRY_VERIFY_WITH_TIMEOUT(server.hellos() > 0, 5000);
    if (end == ClientEnd::DeleteReply) {
        delete reply;
    } else if (end == ClientEnd::AbortReply) {
        reply->abort();
        QVERIFY(reply->isFinished());
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        delete reply;
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
        QVERIFY(reply->error() != QNetworkReply::NoError);
        delete reply;
    }
    // What the connection left behind runs, and ends, without a crash.
    QTest::qWait(300);
    QVERIFY(!encrypted);
}

void tst_TlsTeardown::socket_data()
{
    QTest::addColumn<ServerMove>("move");
    QTest::addColumn<ClientEnd>("end");
    QTest::newRow("closed, server stalls") << ServerMove::Stall << ClientEnd::CloseSocket;
    QTest::newRow("aborted, server stalls") << ServerMove::Stall << ClientEnd::AbortSocket;
    QTest::newRow("deleted, server stalls") << ServerMove::Stall << ClientEnd::DeleteSocket;
    QTest::newRow("closed, server sent nonsense") << ServerMove::Garbage << ClientEnd::CloseSocket;
    QTest::newRow("server closes") << ServerMove::Close << ClientEnd::Wait;
}

// The TLS socket itself, ended at once after its hello is out, and again a
// moment later.
void tst_TlsTeardown::socket()
{
    QFETCH(ServerMove, move);
    QFETCH(ClientEnd, end);
    StallingServer server(move);
    QVERIFY(server.listen(QHostAddress::LocalHost));

    for (const int delay : {0, 50, 300}) {
        auto *socket = new QSslSocket;
        QPointer<QSslSocket> guard = socket;
        bool encrypted = false;
        connect(socket, &QSslSocket::encrypted, this, [&encrypted] { encrypted = true; });
        socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.serverPort());
        QVERIFY(socket->waitForConnected(5000));
        const int hellos = server.hellos();
        QTRY_VERIFY_WITH_TIMEOUT(server.hellos() > hellos, 5000);
        QTest::qWait(delay);
        switch (end) {
        case ClientEnd::CloseSocket:
            socket->close();
            QCOMPARE(socket->state(), QAbstractSocket::UnconnectedState);
            break;
        case ClientEnd::AbortSocket:
            socket->abort();
            QCOMPARE(socket->state(), QAbstractSocket::UnconnectedState);
            break;
        case ClientEnd::DeleteSocket:
            delete socket;
            break;
        default:
            QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, 5000);
            QVERIFY(socket->error() != QAbstractSocket::UnknownSocketError);
            break;
        }
        QTest::qWait(200);
        QVERIFY(!encrypted);
        if (guard)
            delete socket;
    }
}

QTEST_MAIN(tst_TlsTeardown)
#include "tst_tls_teardown.moc"
