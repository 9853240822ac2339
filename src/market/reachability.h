#pragma once

namespace kestrand {

class PriceFeed;

// Tells feed whether the machine is online, now and whenever that changes,
// where Qt can tell (Network Manager on Linux, the network list manager on
// Windows). Where it cannot, the feed takes the machine to be online and
// only its pacing of failures applies.
void follow_reachability(PriceFeed &feed);

} // namespace kestrand
