// Raw-data recording sessions in a fresh device root: a known GPS time, an
// empty ephemeris store, the receiver's epoch block fed by the test and the
// decoders' recording step run as the receiver thread runs it. Raw-data
// files are read back with the fixture reader RawFileDump.
#pragma once
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "comm/receiver/decode/receiver_decode_ephemeris.h"
#include "comm/receiver/state/receiver_measurement_epoch.h"
#include "desktop/gnss/receiver_frames_data.h"
#include "frame/base/critical_section.h"
#include "frame/window/tick_counter.h"
#include "gis/job/job_state.h"
#include "gis/raw/raw_recording.h"
#include "gis/survey/survey_state.h"
#include "navigation/almanac/ephemeris_store.h"
#include "navigation/almanac/gps_clock_reset.h"
#include "tests/gis/job_engine_fixture.h"
#include "tests/support/raw_file_dump.h"

namespace ostrel::testing {

namespace rf = receiver_frames;

// GPS week 2300, 302400 s: 2024-02-07 12:00 (day 38).
inline constexpr double kSessionSeconds = 302400.0;

// A measurement of one satellite of an epoch fed to the recorder.
struct FedSatellite {
  int number;  // as the epoch block keeps it (SBAS reduced by 32)
  bool sbas = false;
};

class RawSessionTest : public JobEngineTest {
 protected:
  RawSessionTest() {
    StopRawRecording();
    SetReferenceStationFlag(false);
    SetOccupationActive(false);
    SetAddSiteAsControlPoint(false);
    int changed = 0;
    EphemerisStore::Validate(1, changed);
    {
      CriticalSectionGuard lock(ReceiverDataLock());
      GetReceiverEpochRecord() = {};
    }
    // No site (nor site time) left pending by a test before: a site set
    // with no file open waits for the next file, and the next site takes
    // the GPS time now.
    ClearRawPendingSite();
    SetRawPendingSiteTime(-1.0);
    SetTickCounter(1000);
    ResetGpsClock(1);
    SetGpsClock(kSessionSeconds, kWeek);
    StatusFlags().fetch_or(kStatusGpsTimeKnown);
    WriteSettingText(setting::RawDataSiteName, "AB");
  }
  ~RawSessionTest() override {
    StopRawRecording();
    ClearRawPendingSite();
    SetRawPendingSiteTime(-1.0);
    SetReferenceStationFlag(false);
    SetOccupationActive(false);
    SetAddSiteAsControlPoint(false);
  }

  // The ephemeris of a satellite through the receiver's decoder.
  static void PutEphemeris(int prn, int issue, double rootA = 5153.7) {
    rf::EphemerisFields e;
    e.prn = prn;
    e.week = kWeek;
    e.issue = uint16_t(issue);
    e.rootA = rootA;
    const std::string frame = rf::Snv(e);
    DecodeEphemeris(ReceiverFrame{frame.data(), frame.size()});
  }

  // Puts an epoch at GPS seconds of week into the receiver's block, its
  // new-data flag clear (the recording step sets it).
  static void FeedEpoch(int32_t seconds, const std::vector<FedSatellite>& satellites, int16_t week = kWeek) {
    CriticalSectionGuard lock(ReceiverDataLock());
    ReceiverEpochRecord& r = GetReceiverEpochRecord();
    r = {};
    r.epoch.count = int16_t(satellites.size());
    r.epoch.week = week;
    r.epoch.seconds = seconds;
    for (size_t i = 0; i < satellites.size() && i < kEpochMeasurements; ++i) {
      r.epoch.satellite[i] = uint8_t(satellites[i].number);
      r.epoch.channel[i] = uint8_t(i + 1);
      r.epoch.signal[i] = 45;
      r.epoch.code[i] = 2.2e7 + 100.0 * double(i);
      r.epoch.carrier[i] = 1.1e8 + double(seconds);
      r.system[i] = satellites[i].sbas ? MeasurementSystem::kSbas : MeasurementSystem::kGps;
    }
    r.epoch.position.milliseconds = uint32_t(seconds) * 1000u;
    std::memcpy(r.epoch.position.tag, "GPS ", 4);
    r.epoch.position.x = 4165469.0;
  }
  static void FeedEpoch(int32_t seconds, const std::vector<int>& numbers) {
    std::vector<FedSatellite> satellites;
    for (int n : numbers) satellites.push_back({n});
    FeedEpoch(seconds, satellites);
  }

  // The decoders' recording step after a position, on this thread.
  static void RecordingStep() {
    if (!IsRawRecordingActive()) return;
    StartRawRecording();
    CriticalSectionGuard lock(ReceiverDataLock());
    GetReceiverEpochRecord().epoch.newData = 1;
    RecordObservationEpoch();
    if (IsAllEphemeridesRequested()) {
      for (int prn = 1; prn <= kRawSatellites; ++prn) RecordEphemeris(prn);
      ClearAllEphemeridesRequest();
      return;
    }
    for (int prn = NextPendingEphemeris(); prn > 0; prn = NextPendingEphemeris()) {
      if (RecordEphemeris(prn)) return;
    }
  }

  static void Step(int32_t seconds, const std::vector<int>& numbers) {
    FeedEpoch(seconds, numbers);
    RecordingStep();
  }

  // The names of the raw-data files on the internal root, sorted.
  std::vector<std::string> RawFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_.Internal())) {
      const std::string name = entry.path().filename().string();
      const size_t dot = name.rfind('.');
      const bool jobRaw = dot != std::string::npos && name.size() == dot + 4 && name[dot + 1] == 'R';
      const bool sessionRaw = name.size() == 12 && name[0] == 'R' && name[8] == '.';
      if (jobRaw || sessionRaw) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  RawFileDump DumpFile(const std::string& name) const { return RawFileDump::Parse(Get(name)); }

  static std::vector<int> EfilSatellites(const RawFileDump& dump) {
    std::vector<int> satellites;
    for (const DumpedRawRecord* r : dump.All(RawRecordKind::kEfil)) satellites.push_back(r->efil.satellite);
    return satellites;
  }
};

}  // namespace ostrel::testing
