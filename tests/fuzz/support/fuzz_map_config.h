// Runs every reader of a map configuration over the files mounted in
// container 0, as the map-set loader does: the main file "lay_info.ini"
// (read in its binary form "lay_info.dat" when the container holds that), the
// POI file it names, and the layer, search, label, colour, bounds and
// transform sections; then the whole map set's loader over the same
// container (the maps of "add_maps.cfg", word-list subfiles and all).
#pragma once

namespace ostrel::fuzz {

void ReadWholeMapConfig();
// Every step of the map-set loader from "lay_info.ini", its results checked.
void ReadWholeMapSet();

}  // namespace ostrel::fuzz
