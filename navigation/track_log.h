// The track log: a ring of the last 2000 track points with its head, count,
// length and checksum, saved as one MEMORY.DAT block. Only the record and
// its accessor exist so far; logging and the track operations come with the
// navigation engine.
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

// The global track log; points are appended inside the atomic section.
TrackLog& GetTrackLog();

}  // namespace ostrel
