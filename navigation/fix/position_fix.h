// The position records of the fix pipeline: the 80-byte position fix, the
// velocity record, the ECEF header, the 128-byte current-fix block
// (MEMORY.DAT block 6) and the fix history of the last fixes. Fixed layouts;
// little-endian on the device. The pipeline that fills them is in
// fix_pipeline.h.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

struct PositionFix {
  double latitude;       // radians, WGS 84
  double longitude;      // radians, WGS 84
  double secondsOfWeek;  // GPS
  float height;          // ellipsoidal, metres
  float pdop;
  float hdop;
  float vdop;
  int16_t week;
  uint16_t satellitesUsed;
  int16_t positionError;  // metres, 0 when not given
  uint8_t satellites[14];
  uint8_t simulated;  // 0 receiver, 255 simulator
  uint8_t reserved61[3];
  uint32_t fixMode;  // 0 none (entered), 2 2D, 3 3D
  uint8_t reserved68;
  uint8_t differential;
  uint8_t sbas;
  uint8_t reserved71[2];
  uint8_t valid;
  // 1 when the receiver gave no height (its position sentence's height
  // field was empty): the fix is two-dimensional and `height` holds 0,
  // which nothing shows as a height. 0 in every other fix, and in the
  // fixes older files hold (the byte was reserved there).
  uint8_t noHeight;
  uint8_t reserved75[5];
};
static_assert(sizeof(PositionFix) == 80);
static_assert(offsetof(PositionFix, pdop) == 28);
static_assert(offsetof(PositionFix, week) == 40);
static_assert(offsetof(PositionFix, satellites) == 46);
static_assert(offsetof(PositionFix, fixMode) == 64);
static_assert(offsetof(PositionFix, valid) == 73);
static_assert(offsetof(PositionFix, noHeight) == 74);

struct VelocityRecord {
  double north;     // m/s
  double east;      // m/s
  double vertical;  // m/s
  float speed;      // m/s
  float speedCopy;
  float course;  // radians from true north, 0..2 pi
  float courseCopy;
  uint8_t valid;
  uint8_t unused41[7];
};
static_assert(sizeof(VelocityRecord) == 48);
static_assert(offsetof(VelocityRecord, speed) == 24);
static_assert(offsetof(VelocityRecord, valid) == 40);

// ECEF position of the fix, metres (WGS 84).
struct FixHeader {
  double x;
  double y;
  double z;
};
static_assert(sizeof(FixHeader) == 24);

struct CurrentFixBlock {
  FixHeader header;
  PositionFix fix;
  double totalOdometer;  // metres
  double tripOdometer;   // metres
  uint16_t checksum;     // WordXorChecksum over the first 60 halfwords
  uint8_t unused[6];
};
static_assert(sizeof(CurrentFixBlock) == 128);
static_assert(offsetof(CurrentFixBlock, fix) == 24);
static_assert(offsetof(CurrentFixBlock, totalOdometer) == 104);
static_assert(offsetof(CurrentFixBlock, tripOdometer) == 112);
static_assert(offsetof(CurrentFixBlock, checksum) == 120);
constexpr uint16_t kCurrentFixCheckedHalfwords = offsetof(CurrentFixBlock, checksum) / 2;

constexpr int kFixHistorySlots = 21;

struct FixHistory {
  PositionFix slots[kFixHistorySlots];
  int16_t head;      // slot of the newest fix
  int16_t checksum;  // WordXorChecksum over the slots and the head
};
static_assert(offsetof(FixHistory, head) == 21 * 80);
static_assert(offsetof(FixHistory, checksum) == 21 * 80 + 2);
constexpr uint16_t kFixHistoryCheckedHalfwords = offsetof(FixHistory, checksum) / 2;

// The global records. Copy the current-fix block inside the atomic section;
// the history belongs to the global data lock.
CurrentFixBlock& GetCurrentFixBlock();
FixHistory& GetFixHistory();

// A position that can be used: latitude within +-pi/2 and longitude within
// +-pi radians (not-a-number and infinities fail both).
bool IsPositionInRange(double latitude, double longitude);

// Copies the fix and header of the current-fix block; result the fix's
// valid byte. A stored fix whose position is out of range (MEMORY.DAT holds
// what it holds under a sound check word) is copied with its valid byte 0.
// The second form is the one the waypoint edit screen calls.
uint8_t GetCurrentFix(PositionFix& fix, FixHeader& header);
uint8_t GetCurrentFixForEdit(PositionFix& fix, FixHeader& header);
// Entry i counted back from the newest fix (0 newest .. 20 oldest), copied
// under the global data lock; result its valid byte (0, as in the copy, for
// a position out of range), 0 (nothing copied) for i outside 0..20.
uint8_t GetFixHistoryEntry(PositionFix& record, int i);

// Gives StatusFlags its start value from the stored current fix and the GPS
// clock's set flag (start-up).
void InitStatusFlags();

}  // namespace ostrel
