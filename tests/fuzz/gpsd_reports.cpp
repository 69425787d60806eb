// gpsd's reports (a TPV with the satellites of a SKY and the measurements of
// a RAW report, any values: NaN, infinities, out of range, more satellites
// than the receiver has channels) turned into the receiver's messages by the
// gpsd bridge's conversion, then read by the program's router and handlers
// as two epochs a second apart (the first gives the receiver's time).
//
// It holds:
// - a report without a time the handheld can take (a GPS week of 1 to
//   9999) gives no message; any other gives a position sentence, at most 14
//   measurements whose left counts fall to 0 (the named satellites on
//   channels 1 up, then, with a fix and no SKY report, stand-ins up to four
//   on no channel), a binary position
//   only with a fix, and the time and date; every frame passes its type's
//   validator;
// - the program reads every position sentence; without a fix (gpsd's mode
//   other than 2D or 3D, a position missing or out of range) it is the
//   empty position; with one it carries the latitude and longitude within
//   the field's precision, at least the satellites a fix of its kind is
//   made of (so never the empty position, 0 N 0 E included), and nothing
//   gpsd did not give: the height, course, speed and DOPs are 0 where the
//   report has none (or a value the field cannot hold); a VDOP of a 3D fix
//   and the PDOP (or HDOP) of a 2D fix are never read as 0, so the program
//   takes a 3D fix for 3D and a 2D fix with a DOP for 2D;
// - with a fix, four measurements (stand-ins fill up to four when gpsd sent
//   no SKY report) and a date the handheld takes (2007 on) the program has
//   a fix at the report's position, of the report's mode and height, in the
//   report's GPS week; its satellite page and used list name only
//   satellites gpsd reported (used ones as used).
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "comm/receiver/decode/receiver_decode_position.h"
#include "comm/receiver/messages/receiver_message_types.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "comm/receiver/state/satellite_snapshot.h"
#include "navigation/almanac/receiver_channel_table.h"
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

std::string CheckEpoch(const GpsdReport& r, const std::vector<desktop::ReceiverMessage>& messages) {
  if (!TimeUsable(r)) {
    fuzz::Check(messages.empty(), "no message without a time");
    return {};
  }
  fuzz::Check(messages.size() >= 2 && messages.front().name == "POS" && messages.back().name == "ZDA",
              "the position sentence first, the time and date last");
  std::string bytes;
  int measurements = 0;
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
      lastLeft = left;
    }
    bytes += m.frame;
  }
  fuzz::Check(measurements <= 14, "at most 14 measurements");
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
  const std::string first = CheckEpoch(report, desktop::ReceiverMessagesOf(report, kLeapSeconds));
  report.utcSeconds += 1.0;
  const std::vector<desktop::ReceiverMessage> messages = desktop::ReceiverMessagesOf(report, kLeapSeconds);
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
  fuzz::Check(Within(report.heightM, -99999.0, 99999.0) ? std::fabs(fix.height - report.heightM) < 1e-3 + std::fabs(report.heightM) * 2e-7
                                                        : fix.height == 0.0f,
              "the program's height is the report's");
  if (report.mode == 3 || Within(report.pdop, 0.0, 99.9) || Within(report.hdop, 0.0, 99.9))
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
