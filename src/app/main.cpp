#include "app/kestrand_app.h"
#include "market/live_data.h"
#include "market/quote_client.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QWidget>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrand"));
    QApplication::setApplicationVersion(QStringLiteral(KESTRAND_VERSION));
    QApplication::setOrganizationName(QStringLiteral(KESTRAND_ORGANIZATION));
    QApplication::setOrganizationDomain(QStringLiteral(KESTRAND_ORGANIZATION_DOMAIN));
    // Ties the window to its menu entry and icon on Wayland desktops.
    QApplication::setDesktopFileName(QStringLiteral(KESTRAND_APP_ID));
    QIcon icon;
    for (const QFileInfo &file : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files))
        icon.addFile(file.filePath());
    QApplication::setWindowIcon(icon);

    // Settled once, before the window exists: without a TLS backend no price
    // can be fetched, and the trader is told so on an explicit refresh.
    const kestrand::LiveDataStatus live = kestrand::check_live_data();
    const bool HAS_LIVE_DATA = live.available;
    if (!HAS_LIVE_DATA) {
        std::fputs(qUtf8Printable(QStringLiteral("Live data unavailable: ") + live.reason + u'\n'),
                   stdout);
        std::fflush(stdout);
    }

    // Traders behind a firm's proxy get their prices through it.
    kestrand::QuoteClient::use_system_proxy();
    kestrand::QuoteClient quotes;

    QWidget root;
    new kestrand::KestrandApp(&root, HAS_LIVE_DATA ? &quotes : nullptr, HAS_LIVE_DATA);
    root.show();
    return app.exec();
}
