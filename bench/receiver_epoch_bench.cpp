// One receiver epoch of 14 satellites from bytes to the updated navigation
// solution: the position sentence, 14 measurements and the binary position
// framed, checked and routed, then decoded, run through the fix pipeline and
// the navigation update toward a Goto target.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <utility>

#include "comm/receiver/decode/receiver_message_handler.h"
#include "comm/receiver/messages/receiver_message_router.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "desktop/gnss/receiver_frames.h"
#include "frame/base/status_flags.h"
#include "frame/settings/settings_store.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/stores/waypoint_store.h"
#include "navigation/track/fix_pipeline.h"
#include "tests/support/maths_constants.h"

namespace {

namespace rf = ostrel::receiver_frames;

// Serves the same bytes again and again.
class RepeatingReader : public ostrel::ReceiverPortReader {
 public:
  explicit RepeatingReader(std::string bytes) : bytes_(std::move(bytes)) {}
  // Fills the whole request, wrapping from the last byte to the first in mid-read if needed. at_
  // outlives the call, so a frame split over two reads continues where it stopped. bytes_ must not
  // be empty, as the modulo would divide by zero.
  int Read(uint8_t* buffer, int n) override {
    for (int i = 0; i < n; ++i) {
      buffer[i] = static_cast<uint8_t>(bytes_[at_]);
      at_ = (at_ + 1) % bytes_.size();
    }
    return n;
  }
  bool IsClosed() override { return false; }
  bool HasInput() override { return true; }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

// The second argument of Mca counts down and the third counts up: with 14 satellites the first
// gets 13 and 1, the last 0 and 14.
std::string EpochBytes(const rf::EpochState& s) {
  std::string out = rf::Pos(s);
  const int count = static_cast<int>(s.satellites.size());
  for (int i = 0; i < count; ++i) out += rf::Mca(s.satellites[size_t(i)], count - 1 - i, i + 1, s.gpsSeconds);
  return out + rf::Pbn(s);
}

void StartGotoNorth(const rf::EpochState& s) {
  ostrel::WaypointStore::Validate(2);
  ostrel::WaypointRecord north{};
  std::memset(north.name, ' ', sizeof north.name);
  // 0.01 degree of latitude is about 1.1 km, and the longitude is unchanged, so the target lies
  // due north of the epoch's position.
  north.latitude = (s.latitudeDeg + 0.01) * ostrel::testing::kDeg;
  north.longitude = s.longitudeDeg * ostrel::testing::kDeg;
  north.status = ostrel::kWaypointInUse;
  ostrel::StartGoto(ostrel::WaypointStore::Add(north));
}

void BM_ReceiverEpochToNavigation(benchmark::State& state) {
  ostrel::ResetSettingsToFactory();
  ostrel::InitNavigationState(2);
  ostrel::ResetReceiverDecoders();
  rf::EpochState s;
  s.satellites.clear();
  for (int i = 0; i < 14; ++i) s.satellites.push_back({i + 1, 10 + 5 * i, 25 * i, 30 + i});
  ostrel::SetReceiverTime(s.gpsWeek, s.gpsSeconds);
  RepeatingReader reader(EpochBytes(s));
  ostrel::ReceiverMessageRouter router(&reader);
  ostrel::ReceiverMessageHandler handlers(&router);
  auto readAndDispatch = [&router]() {
    // Sixteen frames are one epoch: 1 + 14 + 1. The reader is cyclic, so 16 messages in a row make
    // up a full epoch wherever they start. A frame whose type has no validator, or that fails it,
    // is dropped but still counts.
    for (int frames = 0; frames < 16; ++frames) {
      const char* data = nullptr;
      size_t length = 0;
      const int type = router.ReadFrame(&data, &length, ostrel::kReceiverFrameTimeoutMs);
      const auto validator = ostrel::ReceiverMessageTypeTable(type).validator;
      if (validator != nullptr && validator(data, length)) router.Dispatch(type, {data, length});
    }
  };
  // One untimed epoch goes first, so that a position has been through the router before the Goto
  // starts.
  readAndDispatch();
  StartGotoNorth(s);
  for (auto _ : state) readAndDispatch();
  ostrel::NavSolution nav{};
  // Checked once after the loop: otherwise a run whose frames were all dropped would still report
  // a time.
  if (ostrel::GetNavSolution(nav) == 0) state.SkipWithError("no navigation solution");
  ostrel::ClearGoto();
}
BENCHMARK(BM_ReceiverEpochToNavigation);

}  // namespace

BENCHMARK_MAIN();
