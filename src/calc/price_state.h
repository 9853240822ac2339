#pragma once

// What the price row has to say, as the price feed reports it and the row
// shows it. Plain C++, so the feed and the row share it without either
// depending on the other.

namespace kestrand {

enum class PriceState {
    NothingChosen, // no asset picked yet
    HeadingChosen, // a group heading picked: the trader is asked for an asset
    Price,         // a price came for the asset chosen
    PriceError,    // the asset chosen has no price this time
    NoLiveData,    // no price can be fetched in this run
};

} // namespace kestrand
