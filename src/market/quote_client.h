#pragma once

#include "quote_source.h"

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <map>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace kestrand {

// Fetches last traded prices from the chart service over HTTPS:
// GET {base}/v8/finance/chart/{symbol}?range=1d&interval=1d.
// Every request ends in exactly one finished(): with the price, or with the
// failure: TooManyRequests for 429 and ServiceError for
// 5xx (with the Retry-After of a 429 or 503), NoPrice for any other status
// but 200, an answer that carries no price or one over MAX_ANSWER_BYTES,
// Network for a network or TLS failure, Timeout when the whole request
// takes longer than timeout(); a request that times out also drops every
// connection the network access manager keeps, so that the next one starts
// on a new connection. Only HTTP/1.1 is spoken. TLS certificates are always
// verified; redirects are followed only when they keep the scheme as safe
// (https stays https). Destroying the client aborts what is in flight and
// emits nothing more.
class QuoteClient : public QuoteSource
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds DEFAULT_TIMEOUT{10'000};
    static constexpr qint64 MAX_ANSWER_BYTES = qint64{1024} * 1024;

    static QUrl default_base_url();

    // Owns its own QNetworkAccessManager.
    explicit QuoteClient(QUrl base_url = default_base_url(), QObject *parent = nullptr);
    ~QuoteClient() override;

    quint64 request_price(const QString &symbol) override;

    // Applies to requests started afterwards.
    void set_timeout(std::chrono::milliseconds timeout) noexcept { m_timeout = timeout; }
    std::chrono::milliseconds timeout() const noexcept { return m_timeout; }

    // Makes every QNetworkAccessManager of the application use the system's
    // proxy settings, from this client's first request on: setting them up
    // costs memory from start-up while nothing is chosen.
    void use_system_proxy() noexcept { m_system_proxy = true; }

    QUrl base_url() const { return m_base_url; }
    // The address asked for symbol; the symbol is one percent-encoded path segment.
    QUrl request_url(const QString &symbol) const;

private:
    struct DeleteLater
    {
        template<typename T> void operator()(T *object) const { object->deleteLater(); }
    };

    struct Pending
    {
        QString symbol;
        std::unique_ptr<QNetworkReply, DeleteLater> reply;
        QTimer *deadline = nullptr; // child of reply, goes with it
        QByteArray body;
    };

    void on_ready_read(quint64 id);
    void on_finished(quint64 id);
    void check_announced_size(quint64 id, qint64 size);
    // Ends request id: forgets it, aborts its reply if still running, then
    // emits finished(). Nothing touches members after the emit, so a
    // receiver may destroy the client.
    void complete(quint64 id, const QuoteFailure &failure, double price = 0.0);

    QUrl m_base_url;
    QNetworkAccessManager *m_network = nullptr;
    bool m_system_proxy = false;
    std::chrono::milliseconds m_timeout = DEFAULT_TIMEOUT;
    quint64 m_last_id = 0;
    std::map<quint64, std::unique_ptr<Pending>> m_pending;
};

} // namespace kestrand
