#include "quote_answer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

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

} // namespace kestrand
