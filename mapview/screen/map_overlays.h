// The map overlays: what the map image shows on top of the map content, the
// user's waypoints (symbol and name), the legs of the active route, the goto
// lines (from the departure point and, in exclusive-or, from the position to
// the destination) and the point list of the path-drawing screens; and the
// map selection that the hit test and the identification under the cursor
// fill for the object screens.
//
// Every waypoint slot has an entry in WaypointOverlayCache: its position, its
// last map image point and whether that lies on the image. The waypoint
// store tells every write and delete (UpdateWaypointOverlay), so the cache is
// rebuilt from the store only when the view is rebuilt.
//
// Threads: everything here runs on the GUI thread, except
// UpdateWaypointOverlay and ResetGotoLine, which any thread may call (the
// PC-link worker writes waypoints, the receiver thread backtrack points).
// The cache is guarded by a lock of its own that is never held while another
// lock is taken. Off the GUI thread nothing is drawn and nothing is located
// on the map: the change is stored and the map refresh bits 0x2000 and 0x800
// are posted, so the next map update draws it.
#pragma once
#include <cstdint>

#include "mapview/canvas/canvas_types.h"
#include "mapview/view/map_types.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {

inline constexpr int kOverlayEntryCount = kWaypointSlots;  // 1008
inline constexpr uint16_t kNoWaypointHit = 0xFFFF;
inline constexpr int kHitTolerance = 4;          // pixels either way, both bounds included
inline constexpr int kOverlayMargin = 8;         // pixels of the image a waypoint must keep from its edge
inline constexpr int kWaypointLabelRise = 17;    // label baseline above the symbol's centre
inline constexpr int kGotoRouteNumber = 20;      // DrawNavigationLines' answer for a goto
inline constexpr uint16_t kPlainLegSymbol = 34;  // line symbols of the symbology
inline constexpr uint16_t kActiveLegSymbol = 35;

// Entry states.
inline constexpr int8_t kOverlayNoWaypoint = -1;
inline constexpr int8_t kOverlayOffImage = 0;    // outside the image less the margin
inline constexpr int8_t kOverlayOnImage = 1;
inline constexpr int8_t kOverlayInWindow = 2;    // inside the visible window too

struct WaypointOverlayEntry {
  float longitude = 0, latitude = 0;  // degrees
  int32_t x = -1, y = -1;             // map image point
  uint8_t icon = 0;
  int8_t state = kOverlayNoWaypoint;
  bool Visible() const { return state > 0; }
};

// A copy of entry id (an empty entry outside 0..1007).
WaypointOverlayEntry GetWaypointOverlayEntry(int id);
// 1 after a whole DrawWaypointOverlay pass, 0 after an invalidation, a reset
// or an interrupted pass; hit tests find nothing while it is 0.
uint8_t IsWaypointOverlayComplete();

// Rebuilds the cache from the store (the view was rebuilt): every slot with
// a waypoint gets its position and icon and waits to be located.
void ResetWaypointOverlay();
// The map image is about to be redrawn.
void InvalidateWaypointOverlay();
// The store's notice of a write (present 1) or delete (present 0) of slot
// id with its record. Temporary point 1004 never changes the cache, and the
// backtrack point 1005 only when the backtrack asked for it.
void UpdateWaypointOverlay(int id, WaypointRecord record, uint8_t present);
// Locates every waypoint of the name index (and the backtrack point while
// backtrack runs), drawing the visible ones when draw is set. The abort flag.
uint8_t DrawWaypointOverlay(int draw);
// Before the map image is drawn anew (after the label frame is opened):
// locates the waypoints the overlay pass will draw and keeps room on the
// image for their symbols and their names above them, which the map's
// labels, street names, contour values and icons leave free
// (mapview/render/label_room.h). GUI thread.
void KeepWaypointRoom();
// One waypoint at its cached point: symbol and name. With honourSetting, the
// "Waypoints" option of the map layers (ShowMapInfo) must be on.
void DrawWaypoint(int id, int honourSetting);
void DrawWaypointSymbol(int32_t x, int32_t y, uint8_t icon);
void DrawWaypointLabel(int32_t x, int32_t y, const char* text);
// The length of text up to its last character that is neither blank nor NUL
// among the first limit characters; at least 1.
int TrimmedTextLength(const char* text, int limit);

// The waypoints within 4 pixels of (x, y) in name order: the last one found
// of at most three into idOut (0xFFFF when none) and its name (at most 8
// characters, NUL-terminated) into nameOut; each goes into the selection's
// waypoint hits. The abort flag.
uint8_t HitTestWaypoints(int32_t x, int32_t y, uint16_t& idOut, char (&nameOut)[kWaypointNameLength + 1]);
void SetHitWaypoint(uint8_t found, uint16_t id);
uint8_t GetHitWaypoint(uint16_t& idOut);

// The goto or the active route's legs: 20 for a goto, the route number when
// its legs were drawn, else -1 (for DrawRouteWaypoints).
int DrawNavigationLines();
// Mode 1 the position-to-destination line ("Pos-Dest Line", the setting
// ShowWaypointIcons), mode 0 the departure-to-destination line ("Depart-Dest
// Line", the setting ShowWaypointNames); with both options on, mode 1 draws
// the departure line again after the position line.
void DrawGotoLines(int mode);
// One goto line; 0 when nothing could be drawn, else 1.
int DrawGotoLine(int mode);
// Removes the exclusive-or position line; 1 when there was one.
int EraseGotoLine();
// Erases and forgets the position line; -1. Off the GUI thread the erase is
// left to the GUI thread (done before its next goto line) and a redraw is
// posted.
int ResetGotoLine();
// The legs of route 0..19 in use, the active leg in its own symbol; 0 for
// any other route.
int DrawRouteLegs(int route);
// The waypoints of the route, when the "Waypoints" option is off.
void DrawRouteWaypoints(int route);
// The path-drawing screens' point list: its legs and a symbol at each point.
void DrawPointListOverlay();
// Symbol 0: the waypoint icon set's icon 0, else the built-in one.
void DrawOverlaySymbolZero(int32_t x, int32_t y);

// The goto line drawn last in exclusive-or (all -1 when none).
struct GotoLineCache {
  int32_t x0 = -1, y0 = -1, x1 = -1, y1 = -1;
};
GotoLineCache GetGotoLineCache();

// The map selection.
inline constexpr int kSelectionWaypointHits = 3;
inline constexpr int kSelectionObjectSlots = 5;
inline constexpr size_t kSelectionNameBytes = 42;

struct MapObjectSlot {
  char name[kSelectionNameBytes] = {};  // empty: a free slot
  uint32_t recordId = 0;
  uint32_t ids[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};  // layer id, node, slot of the layer query
  uint16_t nameTable = 0;
  uint8_t type = 0;
  int16_t layer = -1;
};

struct MapSelection {
  uint16_t waypointHits[kSelectionWaypointHits] = {kNoWaypointHit, kNoWaypointHit, kNoWaypointHit};
  MapObjectSlot objects[kSelectionObjectSlots];
  uint8_t selected = 0;
  GeoPoint selectedPosition;  // degrees
  int32_t highlight[2][2] = {};
};
MapSelection& GetMapSelection();

void ResetMapSelections();
// Waypoint hits and object slots in use (0..8).
int CountMapSelections();
void SetSelectedObject(uint8_t flag, const GeoPoint& position);
uint8_t GetSelectedObjectPosition(GeoPoint& position);
// Zeroes the selection's highlight words.
void ClearMapSelection();

}  // namespace ostrel
