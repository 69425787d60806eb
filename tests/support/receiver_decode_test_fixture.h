// Shared set-up of the receiver decoder tests: a known world (factory
// settings, GPS clock reset, empty stores and decoder state) and a way to
// feed byte streams through the real router to a ReceiverMessageHandler.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "comm/receiver/decode/receiver_message_handler.h"
#include "comm/receiver/messages/receiver_message_router.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "comm/receiver/state/receiver_measurement_epoch.h"
#include "comm/receiver/state/satellite_snapshot.h"
#include "comm/receiver/state/sbas_data_table.h"
#include "desktop/gnss/receiver_frames.h"
#include "desktop/gnss/receiver_frames_data.h"
#include "frame/base/status_flags.h"
#include "frame/settings/settings_store.h"
#include "frame/time/gps_clock.h"
#include "frame/window/tick_counter.h"
#include "navigation/almanac/almanac_store.h"
#include "navigation/almanac/ephemeris_store.h"
#include "navigation/almanac/gps_clock_reset.h"
#include "navigation/almanac/receiver_channel_table.h"
#include "navigation/fix/averaging_start_time.h"
#include "navigation/track/fix_pipeline.h"

namespace ostrel::decode_test {

namespace rf = receiver_frames;

// Serves a byte stream and reports itself closed once drained, so that the
// router's receive loop ends after the last frame.
class StreamReader : public ReceiverPortReader {
 public:
  explicit StreamReader(std::string bytes) : bytes_(std::move(bytes)) {}
  int Read(uint8_t* buffer, int n) override {
    int got = 0;
    while (got < n && at_ < bytes_.size()) buffer[got++] = static_cast<uint8_t>(bytes_[at_++]);
    return got;
  }
  bool IsClosed() override { return at_ >= bytes_.size(); }
  bool HasInput() override { return at_ < bytes_.size(); }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

// Runs the router over the stream with the program's handlers registered.
inline void Feed(const std::string& stream) {
  StreamReader reader(stream);
  ReceiverMessageRouter router(&reader);
  ReceiverMessageHandler handlers(&router);
  router.Run();
}

inline void ResetWorld() {
  ResetSettingsToFactory();
  SetTickCounter(1000);
  StatusFlags().store(0);
  std::memset(&GetUtcParameters(), 0, sizeof(UtcParameters));
  // The almanac as at the process's start: a test that stored a satellite's
  // almanac must not leave it to the next.
  std::memset(&GetAlmanacRecords(), 0, sizeof(AlmanacRecords));
  ResetGpsClock(1);
  InitNavigationState(2);
  ResetReceiverDecoders();
  ResetSatelliteSnapshots();
  ResetReceiverChannelTable();
  ClearSbasDataTable();
  GetReceiverEpochRecord() = {};
  SbasInUseFlag.store(0);
  SetAveragingStartTime(kNotAveraging);
  int changed = 0;
  EphemerisStore::Validate(1, changed);
}

// Everything a frame may change, as bytes, to compare before and after.
inline std::vector<uint8_t> StoreFingerprint() {
  std::vector<uint8_t> out;
  auto add = [&out](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  PositionFix fix{};
  FixHeader header{};
  GetCurrentFix(fix, header);
  add(&fix, sizeof fix);
  add(&header, sizeof header);
  add(GetAlmanacRecords().data(), sizeof(AlmanacRecords));
  for (int prn = 1; prn <= 32; ++prn) {
    EphemerisRecord e;
    EphemerisStore::Get(e, prn);
    e.storeTime = 0;
    add(&e, sizeof e);
  }
  for (int i = 0; i < kSbasDataSlots; ++i) {
    uint8_t record[kSbasRecordBytes];
    GetSbasDataRecord(record, i);
    add(record, sizeof record);
  }
  const SatelliteSnapshot snapshot = GetSatelliteSnapshot();
  add(&snapshot, sizeof snapshot);
  const ReceiverChannelTable table = GetReceiverChannelTable();
  add(table.data(), sizeof table);
  const ObservationIndicatorValues indicator = GetObservationIndicatorValues();
  add(&indicator, sizeof indicator);
  return out;
}

class DecoderTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetWorld(); }
  void TearDown() override { ResetWorld(); }
};

}  // namespace ostrel::decode_test
