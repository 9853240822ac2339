/*
 * Asks Qt whether TLS works and, when it does not, builds the reason from the backends found and
 * the library version Qt reports.
 */
#include "live_data.h"

#include <QSslSocket>
#include <QStringList>

namespace kestrand {

LiveDataStatus check_live_data()
{
    if (QSslSocket::supportsSsl())
        return {true, {}};

    // A backend can be listed and still be unusable, so an empty list and a failing one get
    // different reasons.
    const QStringList backends = QSslSocket::availableBackends();
    if (backends.isEmpty()) {
        return {false, QStringLiteral("no TLS backend found (Qt's TLS plugins, such as "
                                      "qopensslbackend, are missing)")};
    }
    QString reason = QStringLiteral("no TLS backend can make TLS connections (found: %1)")
                         .arg(backends.join(QStringLiteral(", ")));
    // The OpenSSL backend loads the library at run time; name the one it wants.
    const QString built_with = QSslSocket::sslLibraryBuildVersionString();
    // Without a reported version the hint is left out.
    if (!built_with.isEmpty())
        reason += QStringLiteral("; Qt was built against %1, is it installed?").arg(built_with);
    return {false, reason};
}

} // namespace kestrand
