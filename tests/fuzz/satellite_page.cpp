// The satellite status page drawing whatever the receiver decoders left in
// the receiver channel table, the satellite snapshot, the SBAS satellite
// list and the SBAS records (counts, channel numbers, PRNs, directions and
// signal values out of range), with any status word, GPS time and SBAS
// setting; and the SBAS data check of every PRN.
//
// Input: status word (4), GPS week (2) and seconds (4), WaasEnabled (1),
// battery state (1), then 14 channel records (20 bytes each), the snapshot
// (220), the SBAS list (11) and SBAS records of 128 bytes for slots 0, 1 ...
// as long as the input lasts.
#include <cstdint>
#include <cstring>

#include "comm/receiver/state/satellite_snapshot.h"
#include "comm/receiver/state/sbas_data_table.h"
#include "frame/settings/settings_store.h"
#include "frame/base/status_flags.h"
#include "navigation/almanac/receiver_channel_table.h"
#include "frame/time/gps_clock.h"
#include "platform/win/power.h"
#include "screens/nav/pages/satellite_status_page.h"
#include "tests/fuzz/support/fuzz_screen.h"
#include "tests/fuzz/support/fuzz_world.h"
#include "tests/support/maths_constants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  gui::GuiDesktop& desktop = fuzz::Desktop();
  fuzz::InputCursor in(data, size);
  StatusFlags().store(in.Take<uint32_t>());
  const auto week = in.Take<int16_t>();
  const auto seconds = in.Take<uint32_t>();
  SetGpsClock(double(seconds % ostrel::testing::kSecondsPerWeek), week);
  WriteSetting(setting::WaasEnabled, in.Byte());
  win::PowerStatus power;
  const uint8_t battery = in.Byte();
  power.acLineStatus = battery & 0x80 ? win::kAcLineOffline : win::kAcLineOnline;
  power.batteryFlag = win::kBatteryFlagHigh;
  power.batteryLifePercent = uint8_t(battery & 0x7F);
  win::OverridePowerStatus(power);

  ResetReceiverChannelTable();
  for (int channel = 1; channel <= kReceiverChannels; ++channel) {
    ReceiverChannelRecord r{};
    in.Take(&r, sizeof r);
    WriteReceiverChannel(channel, r.signalLevel64, r.rangeLow, r.signalLevel, r.state, r.satellite);
  }
  in.Take(&WorkingSatelliteSnapshot(), sizeof(SatelliteSnapshot));
  in.Take(&WorkingSbasSatelliteList(), sizeof(SbasSatelliteList));
  PublishSatelliteSnapshot();
  ClearSbasDataTable();
  for (int slot = 0; slot < kSbasDataSlots && !in.Empty(); ++slot) {
    uint8_t record[kSbasRecordBytes];
    in.Take(record, sizeof record);
    PutSbasDataRecord(record, slot);
  }

  for (int prn = 0; prn <= 70; ++prn) {
    const int current = IsSbasDataCurrent(prn);
    fuzz::Check(current == 0 || current == 1, "the SBAS check answers 0 or 1");
    fuzz::Check(current == 0 || (prn >= 33 && prn <= 64), "only SBAS PRNs have SBAS data");
  }

  desktop.Add(new SatelliteStatusPage, true);
  fuzz::Settle();
  fuzz::RemoveAll();
  win::ClearPowerStatusOverride();
  return 0;
}
