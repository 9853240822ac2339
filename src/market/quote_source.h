#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace kestrand {

// Why a price could not be had: what the trader is told, and what paces the
// next requests.
struct QuoteFailure
{
    enum class Kind {
        None,            // the price came
        Timeout,         // no whole answer within the client's time limit
        Network,         // no connection: no route, name not found, refused, TLS
        TooManyRequests, // HTTP 429
        ServiceError,    // HTTP 5xx
        NoPrice,         // an answer that held no price (other statuses included)
    };
    Kind kind = Kind::None;
    int http_status = 0; // 0 where no answer came
    // The wait a 429 or 503 answer asked for in its Retry-After field.
    std::optional<std::chrono::seconds> retry_after;

    friend bool operator==(const QuoteFailure &, const QuoteFailure &) = default;
};

// Where live prices come from. The program uses QuoteClient; tests put a fake
// or a client aimed at a loopback server in its place.
class QuoteSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts one asynchronous request for the last traded price of a ticker
    // symbol and returns at once. The answer arrives as finished() on the
    // thread this object lives in, exactly once per request, carrying the id
    // returned here. Ids grow with every request.
    virtual quint64 request_price(const QString &symbol) = 0;

signals:
    // failure's kind is None when the price came; otherwise it says what
    // went wrong, and price is meaningless.
    void finished(quint64 request_id, const QString &symbol, double price,
                  const kestrand::QuoteFailure &failure);
};

} // namespace kestrand

Q_DECLARE_METATYPE(kestrand::QuoteFailure)
