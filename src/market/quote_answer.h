#pragma once

#include <QByteArrayView>

#include <chrono>
#include <optional>

class QDateTime;

namespace kestrand {

// Reads the last traded price, chart.result[0].meta.regularMarketPrice, from
// the body of a chart answer. Anything else (not JSON, chart.error set, the
// price missing, null or not a number) gives no value. The HTTP status is the
// caller's business.
std::optional<double> parse_quote_answer(QByteArrayView body);

// The wait a Retry-After field asks for: a whole number of seconds, or an
// HTTP date (IMF-fixdate, or the obsolete RFC 850 and asctime forms) less
// now, at most a year. A date already past asks for no wait; anything else
// (a negative or fractional number, a malformed date) asks for nothing known.
std::optional<std::chrono::seconds> parse_retry_after(QByteArrayView value, const QDateTime &now);

} // namespace kestrand
