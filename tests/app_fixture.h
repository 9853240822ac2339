#pragma once

// A window built as the program builds it, with a scripted quote source in
// place of the network.

#include "kestrand_app.h"
#include "quote_source.h"

#include <QApplication>
#include <QTest>
#include <QVector>
#include <QWidget>

#include <memory>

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

struct AppFixture
{
    explicit AppFixture(bool has_live_data = true)
        : root(std::make_unique<QWidget>())
        , quotes(new FakeQuoteSource(root.get()))
        , app(new KestrandApp(root.get(), quotes, has_live_data))
    {}

    // Shown and active, so focus and painting behave as on a desktop.
    void show()
    {
        root->show();
        root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(root.get()));
    }

    template<typename T> T *find(const QString &name) const { return root->findChild<T *>(name); }

    std::unique_ptr<QWidget> root;
    FakeQuoteSource *quotes;
    KestrandApp *app;
};

} // namespace kestrand::test
