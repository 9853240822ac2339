#pragma once

// A loopback HTTP server for the network tests and benchmarks: every
// connection gets one scripted step (an answer, a failure, a hang, ...).

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace kestrand::test {

enum class Action {
    Answer,             // send the answer, then close
    AnswerThenHang,     // send the answer, keep the connection open, send nothing more
    Hang,               // read the request, never answer
    Close,              // close the connection without answering
    Reset,              // reset the connection while the request is still unread
    Drip,               // send the headers, then the body one byte per drip interval
    Refused,            // nothing listens on the port
    AnswerAfter,        // send the answer after the answer delay, then close
    AnswerAfterAnother, // hold the answer until another connection is answered,
                        // then send it after the answer delay and close
    KeepAlive,          // send the answer to every request on the connection, keep it open
    StallHandshake,     // over TLS: accept the connection, never finish the handshake
};

struct Step
{
    Action action;
    QByteArray answer;
};

class MiniHttpServer : public QTcpServer
{
public:
    // Chooses the step for the n-th connection, counted from 0.
    using Script = std::function<Step(int n)>;

    // Every connection gets the same step.
    MiniHttpServer(Action action, QByteArray answer)
        : MiniHttpServer([step = Step{action, std::move(answer)}](int) { return step; })
    {}

    explicit MiniHttpServer(Script script)
        : m_script(std::move(script))
    {
        listen(QHostAddress::LocalHost);
    }

    // Speaks TLS with certificate from now on.
    void use_tls(const QSslCertificate &certificate, const QSslKey &key)
    {
        m_certificate = certificate;
        m_key = key;
    }

    QUrl url() const
    {
        QUrl url;
        url.setScheme(m_certificate.isNull() ? QStringLiteral("http") : QStringLiteral("https"));
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(serverPort());
        return url;
    }

    // The request heads received, unless told not to keep them (a long run
    // would otherwise grow this list without end).
    QList<QByteArray> requests;
    void keep_requests(bool keep) noexcept { m_keep_requests = keep; }
    int request_count() const noexcept { return m_request_count; }
    int connection_count() const noexcept { return m_connection_count; }

    void set_drip_interval(std::chrono::milliseconds interval) noexcept
    {
        m_drip_interval = interval;
    }

    void set_answer_delay(std::chrono::milliseconds delay) noexcept { m_answer_delay = delay; }

    int open_connections() const
    {
        int open = 0;
        for (const QTcpSocket *socket : findChildren<QTcpSocket *>())
            open += socket->state() == QAbstractSocket::ConnectedState;
        return open;
    }

protected:
    void incomingConnection(qintptr handle) override
    {
        // The connection's state lives in the lambda and goes with the socket.
        auto connection = std::make_shared<Connection>(m_script(m_connection_count++));
        QTcpSocket *socket = nullptr;
        if (m_certificate.isNull() || connection->step.action == Action::StallHandshake) {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(handle);
        } else {
            auto *tls = new QSslSocket(this);
            tls->setSocketDescriptor(handle);
            tls->setLocalCertificate(m_certificate);
            tls->setPrivateKey(m_key);
            tls->setPeerVerifyMode(QSslSocket::VerifyNone); // the client has no certificate
            tls->startServerEncryption();
            socket = tls;
        }
        // Reading a single byte leaves the rest of the request unread, so
        // closing the socket makes the kernel send a reset.
        if (connection->step.action == Action::Reset)
            socket->setReadBufferSize(1);
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket, connection] { on_data(socket, *connection); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    struct Connection
    {
        explicit Connection(Step s)
            : step(std::move(s))
        {}
        Step step;
        QByteArray received;
        bool answered = false;
    };

    // The answers held for another connection's, sent after the delay.
    void release_held()
    {
        for (const auto &[socket, answer] : std::as_const(m_held)) {
            if (!socket)
                continue;
            QTimer::singleShot(m_answer_delay, socket, [socket = socket.data(), answer] {
                socket->write(answer);
                socket->disconnectFromHost();
            });
        }
        m_held.clear();
    }

    void on_data(QTcpSocket *socket, Connection &connection)
    {
        const Step &step = connection.step;
        if (step.action == Action::StallHandshake) {
            // The client's hello is read and never answered.
            socket->readAll();
            return;
        }
        if (step.action == Action::Reset) {
            socket->abort();
            return;
        }
        if (connection.answered) {
            socket->readAll();
            return;
        }
        connection.received += socket->readAll();
        const qsizetype head_end = connection.received.indexOf("\r\n\r\n");
        if (head_end < 0)
            return;
        connection.answered = step.action != Action::KeepAlive;
        ++m_request_count;
        if (m_keep_requests)
            requests.append(connection.received.left(head_end + 2));
        connection.received.clear();

        switch (step.action) {
        case Action::Answer:
            socket->write(step.answer);
            socket->disconnectFromHost();
            release_held();
            break;
        case Action::AnswerAfterAnother:
            m_held.append({socket, step.answer});
            break;
        case Action::AnswerAfter:
            QTimer::singleShot(m_answer_delay, socket, [socket, answer = step.answer] {
                socket->write(answer);
                socket->disconnectFromHost();
            });
            break;
        case Action::KeepAlive:
            socket->write(step.answer);
            break;
        case Action::AnswerThenHang:
            socket->write(step.answer);
            break;
        case Action::Close:
            socket->disconnectFromHost();
            break;
        case Action::Drip: {
            const qsizetype body_start = step.answer.indexOf("\r\n\r\n") + 4;
            socket->write(step.answer.left(body_start));
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket,
                    [socket, timer, rest = step.answer.mid(body_start)]() mutable {
                        // The client may have given up and closed its end.
                        if (socket->state() != QAbstractSocket::ConnectedState || rest.isEmpty()) {
                            timer->stop();
                            return;
                        }
                        socket->write(rest.left(1));
                        rest.remove(0, 1);
                    });
            timer->start(m_drip_interval);
            break;
        }
        case Action::Hang:
        case Action::Reset:
        case Action::Refused:
        case Action::StallHandshake:
            break;
        }
    }

    Script m_script;
    QSslCertificate m_certificate;
    QSslKey m_key;
    bool m_keep_requests = true;
    int m_request_count = 0;
    int m_connection_count = 0;
    std::chrono::milliseconds m_drip_interval{100};
    std::chrono::milliseconds m_answer_delay{100};
    QList<std::pair<QPointer<QTcpSocket>, QByteArray>> m_held;
};

inline QByteArray http(const QByteArray &status, const QByteArray &body,
                       const QByteArray &type = "application/json;charset=utf-8", bool close = true)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(body.size()) +
           (close ? "\r\nConnection: close" : "") + "\r\n\r\n" + body;
}

} // namespace kestrand::test
