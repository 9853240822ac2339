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
        return m_next_id;
    }

    void answer(int index, bool ok, double price)
    {
        const auto &request = requests.at(index);
        emit finished(request.id, request.symbol, ok, price);
    }

    struct Request
    {
        quint64 id;
        QString symbol;
    };
    QVector<Request> requests;

private:
    quint64 m_next_id = 0;
};

} // namespace kestrand::test
