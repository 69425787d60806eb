// The ephemerides of up to 28 satellites, in memory only, guarded by the
// global data lock. A slot is empty when its issue of data is -1. An
// ephemeris older than two hours is dropped when its age is asked for.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrel {

struct EphemerisRecord {
  uint8_t data[172];    // as the receiver's ephemeris decoder stores it
  float referenceTime;  // seconds of week
  uint8_t unused176[4];
  int16_t week;         // GPS week of the reference time
  int16_t issue;        // issue of data; -1 an empty slot
  uint16_t storeTime;   // tick word (ReadTickCounter >> 8) when stored, low 16 bits
  uint16_t health;      // health in the low byte
  uint8_t prn;
  uint8_t unused189[3];
  uint8_t decoderData[4];
  int16_t checksum;  // WordXorChecksum over the first 98 halfwords
  uint8_t unused198[2];
};
static_assert(sizeof(EphemerisRecord) == 200);
static_assert(offsetof(EphemerisRecord, referenceTime) == 172);
static_assert(offsetof(EphemerisRecord, week) == 180);
static_assert(offsetof(EphemerisRecord, issue) == 182);
static_assert(offsetof(EphemerisRecord, storeTime) == 184);
static_assert(offsetof(EphemerisRecord, health) == 186);
static_assert(offsetof(EphemerisRecord, prn) == 188);
static_assert(offsetof(EphemerisRecord, checksum) == 196);

constexpr int kEphemerisSlots = 28;
constexpr int32_t kEphemerisLifetime = 7200;  // seconds

class EphemerisStore {
 public:
  // Stores the ephemeris of PRN 1..32: into the PRN's slot, else an empty
  // slot, else the first slot of a satellite not tracked, else the oldest.
  static void Put(const EphemerisRecord& record, int prn);
  // Copies the PRN's record, or the built-in default when none is held.
  static void Get(EphemerisRecord& record, int prn);
  // The issue of data of the PRN's slot; -1 when none.
  static int GetIssue(int prn);
  // 0 none (an ephemeris older than 7200 s is dropped), 2 reference time 1..7200 s
  // in the past, 1 in the future or now.
  static int CheckAge(int prn);
  // The first occupied slot holding the PRN; -1 when none.
  static int FindSlot(int prn);
  // Empties every slot whose checksum fails (every slot when force is
  // non-zero); changed := 1 when a slot was emptied.
  static void Validate(int force, int& changed);
  // The built-in default record: zero but for -1.0 at offsets 160 and 168.
  static EphemerisRecord DefaultRecord();
};

}  // namespace ostrel
