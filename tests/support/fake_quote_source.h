#pragma once

// A scripted quote source in place of the network.

#include "quote_source.h"

#include <QVector>

namespace kestrand::test {

// Records every request; the test answers them when and as it likes.
class FakeQuoteSource : public QuoteSource
{
    Q_OBJECT

public:
    using QuoteSource::QuoteSource;

    quint64 request_price(const QString &symbol) override
    {
        requests.append({++m_next_id, symbol});
        emit asked();
        return m_next_id;
    }

    // A failure without more said is an answer that held no price.
    void answer(int index, bool ok, double price, QuoteFailure failure = {})
    {
        if (!ok && failure.kind == QuoteFailure::Kind::None)
            failure = {QuoteFailure::Kind::NoPrice, 200, std::nullopt};
        const auto &request = requests.at(index);
        emit finished(request.id, request.symbol, price, failure);
    }

    struct Request
    {
        quint64 id;
        QString symbol;
    };
    QVector<Request> requests;

signals:
    // A request was made, and is the last of requests.
    void asked();

private:
    quint64 m_next_id = 0;
};

} // namespace kestrand::test
