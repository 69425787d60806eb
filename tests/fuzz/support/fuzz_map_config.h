// Runs every reader of a map configuration over the files mounted in
// container 0, as the map-set loader does: the main file "lay_info.ini"
// (read in its binary form "lay_info.dat" when the container holds that), the
// POI file it names, and the layer, search, label, colour, bounds and
// transform sections.
#pragma once

namespace ostrel::fuzz {

void ReadWholeMapConfig();

}  // namespace ostrel::fuzz
