#pragma once

#include <QByteArrayView>

#include <optional>

namespace kestrand {

// Reads the last traded price, chart.result[0].meta.regularMarketPrice, from
// the body of a chart answer. Anything else (not JSON, chart.error set, the
// price missing, null or not a number) gives no value. The HTTP status is the
// caller's business.
std::optional<double> parse_quote_answer(QByteArrayView body);

} // namespace kestrand
