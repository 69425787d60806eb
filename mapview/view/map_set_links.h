// What the open map set tells other parts of the program: the map groups'
// names and versions for the PC link's MPH reply (read on the PC-link
// thread) and the notice lines for the start-up screens. The map set
// publishes both once it is open and withdraws both before it closes or
// reloads. The PC link gets a copy of its own, shared with it: a reply
// being built while the set closes keeps reading that copy, never the set.
#pragma once

namespace ostrel {

class MapSet;

void PublishMapSetLinks(const MapSet& set);
void WithdrawMapSetLinks();

}  // namespace ostrel
