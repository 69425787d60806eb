// What the receiver link hands to the data collection above it: a fix that
// has been taken in (logged into the open job), the completed epoch, the SBAS
// data and the receiver's data blocks (recorded into the raw-data file), and
// the NMEA output's tick (the raw recorder's observations and ephemerides
// between epochs). Data collection sets the recorders at start
// (InstallGisHooks, gis/gis_hooks.cpp); a recorder not set is not called, so
// until then, and in the links' own tests, nothing is logged or recorded.
//
// Each is called on the thread that decodes or ticks, in the order the link
// has always called them: the fix is logged before the receiver's fix hook
// and the epoch is recorded after it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

struct ReceiverDecodeState;

struct ReceiverRecorders {
  // A fix has been taken in (the job's per-fix logging).
  void (*logFix)() = nullptr;
  // The position epoch is complete (the raw-data recorder's epoch; it counts
  // the epochs it recorded in the decode state).
  void (*recordEpoch)(ReceiverDecodeState& state) = nullptr;
  // An SBAS record of the given identifier, with the week it is of.
  void (*recordSbas)(int identifier, const uint8_t* record, int length, uint16_t week) = nullptr;
  // A receiver data block ("SBAS", "IREC") of the epoch's week.
  void (*recordBlock)(const char* tag, const uint8_t* data, int length, int16_t week) = nullptr;
  // The NMEA output's tick: before the sentences and after them.
  void (*beforeOutputTick)() = nullptr;
  void (*afterOutputTick)() = nullptr;
  // Whether the tick recorders have work (a raw recording runs); not set:
  // they always have. The recorder wakes the output (WakeNmeaOutput) when
  // it comes to have work.
  bool (*wantsOutputTick)() = nullptr;
};

void SetReceiverRecorders(const ReceiverRecorders& recorders);
const ReceiverRecorders& GetReceiverRecorders();

}  // namespace ostrel
