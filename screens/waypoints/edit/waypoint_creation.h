// Making, naming and storing new waypoints: the working record of a waypoint
// being marked or created, filled from the current fix, a map point or the
// grid's default position; the next free "WPT001" style name; the lookup by
// name; and the store step with its replace and route questions. Plain
// functions over the waypoint stores, for every screen, the GIS engine and
// the navigation engine. GUI thread.
//
// Positions: the record holds its position in its own display datum
// (`datum`, the primary datum when it was filled) with the height above the
// geoid; the stores hold WGS 84 and heights above the ellipsoid.
#pragma once
#include <cstdint>
#include <string_view>

#include "navigation/fix/position_fix.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace gui {
class GuiWidget;
}

constexpr int kNewWaypointNameBytes = 12;
constexpr int kNewWaypointMessageBytes = 32;
// A prepared name has at most this many characters (prefix and number).
constexpr int kPreparedNameLength = 10;

// What InitNewWaypointRecord found about the position.
constexpr int32_t kFixQualityGiven = 0;  // given by the caller: no fix question
constexpr int32_t kFixQualityNone = 1;
constexpr int32_t kFixQuality2d = 2;
constexpr int32_t kFixQuality3d = 3;

struct NewWaypointRecord {
  int32_t fixQuality;
  PositionFix position;  // latitude, longitude in `datum`; height above the geoid
  int32_t gridType;      // PrimaryGridType when filled
  int16_t datum;         // PrimaryDatum when filled
  int16_t slot;          // the free slot MakeNextWaypointName found
  uint16_t icon;
  uint8_t hasMessage;
  char name[kNewWaypointNameBytes];  // only the first 8 characters are stored
  char message[kNewWaypointMessageBytes];  // at most 30 characters are stored
};

// A map position: longitude, then latitude, in degrees (WGS 84).
struct MapPointDegrees {
  double longitude;
  double latitude;
};

// Fills the record from the current fix, or with the map point's position
// (the fix's other values kept) when one is given; without a fix the height
// is 0 and, without a map point too, the position is the default of the
// primary grid. Sets the datum, grid type and fix quality; name, icon and
// message are left alone.
void InitNewWaypointRecord(NewWaypointRecord& record, const MapPointDegrees* mapPoint);
// Fills the record with the default position of the primary grid; fix
// quality 0.
void InitNewWaypointRecordDefault(NewWaypointRecord& record);

// Puts the first free user slot into the record and, as its name, the prefix
// (cut to leave room for the number) followed by the first three-digit number
// (001, 002, ...) whose name no stored waypoint has. 0 when a name was made;
// 1 when all 1000 user slots are in use (the error box has been shown over
// the owner, which stays).
int MakeNextWaypointName(NewWaypointRecord& record, gui::GuiWidget* owner, const char* prefix);

// The slot of the user waypoint whose name equals the first 8 characters of
// `name` (trailing blanks ignored), or -1.
int FindWaypointByName(const char* name);

// Stores the record as a waypoint (status 1) under its name: a new slot, or
// the slot of the waypoint that has the name already. With `ask` non-zero a
// replace is confirmed first, and again when routes use that waypoint; a
// "No" returns -1 with nothing changed and the owner left open. Otherwise the
// owner is destroyed and MEMORY.DAT written; the result is the slot, or -1
// when the store is full (after its error box). A replaced waypoint's Goto
// and route legs follow its new position.
int StoreNewWaypoint(const NewWaypointRecord& record, gui::GuiWidget* owner, int ask);

// The waypoint the record stands for, as the store keeps it: the name (at
// most 8 characters, NUL-padded), the icon, the position in WGS 84 with the
// height above the ellipsoid, the time now and status 1.
WaypointRecord ToWaypointRecord(const NewWaypointRecord& record);
// The record's message as stored: at most 30 characters, cut on a character
// boundary, held in `text`; empty when the record has none.
std::string_view StoredWaypointMessage(const NewWaypointRecord& record, char (&text)[kNewWaypointMessageBytes + 1]);
// The questions before a waypoint replaces the one in `slot`: "<name>
// already exist. Replace it?" ("No" in front), then, when a route uses that
// waypoint, whether to go on. True to go on.
bool ConfirmWaypointReplace(const WaypointRecord& w, int slot, gui::GuiWidget* owner);

}  // namespace ostrel
