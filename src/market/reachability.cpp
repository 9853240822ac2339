#include "reachability.h"

#include "price_feed.h"

#include <QNetworkInformation>

namespace kestrand {

void follow_reachability(PriceFeed &feed)
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    const QNetworkInformation *information = QNetworkInformation::instance();
    // Only "disconnected" is offline: a network without the internet, or one
    // the system cannot judge, may still reach the service through a proxy.
    const auto apply = [&feed](QNetworkInformation::Reachability reachability) {
        feed.set_online(reachability != QNetworkInformation::Reachability::Disconnected);
    };
    QObject::connect(information, &QNetworkInformation::reachabilityChanged, &feed, apply);
    apply(information->reachability());
}

} // namespace kestrand
