/*
 * Carries clicks and reports between a price feed and a price row. A click on the row goes
 * straight to the feed's refresh; what the feed reports comes back through lambdas that first turn
 * the feed's enums and detail into the row's own types. Nothing is stored here: after the
 * connections are made, signals do all the work.
 */
#include "price_link.h"

#include "price_feed.h"
#include "price_row.h"

namespace kestrand {

namespace {

PriceRow::State row_state(PriceFeed::State state)
{
    using From = PriceFeed::State;
    using To = PriceRow::State;
    switch (state) {
    case From::NothingChosen:
        return To::NothingChosen;
    case From::HeadingChosen:
        return To::HeadingChosen;
    case From::Price:
        return To::Price;
    case From::PriceError:
        return To::PriceError;
    case From::NoLiveData:
        return To::NoLiveData;
    }
    // Reached only by a value outside the listed enumerators; without it such a value would run
    // off the end of the function, which is undefined behaviour.
    return To::NothingChosen;
}

PriceRow::Failure row_failure(QuoteFailure::Kind kind)
{
    using From = QuoteFailure::Kind;
    using To = PriceRow::Failure;
    switch (kind) {
    case From::None:
        return To::None;
    case From::Timeout:
        return To::Timeout;
    case From::Network:
        return To::Network;
    case From::TooManyRequests:
        return To::TooManyRequests;
    case From::ServiceError:
        return To::ServiceError;
    case From::NoPrice:
        return To::NoPrice;
    }
    return To::None;
}

PriceRow::Detail::Said row_said(PriceFeed::Detail::Said said)
{
    using From = PriceFeed::Detail::Said;
    using To = PriceRow::Detail::Said;
    switch (said) {
    case From::Nothing:
        return To::Nothing;
    case From::Received:
        return To::Received;
    case From::Failed:
        return To::Failed;
    case From::Offline:
        return To::Offline;
    case From::NoAnswerYet:
        return To::NoAnswerYet;
    }
    return To::Nothing;
}

PriceRow::Detail row_detail(const PriceFeed::Detail &detail)
{
    // Values are matched by position, not by name, so their order must follow PriceRow::Detail.
    // The nested failure is flattened into its kind and its HTTP status.
    return {row_said(detail.said),      detail.at,       row_failure(detail.failure.kind),
            detail.failure.http_status, detail.next_try, detail.last_price,
            detail.last_received};
}

} // namespace

void connect_price_row(PriceFeed &feed, PriceRow &row)
{
    // Call once for a pair: Qt keeps duplicate connections, so after a second call one click would
    // ask for two refreshes.
    QObject::connect(&row, &PriceRow::refresh_clicked, &feed, &PriceFeed::refresh);
    // The row is also the context object, so Qt drops the connection when the row is destroyed and
    // the captured reference is not used after that.
    QObject::connect(
        &feed, &PriceFeed::state_changed, &row,
        [&row](PriceFeed::State state, double price) { row.show_state(row_state(state), price); });
    QObject::connect(
        &feed, &PriceFeed::detail_changed, &row,
        [&row](const PriceFeed::Detail &detail) { row.set_detail(row_detail(detail)); });
    QObject::connect(&feed, &PriceFeed::held_back, &row, [&row](const PriceFeed::Detail &detail) {
        row.show_held_back(row_detail(detail));
    });
}

} // namespace kestrand
