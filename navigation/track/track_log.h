// The track log: a ring of the last 2000 track points with its head, count,
// length and checksum, saved as one MEMORY.DAT block. Points carry integer
// Mercator coordinates (318550000 units per radian, 1/50 m at the equator)
// so the map can draw the track without trigonometry. Logging is in
// track_logging.h, saving the track as a route in track_saved_route.h.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

struct TrackPoint {
  double secondsOfWeek;
  float latitude;   // radians
  float longitude;  // radians
  float height;     // ellipsoidal, metres
  int32_t mercatorX;
  int32_t mercatorY;
  int16_t week;
  uint8_t unused[2];
};
static_assert(sizeof(TrackPoint) == 32);

constexpr int kTrackPoints = 2000;

struct TrackLog {
  TrackPoint points[kTrackPoints];
  int16_t head;  // slot of the newest point, 1999 when empty
  uint8_t unused64002[2];
  uint32_t reserved;
  int16_t count;
  uint8_t unused64010[2];
  float length;      // metres
  int16_t checksum;  // WordXorChecksum over offsets 0..64015
  uint8_t unused64018[6];
};
static_assert(sizeof(TrackLog) == 64024);
static_assert(offsetof(TrackLog, head) == 64000);
static_assert(offsetof(TrackLog, count) == 64008);
static_assert(offsetof(TrackLog, length) == 64012);
static_assert(offsetof(TrackLog, checksum) == 64016);

constexpr int16_t kEmptyTrackHead = kTrackPoints - 1;
constexpr double kMercatorUnitsPerRadian = 318550000.0;
constexpr uint16_t kTrackLogCheckedHalfwords = offsetof(TrackLog, checksum) / 2;

// The global track log; points are appended inside the atomic section.
TrackLog& GetTrackLog();

// Copies slot 0..1999 (physical; walk back from the head) under
// GlobalDataLock: 1, or 0 for another slot.
int GetTrackPoint(TrackPoint& point, int slot);
// Head and count as they stand, checked: a head outside 0..1999 or a count
// outside 0..2000 reads as an empty log.
void GetTrackHeadAndCount(int16_t& head, int16_t& count);
// The slot `back` places before `slot` in the ring (wrapping).
int TrackSlotBefore(int slot, int back);

// Latitude clamped to +-89 degrees; values truncated.
void LatLonToMercatorInt(float latitude, float longitude, int32_t& x, int32_t& y);
void MercatorIntToLatLon(int32_t x, int32_t y, double (&result)[2]);  // latitude, longitude

// Sets the word to 0 and returns 0 (the map's track drawing).
int ClearCounter(int16_t& word);

}  // namespace ostrel
