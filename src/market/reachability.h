#pragma once

namespace kestrand {

class PriceFeed;

// Tells feed whether the machine is online, now and whenever that changes,
// where the system can tell: NetworkManager over the system D-Bus on Linux,
// the network list manager on Windows. Where it cannot (no NetworkManager,
// no bus, no answer yet), the feed takes the machine to be online and only
// its pacing of failures applies. Returns at once: the answer comes later.
void follow_reachability(PriceFeed &feed);

} // namespace kestrand
