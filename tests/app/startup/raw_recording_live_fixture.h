// Raw-data recording driven by the real receiver link in the test process:
// a fresh raw session (RawSessionTest) with the receiver decoders, the GPS
// clock and the device clock reset, the receiver commander's pause short,
// and the link stopped at the end. The tests start the receiver emulator
// (receiver_emulator_run.h) and the link (StartReceiverLink) themselves.
#pragma once
#include "app/startup/program_threads.h"
#include "comm/receiver/setup/receiver_commander.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "frame/window/tick_counter.h"
#include "navigation/almanac/gps_clock_reset.h"
#include "platform/win/device_clock.h"
#include "tests/gis/raw_session_fixture.h"

namespace ostrel::testing {

class RawRecordingLiveFixture : public RawSessionTest {
 protected:
  RawRecordingLiveFixture() {
    SetTickCounter(1000);
    ResetGpsClock(1);
    win::ResetDeviceClock();
    ResetReceiverDecoders();
    StatusFlags().store(0);
    // The program's own reply wait: the emulators of these sessions send
    // twenty epochs a second, and on a busy machine a reply can come later
    // than a shortened wait, which ends the link's set-up for good. The
    // search finds the emulator at its first rate, so no wait runs out.
    SetReceiverCommanderTimesForTest({100, 1000});
  }
  ~RawRecordingLiveFixture() override {
    StopReceiverLink();
    SetReceiverCommanderTimesForTest({});
    win::ResetDeviceClock();
  }

  static bool GpsTimeFromReceiver() { return (StatusFlags().load() & kStatusGpsTimeKnown) != 0; }
};

}  // namespace ostrel::testing
