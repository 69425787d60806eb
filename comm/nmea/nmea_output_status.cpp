/*
 * Works in two steps: the Read functions copy the receiver's state into plain structs, and the
 * Build functions format those structs without going back to live data. For GSV, ListSatellites
 * joins the snapshot's satellites with the SBAS ones, if WAAS is enabled, into one list that is
 * dealt out four to a sentence. On the way -1 marks an unknown value, which ends up as an empty
 * field.
 */
#include "comm/nmea/nmea_output_status.h"

#include <algorithm>

#include "frame/base/atomic_section.h"
#include "frame/device/device_power.h"
#include "frame/settings/settings_store.h"
#include "frame/base/status_flags.h"
#include "navigation/almanac/gps_prn.h"
#include "navigation/track/fix_pipeline.h"

namespace ostrel {
namespace {

constexpr int kSatellitesPerGsv = 4;
constexpr int kMostGsvSentences = 4;
constexpr int kLargestSnr = 99;
// The receiver lists SBAS satellites by their NMEA numbers; it receives PRN
// 120 to 138.
constexpr int kLastReceivedSbasPrn = 138;
constexpr int kLargestBattery = 999;
constexpr double kVoltsPerPermille = 0.014;
constexpr double kVoltsOffset = 0.3;
constexpr double kLargestVolts = 99.0;

bool IsTracking(uint8_t state) { return state == 2 || state == kChannelTracking || state == kChannelUsed; }

// The signal level of a tracking channel, or -1.
int ChannelSnr(const ReceiverChannelRecord& channel) {
  if (!IsTracking(channel.state)) return -1;
  return std::min<int>(channel.signalLevel, kLargestSnr);
}

int SnrOfSatellite(const NmeaSatelliteData& s, uint8_t satellite) {
  for (const ReceiverChannelRecord& c : s.channels) {
    // A channel that names the satellite but is not tracking it is passed over, since a later one
    // may be tracking it.
    if (c.satellite == satellite && IsTracking(c.state)) return ChannelSnr(c);
  }
  return -1;
}

struct GsvSatellite {
  int number = -1;  // -1: four empty fields
  int elevation = -1;
  int azimuth = -1;
  int snr = -1;
};

void Optional(NmeaSentenceText& out, int value, const char* code) {
  // Zero is a real value and is written; only negative numbers leave the field empty.
  if (value < 0) {
    out.Append(',');
  } else {
    out.Field(value, code);
  }
}

void SatelliteFields(NmeaSentenceText& out, const GsvSatellite& g) {
  Optional(out, g.number, "02");
  Optional(out, g.elevation, "02");
  Optional(out, g.azimuth, "03");
  Optional(out, g.snr, "02");
}

int ListSatellites(const NmeaSatelliteData& s, GsvSatellite (&list)[kSnapshotEntries + kSbasListEntries]) {
  int n = 0;
  // Both counts are clamped to their tables, whose sizes together are the size of `list`, so n
  // cannot run past its end.
  const int count = std::clamp<int>(s.snapshot.count, 0, kSnapshotEntries);
  for (int i = 0; i < count; ++i) {
    const SnapshotEntry& e = s.snapshot.entries[i];
    GsvSatellite& g = list[n++];
    g.number = e.satellite;
    // A negative azimuth is raised to 0, because it would otherwise be taken for unknown. Without
    // directions both fields stay empty.
    if (s.snapshot.hasDirection) g.elevation = e.elevation, g.azimuth = std::max<int>(e.azimuth, 0);
    g.snr = SnrOfSatellite(s, e.satellite);
  }
  if (!s.waasEnabled) return n;
  const int sbas = std::clamp<int>(s.sbas.count, 0, kSbasListEntries);
  for (int i = 0; i < sbas; ++i) {
    const SbasListEntry& e = s.sbas.entries[i];
    // The slot is taken before the range test, so an SBAS satellite outside the received range
    // still occupies four empty fields and those after it keep their places.
    GsvSatellite& g = list[n++];
    const int prn = e.satellite + kSbasNumberOffset;
    if (prn < kFirstSbasPrn || prn > kLastReceivedSbasPrn) continue;
    g.number = e.satellite;
    // Both at 0 means that the direction is unknown; elevation 0 with azimuth 90 is still written.
    if (e.elevation != 0 || e.azimuth != 0) g.elevation = e.elevation, g.azimuth = std::max<int>(e.azimuth, 0);
    const int channel = s.sbas.channel[i];
    if (channel < kReceiverChannels) g.snr = ChannelSnr(s.channels[static_cast<size_t>(channel)]);
  }
  return n;
}

}  // namespace

NmeaSatelliteData ReadNmeaSatelliteData() {
  NmeaSatelliteData s;
  s.waasEnabled = ReadSetting(setting::WaasEnabled) != 0;
  // The three tables are copied within one section so that satellites and channels belong to the
  // same moment. The setting is read before it to keep the section short.
  AtomicSection section;
  s.snapshot = GetSatelliteSnapshot();
  s.sbas = GetSbasSatelliteList();
  s.channels = GetReceiverChannelTable();
  return s;
}

void BuildGsvSentences(const NmeaSatelliteData& s, NmeaSentenceText& out) {
  GsvSatellite list[kSnapshotEntries + kSbasListEntries];
  const int listed = ListSatellites(s, list);
  const int inView = std::clamp<int>(s.snapshot.count, 0, kSnapshotEntries) +
                     std::clamp<int>(s.sbas.count, 0, kSbasListEntries);
  // Rounds up: 9 satellites give (9 + 3) / 4 = 3 sentences. None still gives one sentence, and 18
  // would give 5 but are held to 4, so at most 16 are listed.
  const int sentences = std::clamp((inView + kSatellitesPerGsv - 1) / kSatellitesPerGsv, 1, kMostGsvSentences);
  int next = 0;
  for (int k = 1; k <= sentences; ++k) {
    out.Begin("$GPGSV");
    out.Field(sentences, "1");
    out.Field(k, "1");
    out.Field(inView, "02");
    // The last sentence may run out of satellites and is then simply shorter.
    for (int j = 0; j < kSatellitesPerGsv && next < listed; ++j) SatelliteFields(out, list[next++]);
    out.End(true);
  }
}

NmeaStatusData ReadNmeaStatusData() {
  NmeaStatusData s;
  // Zeroed so that fixMode has a defined value when there is no fix.
  PositionFix fix{};
  FixHeader header{};
  s.hasFix = GetCurrentFix(fix, header) != 0;
  s.fixMode = fix.fixMode;
  s.receiverPosition = (StatusFlags().load() & kStatusReceiverPosition) != 0;
  s.batteryPermille = GetBatteryPermille();
  return s;
}

void BuildStSentence(const NmeaStatusData& s, NmeaSentenceText& out) {
  static constexpr char kFixStates[] = {'1', '0', '2', '3'};  // by fix mode 0..3
  out.Begin("$PZTLST,01.44");
  if (!s.hasFix) {
    out.Field('0');
  } else {
    // The test keeps a mode above 3 from reading past the table.
    out.Field(s.fixMode < 4 ? kFixStates[s.fixMode] : '\0');
  }
  out.Field(s.receiverPosition ? 'T' : 'F');
  const int32_t battery = std::clamp<int32_t>(s.batteryPermille, 0, kLargestBattery);
  out.Field(battery, "03");
  // 500 permille gives 500 x 0.014 - 0.3 = 6.7 volts. An empty battery would give -0.3 and is held
  // at 0.
  out.Field(std::clamp(battery * kVoltsPerPermille - kVoltsOffset, 0.0, kLargestVolts), "04.1");
  out.Field(0, "+06");
  out.Field(0, "02");
  out.End(true);
}

}  // namespace ostrel
