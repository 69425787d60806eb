#include "desktop/gnss/gpsd_report_frames.h"

#include <algorithm>
#include <cstdint>

#include "desktop/gnss/receiver_frames.h"
#include "frame/base/gps_time.h"
#include "frame/base/time_units.h"
#include "navigation/almanac/gps_prn.h"

namespace ostrel::desktop {
namespace {

namespace rf = ostrel::receiver_frames;

constexpr double kGpsEpochUnixSeconds = 315964800.0;  // 1980-01-06 00:00:00 UTC
constexpr int kLockUsed = 24;
constexpr int kMostSatellitesField = 99;
// What the position sentence's fields hold: five integer digits for height,
// course and speed, two for the dilutions of precision.
constexpr double kMostFiveDigits = 99999.0;
constexpr double kMostTwoDigits = 99.9;
constexpr double kKmhPerMps = 3.6;
constexpr int kMostSignal = 99;
// The least DOP the sentence carries that the handheld does not read as 0.
constexpr double kLeastDop = 0.1;
// The fewest satellites of a 2D and of a 3D fix.
constexpr int kFewestOf2d = 3;
constexpr int kFewestOf3d = 4;

bool Finite(double v) { return std::isfinite(v); }

// The value when it lies within the bounds (a negative zero made +0, which
// the sentence writes without a sign), else NaN.
double Within(double value, double lowest, double highest) {
  return Finite(value) && value >= lowest && value <= highest ? value + 0.0 : NAN;
}

// A DOP as the sentence carries it: one that would round to "0.0" goes out
// as the least it can carry, so that the handheld never reads a reported
// DOP as none.
double Dop(double value) {
  const double dop = Within(value, 0.0, kMostTwoDigits);
  return Finite(dop) ? std::max(dop, kLeastDop) : NAN;
}

bool HasFix(const GpsdReport& r) {
  return (r.mode == 2 || r.mode == 3) && Finite(Within(r.latitudeDeg, -90.0, 90.0)) && Finite(Within(r.longitudeDeg, -180.0, 180.0));
}

const GpsdMeasurement* RawOf(const GpsdReport& r, int prn) {
  for (const GpsdMeasurement& m : r.raw) {
    if (m.prn == prn) return &m;
  }
  return nullptr;
}

double ValueOrZero(double v) { return Finite(v) ? v : 0.0; }

// The satellites the protocol can carry, used first, then the strongest:
// every one it can number, whether or not the receiver gave its elevation
// and azimuth (a receiver that leaves them out still fixes from them).
std::vector<const GpsdSatellite*> Carried(const GpsdReport& r) {
  std::vector<const GpsdSatellite*> out;
  for (const GpsdSatellite& s : r.sky) {
    if (ReceiverSatelliteNumber(s.prn) != 0) out.push_back(&s);
  }
  std::stable_sort(out.begin(), out.end(), [](const GpsdSatellite* a, const GpsdSatellite* b) {
    if (a->used != b->used) return a->used;
    return ValueOrZero(a->signalDbHz) > ValueOrZero(b->signalDbHz);
  });
  if (out.size() > kMostMeasurements) out.resize(kMostMeasurements);
  return out;
}

std::string Measurement(const GpsdReport& r, const GpsdSatellite& s, int left, int channel) {
  rf::MeasurementFields m;
  m.left = left;
  m.prn = ReceiverSatelliteNumber(s.prn);
  // An elevation or azimuth not given (or below the horizon) is 0, which
  // the satellite page takes for a satellite it cannot place in the sky.
  const double elevation = Within(s.elevationDeg, 0.0, 90.0);
  const double azimuth = Within(s.azimuthDeg, 0.0, 360.0);
  m.elevationDeg = Finite(elevation) ? static_cast<int>(std::lround(elevation)) : 0;
  // 360 degrees is north again; the field holds the azimuth halved.
  m.azimuthDeg = Finite(azimuth) ? static_cast<int>(std::lround(azimuth)) % 360 : 0;
  m.channel = channel;
  m.lockStatus = s.used ? kLockUsed : 0;
  const double signal = Within(s.signalDbHz, 0.0, kMostSignal);
  m.signal = Finite(signal) ? static_cast<int>(std::lround(signal)) : 0;
  if (const GpsdMeasurement* raw = RawOf(r, s.prn)) {
    m.code = ValueOrZero(raw->pseudorangeM);
    m.carrier = ValueOrZero(raw->carrierCycles);
    m.dopplerHz = ValueOrZero(Within(raw->dopplerHz, -80000.0, 80000.0));
    m.rangeWord = rf::DopplerRangeWord(m.dopplerHz);  // what a raw-data session records
  }
  return rf::McaOf(m);
}

// A measurement that only fills the epoch up to the fewest of a fix: a
// number no satellite has, on no channel, with nothing measured.
std::string StandIn(int left) {
  rf::MeasurementFields m;
  m.left = left;
  m.prn = kStandInSatellite;
  m.channel = 0;
  return rf::McaOf(m);
}

// gpsd's count of the satellites used, or of the SKY report's used ones
// (of every system) when that is more; -1 when gpsd said neither.
int SatellitesUsed(const GpsdReport& r) {
  int used = 0;
  for (const GpsdSatellite& s : r.sky) used += s.used ? 1 : 0;
  return std::max(used, r.satellitesUsed);
}

}  // namespace

std::string EmptyPositionOf(double utcSeconds) {
  rf::PositionFields p;
  const double day = kSecondsPerDay;
  const double ofDay = Finite(utcSeconds) ? std::fmod(std::fmod(utcSeconds, day) + day, day) : 0.0;
  const int whole = static_cast<int>(ofDay);
  p.utc.hour = whole / kSecondsPerHour;
  p.utc.minute = whole / kSecondsPerMinute % 60;
  p.utc.second = std::floor((ofDay - whole + whole % kSecondsPerMinute) * 100.0) / 100.0;
  return rf::PosOf(p);
}

int ReceiverSatelliteNumber(int prn) {
  if (prn >= 1 && prn <= kLastSbasNumber) return prn;
  if (prn >= kFirstSbasPrn && prn <= kLastSbasPrn) return prn - kSbasNumberOffset;
  return 0;
}

std::vector<ReceiverMessage> ReceiverMessagesOf(const GpsdReport& r, int defaultLeapSeconds) {
  std::vector<ReceiverMessage> out;
  const int leap = r.leapSeconds > 0 && r.leapSeconds < 100 ? r.leapSeconds : defaultLeapSeconds;
  const double gps = r.utcSeconds - kGpsEpochUnixSeconds + leap;
  if (!Finite(gps) || gps < 0.0 || gps / kSecondsPerWeek >= kFirstWeekNotCarried) return out;
  rf::EpochState state;
  state.gpsWeek = static_cast<int>(gps / kSecondsPerWeek);
  state.gpsSeconds = gps - state.gpsWeek * double(kSecondsPerWeek);
  state.leapSeconds = leap;
  const bool fix = HasFix(r);
  const std::vector<const GpsdSatellite*> carried = Carried(r);

  rf::PositionFields p;
  p.utc = rf::UtcOf(state);
  if (fix) {
    p.mode = r.differential ? '1' : '0';
    p.satellites = std::clamp(SatellitesUsed(r), r.mode == 3 ? kFewestOf3d : kFewestOf2d, kMostSatellitesField);
    p.latitudeDeg = r.latitudeDeg + 0.0;
    p.longitudeDeg = r.longitudeDeg + 0.0;
    p.heightM = Within(r.heightM, -kMostFiveDigits, kMostFiveDigits);
    p.speedKmh = Within(r.speedMps * kKmhPerMps, 0.0, kMostFiveDigits);
    p.courseDeg = Within(r.courseDeg, 0.0, 360.0);
    p.hdop = Within(r.hdop, 0.0, kMostTwoDigits);
    if (r.mode == 3) {
      // A VDOP of 0 with a PDOP marks a 2D fix: a 3D fix without a VDOP
      // goes without its PDOP too.
      p.vdop = Dop(r.vdop);
      p.pdop = Finite(p.vdop) ? Within(r.pdop, 0.0, kMostTwoDigits) : NAN;
    } else {
      p.pdop = Finite(Within(r.pdop, 0.0, kMostTwoDigits)) ? Dop(r.pdop) : Dop(r.hdop);
    }
  }
  out.push_back({"POS", rf::PosOf(p)});
  const int named = static_cast<int>(carried.size());
  const int count = fix && !r.skyReported ? std::max(named, static_cast<int>(kFewestMeasurementsOfAFix)) : named;
  for (int i = 0; i < named; ++i) out.push_back({"MCA", Measurement(r, *carried[size_t(i)], count - 1 - i, i + 1)});
  for (int i = named; i < count; ++i) out.push_back({"MCA", StandIn(count - 1 - i)});
  if (fix) {
    state.latitudeDeg = r.latitudeDeg;
    state.longitudeDeg = r.longitudeDeg;
    state.heightM = Finite(p.heightM) ? p.heightM : 0.0;
    out.push_back({"PBN", rf::Pbn(state)});
  }
  out.push_back({"ZDA", rf::Zda(state)});
  return out;
}

}  // namespace ostrel::desktop
