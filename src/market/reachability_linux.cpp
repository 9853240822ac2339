#include "reachability.h"

#include "price_feed.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace kestrand {

namespace {

constexpr QLatin1StringView NM_SERVICE("org.freedesktop.NetworkManager");
constexpr QLatin1StringView NM_PATH("/org/freedesktop/NetworkManager");
constexpr QLatin1StringView NM_INTERFACE("org.freedesktop.NetworkManager");

// NetworkManager's NMState: disconnected or disconnecting is offline. Asleep,
// connecting or unknown may still reach the service, as may a network
// without the internet, through a proxy.
constexpr uint NM_STATE_DISCONNECTING = 30;
constexpr uint NM_STATE_DISCONNECTED = 20;

bool online_in(uint state) noexcept
{
    return state != NM_STATE_DISCONNECTED && state != NM_STATE_DISCONNECTING;
}

// Asks NetworkManager for its state without waiting for it and follows its
// StateChanged. Qt's own backend would load every network-information
// plugin to pick one, and the GLib one brings GIO and a thread with it.
class NetworkManagerWatch : public QObject
{
    Q_OBJECT

public:
    NetworkManagerWatch(PriceFeed &feed, const QDBusConnection &bus)
        : QObject(&feed)
        , m_feed(feed)
        , m_bus(bus)
    {
        // Signals from D-Bus reach only slots named by their signature.
        m_bus.connect(NM_SERVICE, NM_PATH, NM_INTERFACE, QStringLiteral("StateChanged"), this,
                      SLOT(state_changed(uint)));
        auto *service = new QDBusServiceWatcher(NM_SERVICE, m_bus,
                                                QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(service, &QDBusServiceWatcher::serviceRegistered, this,
                &NetworkManagerWatch::ask_state);
        // Without NetworkManager nothing tells the machine is offline.
        connect(service, &QDBusServiceWatcher::serviceUnregistered, this, [this] { apply(true); });
        ask_state();
    }

private slots:
    void state_changed(uint state) { apply(online_in(state)); }

private:
    void ask_state()
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            NM_SERVICE, NM_PATH, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << NM_INTERFACE << QStringLiteral("State");
        const int asked = ++m_asked;
        auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, asked](QDBusPendingCallWatcher *call) {
                    call->deleteLater();
                    const QDBusPendingReply<QDBusVariant> reply = *call;
                    // A StateChanged since the question is newer news.
                    if (asked != m_asked || reply.isError())
                        return;
                    bool is_number = false;
                    const uint state = reply.value().variant().toUInt(&is_number);
                    if (is_number)
                        apply(online_in(state));
                });
    }

    void apply(bool online)
    {
        ++m_asked;
        m_feed.set_online(online);
    }

    PriceFeed &m_feed;
    QDBusConnection m_bus;
    int m_asked = 0;
};

} // namespace

void follow_reachability(PriceFeed &feed)
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected())
        new NetworkManagerWatch(feed, bus);
}

} // namespace kestrand

#include "reachability_linux.moc"
