#include "tests/fuzz/support/fuzz_receiver.h"

#include "comm/receiver/decode/receiver_message_handler.h"
#include "comm/receiver/messages/receiver_message_router.h"
#include "comm/receiver/setup/receiver_commander.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "comm/receiver/state/receiver_measurement_epoch.h"
#include "comm/receiver/state/satellite_snapshot.h"
#include "comm/receiver/state/sbas_data_table.h"
#include "frame/settings/settings_store.h"
#include "frame/window/tick_counter.h"
#include "navigation/almanac/ephemeris_store.h"
#include "navigation/almanac/receiver_channel_table.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/almanac/gps_clock_reset.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace ostrel::fuzz {
namespace {

// Serves the input and reports the port closed once it is drained, so the
// router's loop ends after the last byte.
class InputReader : public ReceiverPortReader {
 public:
  InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int Read(uint8_t* buffer, int n) override {
    int got = 0;
    while (got < n && at_ < size_) buffer[got++] = data_[at_++];
    return got;
  }
  bool IsClosed() override { return at_ >= size_; }
  bool HasInput() override { return at_ < size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

void ResetReceiverState() {
  World();
  ResetSettingsToFactory();
  SetTickCounter(1000);
  ResetGpsClock(1);
  InitNavigationState(2);
  ResetReceiverDecoders();
  ResetSatelliteSnapshots();
  GetReceiverEpochRecord() = {};
  ResetReceiverChannelTable();
  ClearSbasDataTable();
  SbasInUseFlag.store(0);
  int changed = 0;
  EphemerisStore::Validate(1, changed);
}

void FeedReceiverBytes(const uint8_t* data, size_t size, ReceiverMessageListener* watcher) {
  InputReader reader(data, size);
  ReceiverMessageRouter router(&reader);
  ReceiverMessageHandler handlers(&router);
  // The commander sets the receiver's time from its time-and-date sentence,
  // without which no measurement is taken; its port stays closed, and it
  // writes only once the receiver has been set up, which never happens here.
  SerialPort closed;
  ReceiverCommander commander(&router, &closed);
  if (watcher != nullptr) router.Register(kReceiverIdle, watcher, ReceiverSlotOf(kReceiverIdle));
  router.Run();
  if (watcher != nullptr) router.Unregister(kReceiverIdle, watcher, ReceiverSlotOf(kReceiverIdle));
}

}  // namespace ostrel::fuzz
