#include "quote_answer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace kestrand {

std::optional<double> parse_quote_answer(QByteArrayView body)
{
    // fromRawData avoids a copy; the parser honours the size and needs no
    // terminating null.
    const QByteArray json = QByteArray::fromRawData(body.data(), body.size());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;

    const QJsonValue chart = doc.object().value(QLatin1StringView("chart"));
    if (!chart.isObject())
        return std::nullopt;
    const QJsonValue chart_error = chart[QLatin1StringView("error")];
    if (!chart_error.isNull() && !chart_error.isUndefined())
        return std::nullopt;

    const QJsonValue result = chart[QLatin1StringView("result")];
    if (!result.isArray() || result.toArray().isEmpty())
        return std::nullopt;
    const QJsonValue price =
        result[0][QLatin1StringView("meta")][QLatin1StringView("regularMarketPrice")];
    if (!price.isDouble())
        return std::nullopt;
    // Negative prices are real (crude oil futures in April 2020); infinities are not.
    const double value = price.toDouble();
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::chrono::seconds> parse_retry_after(QByteArrayView value, const QDateTime &now)
{
    const QByteArray text = QByteArray(value.data(), value.size()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Any wait beyond a year means the same to a caller that caps its waits,
    // and cannot overflow.
    constexpr qint64 YEAR_SECONDS = 365LL * 24 * 3600;
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        if (text.size() > 9)
            return std::chrono::seconds(YEAR_SECONDS);
        return std::chrono::seconds(std::min(text.toLongLong(), YEAR_SECONDS));
    }
    // HTTP dates are in GMT, in English. The day's name says nothing the
    // date does not (and Qt would check it against a two-digit year's
    // century), so it goes first.
    QString date = QString::fromLatin1(text).simplified();
    date = date.mid(date.indexOf(u' ') + 1);
    const QLocale c = QLocale::c();
    QDateTime when = c.toDateTime(date, QStringLiteral("d MMM yyyy HH:mm:ss 'GMT'")); // IMF-fixdate
    if (!when.isValid()) {
        // RFC 850, with a two-digit year: the century that puts it nearest.
        when = c.toDateTime(date, QStringLiteral("d-MMM-yy HH:mm:ss 'GMT'"));
        if (when.isValid())
            when = when.addYears(100 * ((now.date().year() - when.date().year() + 50) / 100));
    }
    if (!when.isValid())
        when = c.toDateTime(date, QStringLiteral("MMM d HH:mm:ss yyyy")); // asctime
    if (when.isValid())
        when = QDateTime(when.date(), when.time(), QTimeZone::utc());
    if (!when.isValid())
        return std::nullopt;
    return std::chrono::seconds(std::clamp<qint64>(now.secsTo(when), 0, YEAR_SECONDS));
}

} // namespace kestrand
