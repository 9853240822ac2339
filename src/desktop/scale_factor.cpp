/*
 * Vets QT_SCALE_FACTOR by parsing it, and removes it from the environment if the check fails.
 */
#include "scale_factor.h"

#include <QtGlobal>

namespace kestrand {

bool is_usable_scale_factor(const QByteArray &factor)
{
    bool number = false;
    const double value = factor.trimmed().toDouble(&number);
    // "8" and "abc" pass; "0", "-1" and "inf" fail.
    return !number || (value > 0 && value <= 8); // NaN fails both
}

QByteArray drop_unusable_scale_factor()
{
    const char *name = "QT_SCALE_FACTOR";
    QByteArray factor = qgetenv(name);
    if (!qEnvironmentVariableIsSet(name) || is_usable_scale_factor(factor))
        return {};
    // The copy in factor outlives this.
    qunsetenv(name);
    return factor;
}

} // namespace kestrand
