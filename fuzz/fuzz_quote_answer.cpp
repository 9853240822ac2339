// Feeds the input as the body of a chart answer to the price reader. It must
// never crash, a price it finds must be finite, and it must agree with a
// reference that walks the same document another way: through QVariant maps
// and lists instead of JSON values. A price found must also survive writing
// the document out and reading it again.

#include "fuzz_check.h"
#include "quote_answer.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTimeZone>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

using kestrand::parse_quote_answer;

namespace {

bool is_map(const QVariant &v)
{
    return v.typeId() == QMetaType::QVariantMap;
}

// chart.result[0].meta.regularMarketPrice, when chart.error is missing or
// null and the price is a finite number.
std::optional<double> reference_price(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    const QVariant top = doc.toVariant();
    if (!is_map(top))
        return std::nullopt;
    const QVariantMap root = top.toMap();
    const auto chart = root.constFind(QStringLiteral("chart"));
    if (chart == root.cend() || !is_map(*chart))
        return std::nullopt;
    const QVariantMap chart_map = chart->toMap();
    const auto chart_error = chart_map.constFind(QStringLiteral("error"));
    // A JSON null becomes a QVariant holding nullptr, which is null.
    if (chart_error != chart_map.cend() && !chart_error->isNull())
        return std::nullopt;
    const QVariant result = chart_map.value(QStringLiteral("result"));
    if (result.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList results = result.toList();
    if (results.isEmpty() || !is_map(results.first()))
        return std::nullopt;
    const QVariant meta = results.first().toMap().value(QStringLiteral("meta"));
    if (!is_map(meta))
        return std::nullopt;
    const QVariant price = meta.toMap().value(QStringLiteral("regularMarketPrice"));
    // Whole numbers come out as 64-bit integers, the rest as doubles.
    const int type = price.typeId();
    if (type != QMetaType::Double && type != QMetaType::LongLong)
        return std::nullopt;
    const double value = price.toDouble();
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

bool identical(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));

    static const QDateTime now(QDate(2026, 12, 15), QTime(12, 0), QTimeZone::utc());
    if (const auto wait = kestrand::parse_retry_after(body, now))
        CHECK(wait->count() >= 0 && wait->count() <= 365LL * 24 * 3600);

    const std::optional<double> price = parse_quote_answer(body);
    if (price)
        CHECK(std::isfinite(*price));

    const std::optional<double> reference = reference_price(body);
    CHECK(price.has_value() == reference.has_value());
    if (!price)
        return 0;
    CHECK(identical(*price, *reference));

    const QByteArray written = QJsonDocument::fromJson(body).toJson(QJsonDocument::Compact);
    const std::optional<double> again = parse_quote_answer(written);
    CHECK(again && identical(*again, *price));
    return 0;
}
