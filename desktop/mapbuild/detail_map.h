// A detail map: one part of the detail content (detail_split.h) at the
// detail map's layers of the plan (map_set_plan.h), with its database of
// street, place, water, park and POI tables, its postcodes and house-number
// ranges, its word lists and its two configurations.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "desktop/mapbuild/build_state.h"
#include "desktop/mapbuild/detail_split.h"
#include "desktop/mapbuild/map_composer.h"

namespace ostrel::desktop::mapbuild {

// Detail map m of mapCount: its files added to the detail container's and
// its configuration to add_maps.cfg's list (addMaps); its counts go to the
// state's summary (of its own objects: a nearby one is counted by its own
// map). The map draws its own and its nearby objects, in the box of its
// cell. With `piecesItsOwn` (the pieces read back for this map alone) the
// pieces are let go once its streets and their runs are drawn, before its
// layers and tables are placed and written.
void BuildDetailMap(BuildState& state, StreetPieces& pieces, const DetailContent& content, size_t m,
                    size_t mapCount, NamedFiles& files, std::string& addMaps, bool piecesItsOwn = false);

}  // namespace ostrel::desktop::mapbuild
