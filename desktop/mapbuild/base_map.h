// The base map: the whole extract at the base map's layers of the plan
// (map_set_plan.h), with its configuration lay_info.ini, its database
// osmbase, its icons and its note.
#pragma once
#include "desktop/mapbuild/build_state.h"
#include "desktop/mapbuild/map_composer.h"

namespace ostrel::desktop::mapbuild {

// The box of everything the model holds, its own box too.
LonLatBox DataBox(const OsmModel& model);

// The base map's files; its counts go to the state's summary.
NamedFiles BuildBaseMap(BuildState& state);

}  // namespace ostrel::desktop::mapbuild
