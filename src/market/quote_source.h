#pragma once

#include <QObject>
#include <QString>

namespace kestrand {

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
    // ok is false for any failure; price is then meaningless.
    void finished(quint64 request_id, const QString &symbol, bool ok, double price);
};

} // namespace kestrand
