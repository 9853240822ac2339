// The window minimised behind the trading platform all day asks the price
// service nothing, and asks at once when it is shown again. On the real X11
// platform with a window manager, which does the minimising (run by
// x11_with_wm.sh); the requests are counted at a server on 127.0.0.1.

#include "kestrand_app.h"
#include "mini_http_server.h"
#include "price_feed.h"
#include "quote_client.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

using namespace kestrand;
using namespace kestrand::test;

class tst_Minimised : public QObject
{
    Q_OBJECT

private slots:
    void minimised_asks_nothing();
};

void tst_Minimised::minimised_asks_nothing()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             "runs on X11 with a window manager");
    const QByteArray answer =
        R"({"chart":{"result":[{"meta":{"regularMarketPrice":1.0436}}],"error":null}})";
    MiniHttpServer server(Action::Answer, http("200 OK", answer));
    QVERIFY(server.isListening());
    QuoteClient client(server.url());
    PriceFeed feed([&client] { return PriceFeed::LiveData{&client, true}; });
    KestrandApp window(feed);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto *combo = window.findChild<QComboBox *>(QStringLiteral("asset_combo"));
    const int eurusd = combo->findText(QStringLiteral("EURUSD"));
    combo->setCurrentIndex(eurusd);
    emit combo->activated(eurusd);
    auto *price = window.findChild<QLabel *>(QStringLiteral("lbl_price"));
    QTRY_COMPARE(price->text(), QStringLiteral("Live: 1.04"));

    window.showMinimized();
    QTRY_VERIFY(window.isMinimized()); // the window manager has done it
    const int before = server.request_count();
    QTest::qWait(30'000);
    QCOMPARE(server.request_count(), before);

    QElapsedTimer shown;
    shown.start();
    window.showNormal();
    QTRY_VERIFY_WITH_TIMEOUT(server.request_count() > before, 1000);
    qInfo("asked %lld ms after being shown again", shown.elapsed());
    QVERIFY(!window.isMinimized());
}

QTEST_MAIN(tst_Minimised)
#include "tst_minimised.moc"
