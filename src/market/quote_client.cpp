#include "quote_client.h"

#include "quote_answer.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

namespace kestrand {

namespace {

// The service throttles at once any client that does not look like a browser.
QString browser_user_agent()
{
    return QStringLiteral(
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:135.0) Gecko/20100101 Firefox/135.0");
}

using Kind = QuoteFailure::Kind;

// An answer that came but held no price, with its status.
QuoteFailure no_price(int status = 200)
{
    return {Kind::NoPrice, status, std::nullopt};
}

// A failure before any answer came.
QuoteFailure no_answer(QNetworkReply::NetworkError error)
{
    return {error == QNetworkReply::TimeoutError ? Kind::Timeout : Kind::Network, 0, std::nullopt};
}

} // namespace

QUrl QuoteClient::default_base_url()
{
    return QUrl(QStringLiteral("https://query1.finance.yahoo.com"));
}

QuoteClient::QuoteClient(QUrl base_url, QObject *parent)
    : QuoteSource(parent)
    , m_base_url(std::move(base_url))
{}

QuoteClient::~QuoteClient()
{
    // Deleting a reply ends its transfer and drops its connection. abort()
    // would too, but Qt warns when a failure its network thread has already
    // posted arrives after an abort. None of these replies is inside one of
    // its own signals (complete() takes a reply out before it emits), so
    // they can go at once.
    for (const auto &entry : m_pending) {
        Pending &pending = *entry.second;
        pending.reply->disconnect(this);
        delete pending.reply.release();
    }
    m_pending.clear();
}

QUrl QuoteClient::request_url(const QString &symbol) const
{
    // "." and ".." would be folded away by path normalisation.
    if (symbol.isEmpty() || symbol == QLatin1StringView(".") || symbol == QLatin1StringView(".."))
        return {};
    QByteArray path = m_base_url.path(QUrl::FullyEncoded).toLatin1();
    if (!path.endsWith('/'))
        path += '/';
    path += "v8/finance/chart/";
    path += QUrl::toPercentEncoding(symbol);
    QUrl url = m_base_url;
    // StrictMode keeps the percent-encoding as given, so "=" stays %3D.
    url.setPath(QString::fromLatin1(path), QUrl::StrictMode);
    url.setQuery(QStringLiteral("range=1d&interval=1d"), QUrl::StrictMode);
    return url;
}

quint64 QuoteClient::request_price(const QString &symbol)
{
    const quint64 id = ++m_last_id;
    const QUrl url = request_url(symbol);
    if (!url.isValid()) {
        // Queued: the caller does not know the id before this returns.
        QMetaObject::invokeMethod(
            this, [this, id, symbol] { emit finished(id, symbol, 0.0, no_price(0)); },
            Qt::QueuedConnection);
        return id;
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, browser_user_agent());
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    // Nothing of the answer but the price is kept, cookies included.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // HTTP/1.1 only: Qt's HTTP/2 code keeps what a hostile server floods it
    // with (PING, SETTINGS, CONTINUATION frames, endless header blocks)
    // without bound. One kept-alive connection and a request every 5 seconds
    // need nothing of HTTP/2. The TLS handshake then offers only http/1.1, so
    // no server can make the client speak HTTP/2.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    auto pending = std::make_unique<Pending>();
    pending->symbol = symbol;
    // Made for the first request, not with the client: the network stack
    // costs the program memory from start-up while nothing is chosen.
    if (!m_network) {
        if (m_system_proxy)
            QNetworkProxyFactory::setUseSystemConfiguration(true);
        m_network = new QNetworkAccessManager(this);
    }
    pending->reply.reset(m_network->get(request));
    QNetworkReply *reply = pending->reply.get();

    // One deadline for the whole request: a transfer timeout would restart
    // with every byte of a server that drips.
    pending->deadline = new QTimer(reply);
    pending->deadline->setSingleShot(true);
    connect(pending->deadline, &QTimer::timeout, this, [this, id] {
        // A connection whose TLS handshake never ends stays in the manager
        // after its reply has gone, and later requests wait for it: they
        // start afresh on new connections.
        m_network->clearConnectionCache();
        complete(id, {Kind::Timeout, 0, std::nullopt});
    });

    connect(reply, &QNetworkReply::metaDataChanged, this, [this, id, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            check_announced_size(id, length.toLongLong());
    });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, id](qint64 received, qint64 total) {
                check_announced_size(id, std::max(received, total));
            });
    connect(reply, &QNetworkReply::readyRead, this, [this, id] { on_ready_read(id); });
    connect(reply, &QNetworkReply::finished, this, [this, id] { on_finished(id); });

    pending->deadline->start(m_timeout);
    m_pending.emplace(id, std::move(pending));
    return id;
}

void QuoteClient::check_announced_size(quint64 id, qint64 size)
{
    if (size > MAX_ANSWER_BYTES)
        complete(id, no_price());
}

void QuoteClient::on_ready_read(quint64 id)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    Pending &pending = *it->second;
    // One byte past the limit is enough to know the answer is too long.
    pending.body += pending.reply->read(MAX_ANSWER_BYTES + 1 - pending.body.size());
    if (pending.body.size() > MAX_ANSWER_BYTES)
        complete(id, no_price());
}

void QuoteClient::on_finished(quint64 id)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    Pending &pending = *it->second;
    QNetworkReply &reply = *pending.reply;
    const QVariant status_attribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status_attribute.isValid()) {
        complete(id, no_answer(reply.error()));
        return;
    }
    const int status = status_attribute.toInt();
    if (status == 429 || (status >= 500 && status <= 599)) {
        QuoteFailure failure{status == 429 ? Kind::TooManyRequests : Kind::ServiceError, status,
                             std::nullopt};
        if (status == 429 || status == 503)
            failure.retry_after = parse_retry_after(
                reply.rawHeader(QByteArrayLiteral("Retry-After")), QDateTime::currentDateTimeUtc());
        complete(id, failure);
        return;
    }
    if (reply.error() != QNetworkReply::NoError || status != 200) {
        complete(id, no_price(status));
        return;
    }
    pending.body += reply.read(MAX_ANSWER_BYTES + 1 - pending.body.size());
    if (pending.body.size() > MAX_ANSWER_BYTES) {
        complete(id, no_price());
        return;
    }
    const std::optional<double> price = parse_quote_answer(pending.body);
    complete(id, price ? QuoteFailure{} : no_price(), price.value_or(0.0));
}

void QuoteClient::complete(quint64 id, const QuoteFailure &failure, double price)
{
    auto node = m_pending.extract(id);
    if (node.empty())
        return;
    std::unique_ptr<Pending> pending = std::move(node.mapped());
    pending->deadline->stop();
    pending->deadline->disconnect(this);
    pending->reply->disconnect(this);
    const QString symbol = pending->symbol;
    // Deleting the reply, not abort(), ends a transfer still running (see
    // the destructor); later, as this may run inside one of its signals.
    pending.reset();
    emit finished(id, symbol, price, failure);
}

} // namespace kestrand
