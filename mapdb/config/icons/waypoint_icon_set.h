// The waypoint icons' pictures as the map set's waypoint icon set (icon set
// 3, "waypoint.ics" by default) gives them: a replacement picture for any
// icon of the waypoint icon table (navigation/stores/waypoint_icon_table.h).
// GUI thread.
#pragma once

#include "platform/gui/core/display.h"

namespace ostrel {

// The picture of the icon: the waypoint icon set's image when the set holds
// one, else the built-in picture. An index outside the table is icon 0. The
// picture stays valid for the whole run (a set image is read again into the
// same bitmap on each call).
const gui::GuiBitmap* GetWaypointIconBitmap(int icon);

// The waypoint icon set's image of icon 0..41, read into the icon's own
// bitmap, or null when the set holds none for it (or the index is outside
// the table).
const gui::GuiBitmap* GetWaypointIconSetImage(int icon);

}  // namespace ostrel
