// What the open map set tells other parts of the program: the map groups'
// names and versions for the PC link's MPH reply (read on the PC-link
// thread) and the notice lines for the start-up screens. The map set
// publishes both once it is open (MapSet::FinishOpen,
// mapview/screen/map_set_open.cpp) and withdraws both before it closes or
// reloads (MapSet::Close, mapview/view/map_set.cpp). The PC link gets a
// copy of its own, shared with it: a reply being built while the set closes
// keeps reading that copy, never the set.
#pragma once
#include <string>
#include <vector>

namespace ostrel {

class MapSet;

// The notice lines of the loaded map set; start-up skips the notices screen
// when there are none. Without a source there are none. Publishing sets the
// map set's notices as the source and withdrawing clears it.
using MapNoticeSource = std::vector<std::string> (*)();
void SetMapNoticeSource(MapNoticeSource source);
std::vector<std::string> MapNoticeLines();

void PublishMapSetLinks(const MapSet& set);
void WithdrawMapSetLinks();

}  // namespace ostrel
