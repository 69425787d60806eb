// gpsd's reports as libgps hands them to the bridge (gps_data_t after each
// read: a SKY, a RAW and TPV reports, any values: NaN, infinities, out of
// range, more satellites than the receiver has channels), gathered by the
// bridge's reading of gpsd (desktop/gnss/gpsd_data_report, what
// tools/receiver_bridge.cpp runs) and turned into the receiver's messages by
// its conversion, then read by the program's router and handlers as two
// epochs a second apart (the first gives the receiver's time).
//
// The input names the report the epoch is meant to be (its values, the
// satellites, the measurements, gpsd's count of satellites used, whether
// gpsd gave a SKY report, a height held from an earlier 3D fix); the target
// makes the gps_data_t reads gpsd would give for it (a SKY report, or three
// earlier TPVs without one; a RAW report numbering GPS and SBAS satellites
// as gpsd does, others as another system's; an earlier 3D fix for a held
// height), and holds against the meant report:
// - a report without a time the handheld can take (a GPS week of 1 to
//   9999) gives no message; any other gives a position sentence, at most 14
//   measurements whose left counts fall to 0 (the named satellites on
//   channels 1 up, then, with a fix and no SKY report, stand-ins up to four
//   on no channel), a binary position only with a fix, and the time and
//   date; every frame passes its type's validator;
// - every satellite gpsd used that the protocol can number is measured (up
//   to 14, used ones first), whatever it leaves out; each measurement is a
//   reported satellite's: its elevation and azimuth where given within
//   range (else 0), used as gpsd says, its RAW measurement's code and
//   carrier (else 0);
// - the program reads every position sentence; without a fix (gpsd's mode
//   other than 2D or 3D, a position missing or out of range) it is the
//   empty position; with one it carries the latitude and longitude within
//   the field's precision, at least the satellites a fix of its kind is
//   made of (so never the empty position, 0 N 0 E included), and nothing
//   gpsd did not give: the height, course, speed and DOPs are 0 where the
//   report has none (or a value the field cannot hold); a VDOP of a 3D fix
//   and the PDOP (or HDOP) of a 2D fix are never read as 0;
// - with a fix, four measurements (stand-ins fill up to four when gpsd sent
//   no SKY report) and a date the handheld takes (2007 on) the program has
//   a fix at the report's position, of the report's mode (2D without a
//   height) and height (the one held, none marked as none), in the report's
//   GPS week; its satellite page and used list name only satellites gpsd
//   reported (used ones as used).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comm/receiver/decode/receiver_decode_position.h"
#include "comm/receiver/messages/receiver_message_types.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "comm/receiver/state/satellite_snapshot.h"
#include "navigation/almanac/receiver_channel_table.h"
#include "desktop/gnss/gpsd_data_report.h"
#include "desktop/gnss/gpsd_report_frames.h"
#include "frame/base/status_flags.h"
#include "tests/fuzz/support/fuzz_receiver.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel;
using desktop::GpsdReport;

constexpr int kLeapSeconds = 18;
constexpr double kDegPerRad = 57.29577951308232;
constexpr double kFirstDateTaken = 1167609600.0;  // 2007-01-01 UTC

GpsdReport ReadReport(fuzz::InputCursor& in) {
  GpsdReport r;
  r.mode = in.Byte() % 9;
  r.differential = (in.Byte() & 1) != 0;
  r.leapSeconds = in.Take<int8_t>();
  for (double* v : {&r.utcSeconds, &r.latitudeDeg, &r.longitudeDeg, &r.heightM, &r.speedMps, &r.courseDeg, &r.pdop,
                    &r.hdop, &r.vdop})
    *v = in.Take<double>();
  const int satellites = in.Byte();
  for (int i = 0; i < satellites && !in.Empty(); ++i) {
    desktop::GpsdSatellite s;
    s.prn = in.Take<int16_t>();
    s.elevationDeg = in.Take<double>();
    s.azimuthDeg = in.Take<double>();
    s.signalDbHz = in.Take<double>();
    s.used = (in.Byte() & 1) != 0;
    r.sky.push_back(s);
  }
  const int measurements = in.Byte();
  for (int i = 0; i < measurements && !in.Empty(); ++i) {
    desktop::GpsdMeasurement m;
    m.prn = in.Take<int16_t>();
    m.pseudorangeM = in.Take<double>();
    m.carrierCycles = in.Take<double>();
    m.dopplerHz = in.Take<double>();
    r.raw.push_back(m);
  }
  if (!in.Empty()) r.satellitesUsed = in.Take<int8_t>();
  r.skyReported = (in.Byte() & 1) != 0;
  return r;
}

// The reads gpsd gives for a meant report, through the bridge's reading.
// The meant report is brought to what gpsd can give: without a SKY report
// no satellites, DOPs or count; the RAW measurements of GPS and SBAS
// satellites only; the time as gpsd's seconds and nanoseconds.
class GpsdReads {
 public:
  GpsdReads() : data_(std::make_unique<gps_data_t>()) {}

  // The epoch's report as the bridge gathers it, or nothing (false) when
  // the TPV has no usable time; `meant` is brought to what gpsd gives.
  bool Gather(desktop::GpsdReport& meant, const bool held, const double heldHeightM) {
    gatherer_.Forget();
    if (meant.skyReported) {
      Clear();
      data_->set = SATELLITE_SET;
      const size_t n = std::min<size_t>(meant.sky.size(), MAXCHANNELS);
      meant.sky.resize(n);
      data_->satellites_visible = int(n);
      for (size_t i = 0; i < n; ++i) {
        satellite_t& s = data_->skyview[i];
        s.PRN = short(meant.sky[i].prn);
        meant.sky[i].prn = s.PRN;
        s.elevation = meant.sky[i].elevationDeg;
        s.azimuth = meant.sky[i].azimuthDeg;
        s.ss = meant.sky[i].signalDbHz;
        s.used = meant.sky[i].used;
      }
      data_->satellites_used = meant.satellitesUsed;
      data_->dop.pdop = meant.pdop;
      data_->dop.hdop = meant.hdop;
      data_->dop.vdop = meant.vdop;
      Take();
    } else {
      meant.sky.clear();
      meant.satellitesUsed = -1;
      meant.pdop = meant.hdop = meant.vdop = NAN;
    }
    if (!meant.raw.empty()) {
      Clear();
      data_->set = RAW_SET;
      std::vector<desktop::GpsdMeasurement> carried;
      for (size_t i = 0; i < meant.raw.size() && i < MAXCHANNELS; ++i) {
        const desktop::GpsdMeasurement& m = meant.raw[i];
        auto& meas = data_->raw.meas[i];
        const bool gps = m.prn >= 1 && m.prn <= 32, sbas = m.prn >= 120 && m.prn <= 158;
        meas.gnssid = gps ? 0 : sbas ? 1 : 2;  // another system's
        meas.svid = m.prn >= 1 && m.prn <= 255 ? uint8_t(m.prn) : 0;
        meas.pseudorange = m.pseudorangeM;
        meas.carrierphase = m.carrierCycles;
        meas.doppler = m.dopplerHz;
        if (gps || sbas) carried.push_back(m);
      }
      meant.raw = carried;
      Take();
    }
    // The time as gpsd keeps it; one gpsd cannot hold has no time.
    if (!std::isfinite(meant.utcSeconds) || std::fabs(meant.utcSeconds) > 1e15) {
      Tpv(meant, false, meant.heightM);
      fuzz::Check(Take() != desktop::GpsdReportGatherer::Taken::kEpoch, "no epoch without a time");
      return false;
    }
    const double whole = std::floor(meant.utcSeconds);
    seconds_ = int64_t(whole);
    nanoseconds_ = std::min<long>(long((meant.utcSeconds - whole) * 1e9), 999999999L);
    meant.utcSeconds = double(seconds_) + double(nanoseconds_) * 1e-9;
    // Without a SKY report, three earlier TPVs tell the bridge gpsd has no
    // satellite view to give.
    desktop::GpsdReport before = meant;
    before.mode = 1;
    for (int i = 3; i > 0 && !meant.skyReported; --i) {
      seconds_ -= i;
      Tpv(before, true, NAN);
      Take();
      seconds_ += i;
    }
    // A height held from an earlier 3D fix.
    if (held && !std::isfinite(meant.heightM) && std::isfinite(heldHeightM)) {
      before.mode = 3;
      Tpv(before, true, heldHeightM);
      Take();
      meant.heightM = heldHeightM;
      Tpv(meant, true, NAN);
    } else {
      Tpv(meant, true, meant.heightM);
    }
    fuzz::Check(Take() == desktop::GpsdReportGatherer::Taken::kEpoch, "a TPV with a time is an epoch");
    return true;
  }

  // The same TPV a second later.
  const desktop::GpsdReport& NextSecond() {
    ++seconds_;
    data_->fix.time.tv_sec = seconds_;
    fuzz::Check(Take() == desktop::GpsdReportGatherer::Taken::kEpoch, "a TPV with a time is an epoch");
    return gatherer_.Report();
  }

  const desktop::GpsdReport& Report() const { return gatherer_.Report(); }

 private:
  void Clear() { std::memset(static_cast<void*>(data_.get()), 0, sizeof(gps_data_t)); }
  void Tpv(const desktop::GpsdReport& r, bool timed, double heightM) {
    Clear();
    data_->set = MODE_SET | (timed ? TIME_SET : 0);
    data_->fix.mode = r.mode;
    data_->fix.status = r.differential ? STATUS_DGPS_FIX : STATUS_FIX;
    data_->fix.time.tv_sec = seconds_;
    data_->fix.time.tv_nsec = nanoseconds_;
    data_->leap_seconds = r.leapSeconds;
    data_->fix.latitude = r.latitudeDeg;
    data_->fix.longitude = r.longitudeDeg;
    data_->fix.altHAE = heightM;
    data_->fix.speed = r.speedMps;
    data_->fix.track = r.courseDeg;
  }
  desktop::GpsdReportGatherer::Taken Take() { return gatherer_.Take(*data_); }

  std::unique_ptr<gps_data_t> data_;
  desktop::GpsdReportGatherer gatherer_;
  int64_t seconds_ = 0;
  long nanoseconds_ = 0;
};

bool Within(double v, double lowest, double highest) { return std::isfinite(v) && v >= lowest && v <= highest; }

bool HasFix(const GpsdReport& r) {
  return (r.mode == 2 || r.mode == 3) && Within(r.latitudeDeg, -90.0, 90.0) && Within(r.longitudeDeg, -180.0, 180.0);
}

double GpsSeconds(const GpsdReport& r) {
  const int leap = r.leapSeconds > 0 && r.leapSeconds < 100 ? r.leapSeconds : kLeapSeconds;
  return r.utcSeconds - 315964800.0 + leap;
}

// A week the handheld takes from the time and date sentence: 1 to 9999 (the
// bridge sends week 0 too, which the handheld ignores).
bool TimeUsable(const GpsdReport& r) {
  const double gps = GpsSeconds(r);
  return std::isfinite(gps) && gps >= 0.0 && gps / 604800.0 < 10000.0;
}

// A DOP as the sentence can carry it: NaN for none.
double Carried(double dop) { return Within(dop, 0.0, 99.9) ? std::max(dop, 0.1) : NAN; }
bool Near(double read, double dop) { return std::isfinite(dop) ? std::fabs(read - dop) < 0.051 : read == 0.0; }

int TypeOf(const std::string& frame) {
  return MatchReceiverHeader(std::string_view(frame).substr(0, frame.size() > 1 && frame[1] == 'P' ? 10 : 6));
}

// What the program reads of the position sentence, checked against the
// report.
void CheckPosition(const GpsdReport& r, const std::string& frame) {
  PositionSentence s{};
  fuzz::Check(ReadPositionSentence({frame.c_str(), frame.size()}, s), "the program reads the position sentence");
  if (!HasFix(r)) {
    fuzz::Check(s.satellites == 0 && s.latitude == 0.0 && s.longitude == 0.0 && s.height == 0.0,
                "without a fix the empty position");
    return;
  }
  fuzz::Check(std::fabs(s.latitude - r.latitudeDeg) < 1e-6 && std::fabs(s.longitude - r.longitudeDeg) < 1e-6,
              "the position within the field's precision");
  fuzz::Check(s.satellites >= (r.mode == 3 ? 4 : 3), "a fix has at least the satellites of its kind");
  fuzz::Check(Within(r.heightM, -99999.0, 99999.0) ? std::fabs(s.height - r.heightM) < 1e-3 : s.height == 0.0,
              "the height only as given");
  fuzz::Check(Within(r.courseDeg, 0.0, 360.0) ? std::fabs(s.course - r.courseDeg) < 1e-3 : s.course == 0.0,
              "the course only as given");
  fuzz::Check(Within(r.speedMps * 3.6, 0.0, 99999.0) ? std::fabs(s.speedKmh - r.speedMps * 3.6) < 1e-3
                                                      : s.speedKmh == 0.0,
              "the speed only as given");
  fuzz::Check(Within(r.hdop, 0.0, 99.9) ? std::fabs(s.hdop - r.hdop) < 0.051 : s.hdop == 0.0, "the HDOP only as given");
  if (r.mode == 3) {
    const double vdop = Carried(r.vdop);
    fuzz::Check(Near(s.vdop, vdop), "a 3D fix's VDOP as given");
    fuzz::Check(std::isfinite(vdop) ? Near(s.pdop, Within(r.pdop, 0.0, 99.9) ? r.pdop : NAN) : s.pdop == 0.0,
                "a 3D fix's PDOP as given, none without a VDOP");
  } else {
    fuzz::Check(s.vdop == 0.0, "a 2D fix has no VDOP");
    fuzz::Check(Near(s.pdop, Within(r.pdop, 0.0, 99.9) ? Carried(r.pdop) : Carried(r.hdop)),
                "a 2D fix's PDOP as given, else its HDOP");
  }
  const bool takenFor2d = s.vdop == 0.0 && s.pdop != 0.0;
  if (r.mode == 3) fuzz::Check(!takenFor2d, "a 3D fix is never taken for 2D");
  if (r.mode == 2 && (Within(r.pdop, 0.0, 99.9) || Within(r.hdop, 0.0, 99.9)))
    fuzz::Check(takenFor2d, "a 2D fix with a DOP is taken for 2D");
}

double F64At(const std::string& frame, size_t at) {
  uint64_t bits = 0;
  for (size_t i = 0; i < 8; ++i) bits = bits << 8 | static_cast<uint8_t>(frame[at + i]);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A measurement frame (data from byte 11) of one of the report's satellites:
// its number, elevation and azimuth (0 where not given within range), used
// flag, and the code and carrier of its RAW measurement (0 without one).
bool MeasuresAReportedSatellite(const GpsdReport& r, const std::string& frame) {
  const int number = static_cast<uint8_t>(frame[14]);
  const int elevation = static_cast<uint8_t>(frame[15]);
  const int halfAzimuth = static_cast<uint8_t>(frame[16]);
  const bool used = static_cast<uint8_t>(frame[19]) == 24;
  const double code = F64At(frame, 23), carrier = F64At(frame, 31);
  for (const desktop::GpsdSatellite& s : r.sky) {
    if (desktop::ReceiverSatelliteNumber(s.prn) != number || s.used != used) continue;
    const int e = Within(s.elevationDeg, 0.0, 90.0) ? int(std::lround(s.elevationDeg)) : 0;
    const int a = Within(s.azimuthDeg, 0.0, 360.0) ? int(std::lround(s.azimuthDeg)) % 360 / 2 : 0;
    if (e != elevation || a != halfAzimuth) continue;
    const desktop::GpsdMeasurement* raw = nullptr;
    for (const desktop::GpsdMeasurement& m : r.raw)
      if (m.prn == s.prn && raw == nullptr) raw = &m;
    const double wantCode = raw != nullptr && std::isfinite(raw->pseudorangeM) ? raw->pseudorangeM : 0.0;
    const double wantCarrier = raw != nullptr && std::isfinite(raw->carrierCycles) ? raw->carrierCycles : 0.0;
    if (std::memcmp(&code, &wantCode, 8) == 0 && std::memcmp(&carrier, &wantCarrier, 8) == 0) return true;
  }
  return false;
}

std::string CheckEpoch(const GpsdReport& r, const std::vector<desktop::ReceiverMessage>& messages) {
  if (!TimeUsable(r)) {
    fuzz::Check(messages.empty(), "no message without a time");
    return {};
  }
  fuzz::Check(messages.size() >= 2 && messages.front().name == "POS" && messages.back().name == "ZDA",
              "the position sentence first, the time and date last");
  std::string bytes;
  int measurements = 0, usedMeasured = 0;
  int lastLeft = -1;
  bool binaryPosition = false;
  for (const desktop::ReceiverMessage& m : messages) {
    const int type = TypeOf(m.frame);
    const ReceiverFrameValidator validator = ReceiverMessageTypeTable(type).validator;
    fuzz::Check(validator != nullptr && validator(m.frame.c_str(), m.frame.size()), "every frame passes its check");
    if (type == kReceiverPos) CheckPosition(r, m.frame);
    if (type == kReceiverPbn) binaryPosition = true;
    if (type == kReceiverMca) {
      ++measurements;
      const int left = static_cast<uint8_t>(m.frame[13]);
      const int channel = static_cast<uint8_t>(m.frame[17]);
      fuzz::Check(lastLeft < 0 || left == lastLeft - 1, "the left counts fall by one");
      const bool standIn = static_cast<uint8_t>(m.frame[14]) == desktop::kStandInSatellite;
      fuzz::Check(standIn ? channel == 0 : channel == measurements, "the channels count from 1, stand-ins on none");
      if (!standIn) {
        fuzz::Check(MeasuresAReportedSatellite(r, m.frame), "each measurement is a reported satellite's, as gpsd gave it");
        usedMeasured += static_cast<uint8_t>(m.frame[19]) == 24 ? 1 : 0;
      }
      lastLeft = left;
    }
    bytes += m.frame;
  }
  fuzz::Check(measurements <= 14, "at most 14 measurements");
  int usedNumbered = 0;
  for (const desktop::GpsdSatellite& s : r.sky) usedNumbered += s.used && desktop::ReceiverSatelliteNumber(s.prn) != 0;
  fuzz::Check(usedMeasured == std::min(usedNumbered, 14),
              "every satellite gpsd used that the protocol numbers is measured, whatever it leaves out");
  if (HasFix(r) && !r.skyReported)
    fuzz::Check(measurements >= 4, "a fix without a SKY report has the measurements the program completes it from");
  if (r.skyReported) fuzz::Check(measurements <= int(r.sky.size()), "with a SKY report no stand-in");
  fuzz::Check(measurements == 0 || lastLeft == 0, "the last measurement has none left");
  fuzz::Check(binaryPosition == HasFix(r), "the binary position with a fix only");
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::World();
  fuzz::InputCursor in(data, size);
  GpsdReport report = ReadReport(in);
  const bool held = (in.Byte() & 1) != 0;
  const double heldHeightM = in.Take<double>();
  static GpsdReads reads;
  if (!reads.Gather(report, held, heldHeightM)) return 0;
  const std::string first = CheckEpoch(report, desktop::ReceiverMessagesOf(reads.Report(), kLeapSeconds));
  report.utcSeconds += 1.0;
  const std::vector<desktop::ReceiverMessage> messages = desktop::ReceiverMessagesOf(reads.NextSecond(), kLeapSeconds);
  const std::string second = CheckEpoch(report, messages);
  if (first.empty() || second.empty()) return 0;
  fuzz::ResetReceiverState();
  StatusFlags().store(0);
  const std::string bytes = first + second;
  fuzz::FeedReceiverBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // The handheld takes the date from 2007 on, and through week 9999 by its
  // own leap seconds (which may differ from the report's by a minute or two).
  if (!HasFix(report) || report.utcSeconds - 1.0 < kFirstDateTaken || GpsSeconds(report) > 9999.0 * 604800.0 + 604000.0)
    return 0;
  int measurements = 0;
  for (const desktop::ReceiverMessage& m : messages) measurements += m.name == "MCA" ? 1 : 0;
  if (measurements < 4) return 0;  // a receiver with fewer satellites than a fix needs
  const ReceiverDecodeState& state = GetReceiverDecodeState();
  const PositionFix& fix = state.working.fix;
  fuzz::Check((StatusFlags().load() & kStatusReceiverFix) != 0, "a fix");
  fuzz::Check(std::fabs(fix.latitude * kDegPerRad - report.latitudeDeg) < 1e-6 &&
                  std::fabs(fix.longitude * kDegPerRad - report.longitudeDeg) < 1e-6,
              "the program's fix is the report's position");
  const bool heightGiven = Within(report.heightM, -99999.0, 99999.0);
  fuzz::Check(heightGiven ? std::fabs(fix.height - report.heightM) < 1e-3 + std::fabs(report.heightM) * 2e-7 &&
                                fix.noHeight == 0
                          : fix.height == 0.0f && fix.noHeight == 1,
              "the program's height is the report's, and none where it gave none");
  if (!heightGiven)
    fuzz::Check(fix.fixMode == 2, "a fix without a height is 2D");
  else if (report.mode == 3 || Within(report.pdop, 0.0, 99.9) || Within(report.hdop, 0.0, 99.9))
    fuzz::Check(fix.fixMode == uint32_t(report.mode), "the program's fix mode is the report's");
  const double week = std::floor(GpsSeconds(report) / 604800.0);
  fuzz::Check(std::fabs(double(state.time.week) - week) <= 1.0, "the program's week is the report's");
  // What the satellite page and the NMEA output list: gpsd's satellites only.
  const auto reported = [&](int number, bool used) {
    for (const desktop::GpsdSatellite& s : report.sky)
      if (desktop::ReceiverSatelliteNumber(s.prn) == number && (!used || s.used)) return true;
    return false;
  };
  const SatelliteSnapshot snapshot = GetSatelliteSnapshot();
  for (int i = 0; i < snapshot.count && i < kSnapshotEntries; ++i)
    fuzz::Check(reported(snapshot.entries[i].satellite, false), "the satellite page lists reported satellites");
  const SbasSatelliteList sbas = GetSbasSatelliteList();
  for (int i = 0; i < sbas.count && i < kSbasListEntries; ++i)
    fuzz::Check(sbas.channel[i] >= kReceiverChannels || reported(sbas.entries[i].satellite, false),
                "the SBAS satellites on a channel are reported ones");
  for (int i = 0; i < fix.satellitesUsed && i < int(sizeof fix.satellites); ++i)
    fuzz::Check(reported(fix.satellites[i], true), "the used satellites are gpsd's used ones");
  return 0;
}
