#pragma once

namespace kestrand {

class PriceFeed;
class PriceRow;

// Shows what feed reports in row, and asks feed for a price when the row's
// refresh button is clicked. The feed tells facts; the row has the words.
void connect_price_row(PriceFeed &feed, PriceRow &row);

} // namespace kestrand
