// Whether the machine is online, as NetworkManager says on the system bus:
// a private bus in place of the system's, and on it a stand-in for
// NetworkManager that says what each case needs, says nothing, or leaves.

#include "asset_catalogue.h"
#include "fake_quote_source.h"
#include "price_feed.h"
#include "reachability.h"
#include <algorithm>

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <algorithm>

using namespace kestrand;
using namespace kestrand::test;

namespace {

const QString NM_SERVICE = QStringLiteral("org.freedesktop.NetworkManager");
const QString NM_PATH = QStringLiteral("/org/freedesktop/NetworkManager");

// NetworkManager's NMState values.
constexpr uint ASLEEP = 10;
constexpr uint DISCONNECTED = 20;
constexpr uint DISCONNECTING = 30;
constexpr uint CONNECTING = 40;
constexpr uint CONNECTED_LOCAL = 50;
constexpr uint CONNECTED_GLOBAL = 70;

// The root object's State property and StateChanged signal.
class NetworkManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
    Q_PROPERTY(uint State READ state)

public:
    uint state()
    {
        ++asked;
        return current;
    }
    void change(uint state)
    {
        current = state;
        emit StateChanged(state);
    }

    uint current = CONNECTED_GLOBAL;
    int asked = 0;

signals:
    void StateChanged(uint state); // NOLINT: D-Bus's name
};

// A NetworkManager that takes every question and answers none.
class SilentNetworkManager : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        message.setDelayedReply(true);
        ++asked;
        return true;
    }
    int asked = 0;
};

} // namespace

class tst_Reachability : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void state_at_start_data();
    void state_at_start();
    void state_changes_data();
    void state_changes();
    void no_network_manager();
    void network_manager_does_not_answer();
    void network_manager_leaves_while_offline();

private:
    // The bus as the NetworkManager stand-in sees it.
    QDBusConnection service_bus();
    // Puts manager on the bus as NetworkManager.
    static bool publish(QDBusConnection &bus, NetworkManager &manager);
    // Until every answer already sent on the program's bus has arrived.
    static void settle();

    QProcess m_bus_daemon;
    QString m_address;
    int m_connections = 0;
    QString m_connection_name;
};

void tst_Reachability::initTestCase()
{
    m_bus_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
    QVERIFY2(m_bus_daemon.waitForStarted(), "dbus-daemon (package dbus-daemon) is needed");
    QTRY_VERIFY_WITH_TIMEOUT(m_bus_daemon.canReadLine(), 10'000);
    m_address = QString::fromUtf8(m_bus_daemon.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
    // Read when the program first asks for the system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
    QVERIFY(QDBusConnection::systemBus().isConnected());
}

void tst_Reachability::cleanupTestCase()
{
    m_bus_daemon.kill();
    m_bus_daemon.waitForFinished();
}

void tst_Reachability::init()
{
    m_connection_name = QStringLiteral("network_manager_%1").arg(++m_connections);
}

void tst_Reachability::cleanup()
{
    QDBusConnection::disconnectFromBus(m_connection_name);
}

QDBusConnection tst_Reachability::service_bus()
{
    return QDBusConnection::connectToBus(m_address, m_connection_name);
}

bool tst_Reachability::publish(QDBusConnection &bus, NetworkManager &manager)
{
    return bus.registerObject(NM_PATH, &manager,
                              QDBusConnection::ExportAllProperties |
                                  QDBusConnection::ExportAllSignals) &&
           bus.registerService(NM_SERVICE);
}

void tst_Reachability::settle()
{
    // Answers come in order: once this one is back, so are those before it.
    QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    QDBusConnection::systemBus().call(ping, QDBus::BlockWithGui);
    QCoreApplication::processEvents();
}

namespace {

// A feed with an asset chosen and its timer stopped, following the bus.
struct Feed
{
    Feed() { feed.findChild<QTimer *>(QStringLiteral("price_timer"))->stop(); }
    // Whether choosing an asset now asks for its price. The request is
    // answered at once, so that the next question is not merged into it.
    bool asks()
    {
        const auto before = quotes.requests.size();
        feed.choose(&ASSET_DISPLAY_LIST[1]); // EURUSD
        const bool asked = quotes.requests.size() > before;
        if (asked)
            quotes.answer(int(quotes.requests.size() - 1), true, 1.08);
        feed.choose(nullptr);
        return asked;
    }
    FakeQuoteSource quotes;
    PriceFeed feed{[this] { return PriceFeed::LiveData{&quotes, true}; }};
    QSignalSpy details{&feed, &PriceFeed::detail_changed};
    QSignalSpy held_back{&feed, &PriceFeed::held_back};
    static bool offline(const QList<QVariant> &args)
    {
        return args.at(0).value<PriceFeed::Detail>().said == PriceFeed::Detail::Said::Offline;
    }
    // Whether the row was ever told the machine is offline.
    bool said_offline() const { return std::any_of(details.cbegin(), details.cend(), offline); }
};

} // namespace

void tst_Reachability::state_at_start_data()
{
    QTest::addColumn<uint>("state");
    QTest::addColumn<bool>("online");
    QTest::newRow("connected to the internet") << CONNECTED_GLOBAL << true;
    QTest::newRow("connected to a network without the internet") << CONNECTED_LOCAL << true;
    QTest::newRow("connecting") << CONNECTING << true;
    QTest::newRow("asleep") << ASLEEP << true;
    QTest::newRow("disconnected") << DISCONNECTED << false;
    QTest::newRow("disconnecting") << DISCONNECTING << false;
}

void tst_Reachability::state_at_start()
{
    QFETCH(uint, state);
    QFETCH(bool, online);
    NetworkManager manager;
    manager.current = state;
    QDBusConnection bus = service_bus();
    QVERIFY(publish(bus, manager));

    Feed f;
    follow_reachability(f.feed);
    QTRY_COMPARE(manager.asked, 1);
    settle();
    QCOMPARE(f.asks(), online);
    if (!online)
        QVERIFY(!f.held_back.isEmpty() && Feed::offline(f.held_back.last()));
}

void tst_Reachability::state_changes_data()
{
    QTest::addColumn<uint>("from");
    QTest::addColumn<uint>("to");
    QTest::addColumn<bool>("online");
    QTest::newRow("the network goes") << CONNECTED_GLOBAL << DISCONNECTED << false;
    QTest::newRow("the network is going") << CONNECTED_GLOBAL << DISCONNECTING << false;
    QTest::newRow("the network comes back") << DISCONNECTED << CONNECTED_GLOBAL << true;
    QTest::newRow("a network without the internet comes")
        << DISCONNECTED << CONNECTED_LOCAL << true;
}

void tst_Reachability::state_changes()
{
    QFETCH(uint, from);
    QFETCH(uint, to);
    QFETCH(bool, online);
    NetworkManager manager;
    manager.current = from;
    QDBusConnection bus = service_bus();
    QVERIFY(publish(bus, manager));

    Feed f;
    follow_reachability(f.feed);
    QTRY_COMPARE(manager.asked, 1);
    settle();
    QCOMPARE(f.asks(), !online);
    manager.change(to);
    QCoreApplication::processEvents();
    settle();
    QCOMPARE(f.asks(), online);
}

void tst_Reachability::no_network_manager()
{
    // A machine whose network is set up without NetworkManager.
    Feed f;
    follow_reachability(f.feed);
    settle();
    QVERIFY(f.asks());
    QVERIFY(!f.said_offline());
}

void tst_Reachability::network_manager_does_not_answer()
{
    SilentNetworkManager manager;
    QDBusConnection bus = service_bus();
    QVERIFY(bus.registerVirtualObject(NM_PATH, &manager));
    QVERIFY(bus.registerService(NM_SERVICE));

    Feed f;
    follow_reachability(f.feed);
    // Asked, and still without an answer, the feed works as online.
    QTRY_COMPARE(manager.asked, 1);
    settle();
    QVERIFY(f.asks());
    QVERIFY(!f.said_offline());
}

void tst_Reachability::network_manager_leaves_while_offline()
{
    NetworkManager manager;
    manager.current = DISCONNECTED;
    QDBusConnection bus = service_bus();
    QVERIFY(publish(bus, manager));

    Feed f;
    follow_reachability(f.feed);
    QTRY_COMPARE(manager.asked, 1);
    settle();
    QVERIFY(!f.asks());
    // Stopped or crashed: nothing tells any more that the machine is offline.
    QVERIFY(bus.unregisterService(NM_SERVICE));
    settle();
    QTRY_VERIFY(f.asks());
}

QTEST_GUILESS_MAIN(tst_Reachability)
#include "tst_reachability.moc"
