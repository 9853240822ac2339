#include "app_icon.h"
#include "app_info.h"
#include "first_frame.h"
#include "kestrand_app.h"
#include "live_data.h"
#include "price_feed.h"
#include "quote_client.h"
#include "reachability.h"
#include "scale_factor.h"

#include <QApplication>
#include <QThreadPool>

#include <cstdio>
#include <optional>

int main(int argc, char *argv[])
{
    // Qt would divide every size by a scale factor of 0.
    if (const QByteArray dropped = kestrand::drop_unusable_scale_factor(); !dropped.isEmpty())
        std::fprintf(stderr, "Ignoring QT_SCALE_FACTOR=%s: not a usable scale factor\n",
                     dropped.constData());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(KESTRAND_APP_NAME));
    QApplication::setApplicationVersion(QStringLiteral(KESTRAND_VERSION));
    QApplication::setOrganizationName(QStringLiteral(KESTRAND_ORGANIZATION));
    QApplication::setOrganizationDomain(QStringLiteral(KESTRAND_ORGANIZATION_DOMAIN));
    // Ties the window to its menu entry and icon on Wayland desktops.
    QApplication::setDesktopFileName(QStringLiteral(KESTRAND_APP_ID));
    // The same themed look on every platform.
    QApplication::setStyle(QStringLiteral("Fusion"));
    // The painter hands each tall gradient fill (the scroll bar's, when it
    // is hovered or held; at rest it is painted in strips, without) to the
    // global thread pool in slices, which started a thread per core for a
    // bar 500 pixels high; one helper thread does it as fast here and saves
    // the other threads' memory.
    QThreadPool::globalInstance()->setMaxThreadCount(1);

    std::optional<kestrand::QuoteClient> quotes; // outlives the price feed

    // Settled once, before any price is asked for: without a TLS backend no
    // price can be fetched, and the trader is told so on an explicit refresh.
    // The check loads the TLS library, so it waits for the first frame.
    const auto check_live_data = [&quotes] {
        const kestrand::LiveDataStatus live = kestrand::check_live_data();
        if (!live.available) {
            std::fputs(
                qUtf8Printable(QStringLiteral("Live data unavailable: ") + live.reason + u'\n'),
                stdout);
            std::fflush(stdout);
            return kestrand::PriceFeed::LiveData{};
        }
        // Traders behind a firm's proxy get their prices through it.
        quotes.emplace().use_system_proxy();
        return kestrand::PriceFeed::LiveData{&*quotes, true};
    };

    kestrand::PriceFeed price_feed(check_live_data); // outlives the window
    kestrand::KestrandApp window(price_feed);
    window.show();
    kestrand::after_first_frame(&window, [&price_feed] {
        // Reading every icon size would hold up the first frame too. It goes
        // first: its images, a megabyte at the peak, are freed by the time
        // the TLS library and the network state allocate what they keep,
        // which then fills the freed space instead of growing the heap.
        QApplication::setWindowIcon(kestrand::app_icon());
        price_feed.settle_live_data();
        kestrand::follow_reachability(price_feed);
    });
    return app.exec();
}
