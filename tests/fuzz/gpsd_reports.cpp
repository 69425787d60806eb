// gpsd's reports (a TPV with the satellites of a SKY and the measurements of
// a RAW report, any values: NaN, infinities, out of range, more satellites
// than the receiver has channels) turned into the receiver's messages by the
// gpsd bridge's conversion, then read by the program's router and handlers
// as two epochs a second apart (the first gives the receiver's time).
//
// It holds:
// - a report without a usable time gives no message; any other gives a
//   position sentence, at most 14 measurements whose left counts fall to 0
//   on channels 1 up, a binary position only with a fix, and the time and
//   date; every frame passes its type's validator;
// - the program reads every position sentence; without a fix (gpsd's mode
//   below 2D, a position missing or out of range) it is the empty position;
//   with one it carries the latitude and longitude within the field's
//   precision, and nothing gpsd did not give: the height, course, speed and
//   DOPs are 0 where the report has none (or a value the field cannot
//   hold), the height too on a 2D fix; the program takes a 2D fix for 2D
//   whenever it has a PDOP, and never a 3D fix for 2D;
// - with a fix, four measurements or more and a date the handheld takes
//   (2007 on) the program has a fix at the report's position.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "comm/receiver/decode/receiver_decode_position.h"
#include "comm/receiver/messages/receiver_message_types.h"
#include "comm/receiver/state/receiver_decode_state.h"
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
  r.mode = in.Byte() % 5;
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
  return r;
}

bool Within(double v, double lowest, double highest) { return std::isfinite(v) && v >= lowest && v <= highest; }

bool HasFix(const GpsdReport& r) {
  return r.mode >= 2 && Within(r.latitudeDeg, -90.0, 90.0) && Within(r.longitudeDeg, -180.0, 180.0);
}

bool TimeUsable(const GpsdReport& r) {
  const int leap = r.leapSeconds > 0 ? r.leapSeconds : kLeapSeconds;
  const double gps = r.utcSeconds - 315964800.0 + leap;
  return std::isfinite(gps) && gps >= 0.0 && gps / 604800.0 < 417000.0;
}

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
  const bool height = r.mode >= 3 && Within(r.heightM, -99999.0, 99999.0);
  fuzz::Check(height ? std::fabs(s.height - r.heightM) < 1e-3 : s.height == 0.0, "the height only as given");
  fuzz::Check(Within(r.courseDeg, 0.0, 360.0) ? std::fabs(s.course - r.courseDeg) < 1e-3 : s.course == 0.0,
              "the course only as given");
  fuzz::Check(Within(r.speedMps * 3.6, 0.0, 99999.0) ? std::fabs(s.speedKmh - r.speedMps * 3.6) < 1e-3
                                                      : s.speedKmh == 0.0,
              "the speed only as given");
  fuzz::Check(Within(r.hdop, 0.0, 99.9) ? std::fabs(s.hdop - r.hdop) < 0.051 : s.hdop == 0.0, "the HDOP only as given");
  fuzz::Check(s.pdop == 0.0 || (Within(r.pdop, 0.0, 99.9) && std::fabs(s.pdop - r.pdop) < 0.051),
              "the PDOP only as given");
  fuzz::Check(s.vdop == 0.0 || (Within(r.vdop, 0.0, 99.9) && std::fabs(s.vdop - r.vdop) < 0.051),
              "the VDOP only as given");
  const bool takenFor2d = s.vdop == 0.0 && s.pdop != 0.0;
  if (r.mode >= 3) fuzz::Check(!takenFor2d, "a 3D fix is never taken for 2D");
  if (r.mode == 2 && s.pdop != 0.0) fuzz::Check(takenFor2d, "a 2D fix with a PDOP is taken for 2D");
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
      fuzz::Check(channel == measurements, "the channels count from 1");
      lastLeft = left;
    }
    bytes += m.frame;
  }
  fuzz::Check(measurements <= 14, "at most 14 measurements");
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
  int measurements = 0;
  for (const desktop::ReceiverMessage& m : messages) measurements += m.name == "MCA" ? 1 : 0;
  // The handheld takes the date from 2007 on.
  if (HasFix(report) && measurements >= 4 && report.utcSeconds >= kFirstDateTaken) {
    const PositionFix& fix = GetReceiverDecodeState().working.fix;
    fuzz::Check((StatusFlags().load() & kStatusReceiverFix) != 0, "a fix with four measurements or more");
    fuzz::Check(std::fabs(fix.latitude * kDegPerRad - report.latitudeDeg) < 1e-6 &&
                    std::fabs(fix.longitude * kDegPerRad - report.longitudeDeg) < 1e-6,
                "the program's fix is the report's position");
  }
  return 0;
}
