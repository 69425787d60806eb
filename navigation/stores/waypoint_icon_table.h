// The waypoint icon table: the 42 waypoint icons by index (0 "Default" ..
// 41 "Zoo"), each with its built-in picture, the UI message of its name and
// the short code ("a".."z", then "aa".."ap") by which it travels in PC
// sentences. The built-in pictures are the program's waypoint symbols: the
// forms, the map's waypoint overlay and the symbol font draw them.
//
// An icon index comes from stored and received waypoints (any value below
// 128, and 105 for the PC's "zz"): every lookup checks it against the 42 rows
// and takes icon 0 ("Default", "a") for any other value.
//
// The waypoint icon set of the map set (icon set 3, "waypoint.ics" by
// default) may hold a replacement picture for any icon
// (mapdb/config/icons/waypoint_icon_set.h). GUI thread.
#pragma once
#include <cstdint>

#include "platform/gui/core/display.h"

namespace ostrel {

constexpr int kWaypointIconRows = 42;
// The icon index that the PC's code "zz" stands for.
constexpr int kWaypointIconIndexZz = 105;

// The name of the icon in the current language; "Default" for an index
// outside the table.
const char* GetWaypointIconName(int icon);

// The built-in picture of the icon; icon 0's for an index outside the table.
const gui::GuiBitmap* GetWaypointIconBuiltIn(int icon);

// The code text of the icon; "a" for an index outside the table.
const char* GetWaypointIconByIndex(int icon);

// The icon index of a code: "a".."ap" give 0..41, "zz" gives 105, anything
// else (null included) 0. Codes compare whole and case-sensitively.
int GetWaypointIconIndexByCode(const char* code);

// The index of the row whose built-in picture is the bitmap; 0 when none.
int GetWaypointIconIndexByBitmap(const gui::GuiBitmap* bitmap);

// The waypoint icon of a map's point-of-interest icon number (0..203, as
// its category-to-icon tables give them): the point-of-interest icons 0..41
// (DEFAULT, BOX, HOUSE ... FUEL 14 ... MARINA 22 ... ZOOS 41) are the
// symbols of the waypoint icons of the same index; every other number (the
// symbols without a waypoint icon, and none) gives 0.
int GetWaypointIconOfPoiIcon(int poiIcon);

}  // namespace ostrel
