// Writers of the GNSS receiver's frames, for the receiver emulator, the gpsd
// bridge and the tests (header-only). They are written from the frame
// layouts alone and share no code with the program's frame reader (only
// the program's constants: the degree, the Earth's mean radius, the GPS
// week, the day and hour, the nautical mile):
//  - text sentences "$<body>*hh\r\n" with the NMEA XOR checksum (or none, or
//    lower-case digits);
//  - binary responses "$PKVRR,<NAM>,<data><checksum>\r\n": one XOR byte for
//    MCA and MPC, a two-byte big-endian sum of the data's big-endian 16-bit
//    words for the others;
//  - one second's epoch of a scripted trajectory: GGA, RMC, POS, one MCA per
//    satellite, PBN, ZDA;
//  - the receiver's side of the set-up dialogue (ReceiverDialogue): replies
//    to the handheld's queries and settings, the messages switched on.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "frame/base/gps_time.h"
#include "frame/base/time_units.h"
#include "frame/base/unit_lengths.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel::receiver_frames {

enum class Hex { kUpper, kLower, kNone };

inline uint8_t XorOf(std::string_view bytes) {
  uint8_t x = 0;
  for (char c : bytes) x ^= static_cast<uint8_t>(c);
  return x;
}

// body is everything between the '$' and the '*'.
inline std::string Sentence(std::string_view body, Hex hex = Hex::kUpper) {
  std::string out = "$" + std::string(body);
  if (hex != Hex::kNone) {
    char digits[4];
    std::snprintf(digits, sizeof digits, hex == Hex::kUpper ? "%02X" : "%02x", XorOf(body));
    out += "*";
    out += digits;
  }
  return out + "\r\n";
}

// The binary responses: their name, data bytes and checksum bytes.
struct BinaryLayout {
  const char* name;
  size_t dataBytes;
  size_t checksumBytes;
};
inline constexpr BinaryLayout kBinaryLayouts[] = {
    {"MCA", 36, 1},  {"MPC", 94, 1}, {"MBN", 40, 2}, {"PBN", 54, 2},
    {"SNV", 130, 2}, {"SNG", 80, 2}, {"SNW", 68, 2}, {"ION", 74, 2},
};

inline const BinaryLayout* FindLayout(std::string_view name) {
  for (const BinaryLayout& layout : kBinaryLayouts) {
    if (name == layout.name) return &layout;
  }
  return nullptr;
}

inline std::string BinaryChecksum(std::string_view data, size_t checksumBytes) {
  if (checksumBytes == 1) return std::string(1, static_cast<char>(XorOf(data)));
  uint16_t sum = 0;
  for (size_t i = 0; i < data.size(); i += 2) {
    uint16_t high = static_cast<uint8_t>(data[i]);
    uint16_t low = i + 1 < data.size() ? static_cast<uint8_t>(data[i + 1]) : 0;
    sum = static_cast<uint16_t>(sum + (high << 8 | low));
  }
  return std::string{static_cast<char>(sum >> 8), static_cast<char>(sum & 0xFF)};
}

// A binary response of the named type; data is padded with zeros or cut to
// the type's data length. Empty for a name that is no binary response.
inline std::string BinaryFrame(std::string_view name, std::string data) {
  const BinaryLayout* layout = FindLayout(name);
  if (layout == nullptr) return {};
  data.resize(layout->dataBytes, '\0');
  return "$PKVRR," + std::string(name) + "," + data + BinaryChecksum(data, layout->checksumBytes) + "\r\n";
}

// Big-endian field writers.
inline void PutBe(std::string& out, uint64_t value, int width) {
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
inline void PutF64(std::string& out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutBe(out, bits, 8);
}

// One satellite in view.
struct SatelliteInView {
  int prn;
  int elevationDeg;
  int azimuthDeg;
  int snr;
};

// The receiver's state for one epoch.
struct EpochState {
  double latitudeDeg = 48.117300;
  double longitudeDeg = 11.516667;
  double heightM = 545.4;
  double speedMps = 1.5;
  double courseDeg = 84.4;
  // Standing (speed 0), it still reports courseDeg, the course it last
  // moved on; otherwise a standing receiver reports no course.
  bool keepsCourse = false;
  int gpsWeek = 2300;
  double gpsSeconds = kHalfWeek;  // seconds of week
  int leapSeconds = 18;
  std::vector<SatelliteInView> satellites = {
      {3, 61, 85, 44}, {6, 42, 140, 41}, {9, 33, 201, 39}, {17, 70, 310, 46}, {28, 15, 45, 33},
  };
};

struct Calendar {
  int year, month, day, hour, minute;
  double second;
};

// UTC of a GPS week and seconds (days counted from 1980-01-06).
inline Calendar UtcOf(const EpochState& s) {
  double utc = s.gpsWeek * double(kSecondsPerWeek) + s.gpsSeconds - s.leapSeconds;
  long days = static_cast<long>(std::floor(utc / double(kSecondsPerDay)));
  double secondOfDay = utc - days * double(kSecondsPerDay);
  // Civil date from days since 1970-01-01 (1980-01-06 is day 3657).
  long z = days + 3657 + 719468;
  long era = z / 146097;
  long doe = z - era * 146097;
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  int hour = static_cast<int>(secondOfDay / kSecondsPerHour);
  int minute = static_cast<int>((secondOfDay - hour * kSecondsPerHour) / kSecondsPerMinute);
  return {year, month, day, hour, minute, secondOfDay - hour * kSecondsPerHour - minute * kSecondsPerMinute};
}

inline std::string Format(const char* format, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

inline std::string TimeField(const Calendar& c) { return Format("%02d%02d%05.2f", c.hour, c.minute, c.second); }

inline std::string LatitudeField(double deg) {
  double a = std::fabs(deg);
  int d = static_cast<int>(a);
  return Format("%02d%09.6f,%c", d, (a - d) * 60.0, deg < 0 ? 'S' : 'N');
}

inline std::string LongitudeField(double deg) {
  double a = std::fabs(deg);
  int d = static_cast<int>(a);
  return Format("%03d%09.6f,%c", d, (a - d) * 60.0, deg < 0 ? 'W' : 'E');
}

inline std::string Gga(const EpochState& s) {
  return Sentence("GPGGA," + TimeField(UtcOf(s)) + "," + LatitudeField(s.latitudeDeg) + "," +
                  LongitudeField(s.longitudeDeg) +
                  Format(",1,%02zu,0.9,%.1f,M,47.0,M,,", s.satellites.size(), s.heightM));
}

// The course field: empty for a receiver that stands (it has no course),
// unless it keeps the course it last moved on.
inline std::string CourseField(const EpochState& s, const char* format) {
  return s.speedMps == 0.0 && !s.keepsCourse ? std::string() : Format(format, s.courseDeg);
}

inline std::string Rmc(const EpochState& s) {
  Calendar c = UtcOf(s);
  return Sentence("GPRMC," + TimeField(c) + ",A," + LatitudeField(s.latitudeDeg) + "," +
                  LongitudeField(s.longitudeDeg) + Format(",%.1f,", s.speedMps * double(kSecondsPerHour) / kMetresPerNauticalMile) +
                  CourseField(s, "%.1f") + Format(",%02d%02d%02d,,,A", c.day, c.month, c.year % 100));
}

inline std::string Zda(const EpochState& s) {
  Calendar c = UtcOf(s);
  return Sentence("GPZDA," + TimeField(c) + Format(",%02d,%02d,%04d,00,00", c.day, c.month, c.year));
}

// "$PKVRR,POS": mode, satellites, time, position, height, (empty), course
// (empty while standing), speed in km/h, vertical velocity, PDOP, HDOP,
// VDOP, TDOP.
inline std::string Pos(const EpochState& s) {
  return Sentence("PKVRR,POS," + Format("0,%02zu,", s.satellites.size()) + TimeField(UtcOf(s)) + "," +
                  LatitudeField(s.latitudeDeg) + "," + LongitudeField(s.longitudeDeg) +
                  Format(",%+.3f,,", s.heightM) + CourseField(s, "%.3f") +
                  Format(",%.3f,%+.3f,1.8,0.9,1.5,1.0", s.speedMps * 3.6, 0.0));
}

// A position sentence whose values may be missing: a value that is not
// finite is an empty field (the handheld reads it as 0); without latitude or
// longitude both position fields are empty.
struct PositionFields {
  char mode = '0';  // '1': corrected
  int satellites = 0;
  Calendar utc{};
  double latitudeDeg = NAN;
  double longitudeDeg = NAN;
  double heightM = NAN;
  double courseDeg = NAN;
  double speedKmh = NAN;
  double vertical = NAN;
  double pdop = NAN;
  double hdop = NAN;
  double vdop = NAN;
  double tdop = NAN;
};

inline std::string FieldOrEmpty(double value, const char* format) {
  return std::isfinite(value) ? Format(format, value) : std::string();
}

inline std::string PosOf(const PositionFields& p) {
  const bool position = std::isfinite(p.latitudeDeg) && std::isfinite(p.longitudeDeg);
  const std::string where = position ? LatitudeField(p.latitudeDeg) + "," + LongitudeField(p.longitudeDeg) : ",,,";
  return Sentence("PKVRR,POS," + Format("%c,%02d,", p.mode, p.satellites) + TimeField(p.utc) + "," + where + "," +
                  FieldOrEmpty(p.heightM, "%+.3f") + ",," + FieldOrEmpty(p.courseDeg, "%.3f") + "," +
                  FieldOrEmpty(p.speedKmh, "%.3f") + "," + FieldOrEmpty(p.vertical, "%+.3f") + "," +
                  FieldOrEmpty(p.pdop, "%.1f") + "," + FieldOrEmpty(p.hdop, "%.1f") + "," +
                  FieldOrEmpty(p.vdop, "%.1f") + "," + FieldOrEmpty(p.tdop, "%.1f"));
}

// One measurement of given values: the code and carrier values as they
// are (0: none), the Doppler in hertz as its sign and magnitude in units of
// 0.01 (bits 0 to 22, sign in bit 23).
struct MeasurementFields {
  int left = 0;  // measurements still to come this epoch
  int prn = 0;
  int elevationDeg = 0;
  int azimuthDeg = 0;
  int channel = 1;
  int lockStatus = 0;  // 24: used
  int signal = 0;
  double code = 0.0;
  double carrier = 0.0;
  double dopplerHz = 0.0;
  // The 32-bit range word, which the raw-data recorder copies as the epoch's
  // Doppler: the stand-ins put the Doppler there in millihertz
  // (docs/raw_data.md).
  int32_t rangeWord = 0;
};

// The range word of a Doppler (Hz) in millihertz, saturated.
inline int32_t DopplerRangeWord(double dopplerHz) {
  const double millihertz = std::clamp(dopplerHz * 1000.0, double(INT32_MIN), double(INT32_MAX));
  return std::isfinite(millihertz) ? static_cast<int32_t>(std::lround(millihertz)) : 0;
}

inline std::string McaOf(const MeasurementFields& m) {
  std::string d;
  PutBe(d, 0, 2);
  PutBe(d, static_cast<uint64_t>(m.left), 1);
  PutBe(d, static_cast<uint64_t>(m.prn), 1);
  PutBe(d, static_cast<uint64_t>(m.elevationDeg), 1);
  PutBe(d, static_cast<uint64_t>(m.azimuthDeg / 2), 1);
  PutBe(d, static_cast<uint64_t>(m.channel), 1);
  PutBe(d, 0, 1);  // status
  PutBe(d, static_cast<uint64_t>(m.lockStatus), 1);
  PutBe(d, 0, 1);
  PutBe(d, static_cast<uint64_t>(m.signal), 1);
  PutBe(d, 0, 1);
  PutF64(d, m.code);
  PutF64(d, m.carrier);
  PutBe(d, static_cast<uint32_t>(m.rangeWord), 4);
  const double hundredths = std::fabs(m.dopplerHz) * 100.0;
  const uint32_t magnitude = hundredths < double(0x7FFFFF) ? static_cast<uint32_t>(std::lround(hundredths)) : 0x7FFFFF;
  PutBe(d, magnitude | (m.dopplerHz < 0.0 ? 0x800000u : 0u), 4);
  return BinaryFrame("MCA", d);
}

// One measurement; left counts the measurements still to come this epoch.
inline std::string Mca(const SatelliteInView& sat, int left, int channel, double gpsSeconds) {
  std::string d;
  PutBe(d, 0, 2);
  PutBe(d, static_cast<uint64_t>(left), 1);
  PutBe(d, static_cast<uint64_t>(sat.prn), 1);
  PutBe(d, static_cast<uint64_t>(sat.elevationDeg), 1);
  PutBe(d, static_cast<uint64_t>(sat.azimuthDeg / 2), 1);
  PutBe(d, static_cast<uint64_t>(channel), 1);
  PutBe(d, 0, 1);   // status
  PutBe(d, 24, 1);  // lock status: used
  PutBe(d, 0, 1);
  PutBe(d, static_cast<uint64_t>(sat.snr), 1);
  PutBe(d, 0, 1);
  PutF64(d, 2.0e7 + sat.prn * 1000.0 + gpsSeconds);  // code
  PutF64(d, 1.05e8 + sat.prn * 5000.0);              // carrier
  PutBe(d, static_cast<uint32_t>(sat.prn * 1000), 4);
  PutBe(d, 125, 4);  // Doppler 1.25
  return BinaryFrame("MCA", d);
}

inline void Ecef(const EpochState& s, double& x, double& y, double& z) {
  constexpr double kA = kWgs84A;
  constexpr double kF = 1.0 / kWgs84InverseFlattening;
  constexpr double kE2 = kF * (2.0 - kF);
  double lat = s.latitudeDeg * kDegToRad;
  double lon = s.longitudeDeg * kDegToRad;
  double n = kA / std::sqrt(1.0 - kE2 * std::sin(lat) * std::sin(lat));
  x = (n + s.heightM) * std::cos(lat) * std::cos(lon);
  y = (n + s.heightM) * std::cos(lat) * std::sin(lon);
  z = (n * (1.0 - kE2) + s.heightM) * std::sin(lat);
}

inline std::string Pbn(const EpochState& s) {
  std::string d;
  PutBe(d, static_cast<uint32_t>(std::llround(s.gpsSeconds * 1000.0)), 4);
  d += "GPS ";
  double x, y, z;
  Ecef(s, x, y, z);
  PutF64(d, x);
  PutF64(d, y);
  PutF64(d, z);
  return BinaryFrame("PBN", d);  // the remaining fields stay zero
}

// One second of output, in the receiver's order.
inline std::string Epoch(const EpochState& s) {
  std::string out = Gga(s) + Rmc(s) + Pos(s);
  int count = static_cast<int>(s.satellites.size());
  for (int i = 0; i < count; ++i) out += Mca(s.satellites[size_t(i)], count - 1 - i, i + 1, s.gpsSeconds);
  return out + Pbn(s) + Zda(s);
}

// Moves the state on by seconds along its course at its speed.
inline void Advance(EpochState& s, double seconds) {
  double distance = s.speedMps * seconds;
  s.latitudeDeg += distance * std::cos(s.courseDeg * kDegToRad) / kEarthMeanRadius / kDegToRad;
  s.longitudeDeg += distance * std::sin(s.courseDeg * kDegToRad) / (kEarthMeanRadius * std::cos(s.latitudeDeg * kDegToRad)) / kDegToRad;
  s.gpsSeconds += seconds;
  if (s.gpsSeconds >= double(kSecondsPerWeek)) {
    s.gpsSeconds -= double(kSecondsPerWeek);
    ++s.gpsWeek;
  }
}

// The receiver's side of the set-up dialogue. Commands are lines without
// their CR LF. At power-on it streams the epoch messages; "NME,ALL,x,OFF"
// stops them all and "NME,<NAM>,x,ON" (or OFF) switches one. A setting for
// another port than its own, or a known command with other fields than the
// handheld sends, is refused with a NAK.
struct ReceiverDialogue {
  int baudCode = 8;
  char port = 'A';
  std::string sbasReply = "AUT,Y";  // empty: the SBAS query goes unanswered
  std::vector<std::string> enabled = {"GGA", "RMC", "POS", "MCA", "PBN", "ZDA"};
  int almanacRequests = 0;
  int observationResets = 0;

  bool IsEnabled(std::string_view name) const {
    return std::find(enabled.begin(), enabled.end(), name) != enabled.end();
  }

  // The reply to one command line; newBaudCode receives the code of a speed
  // to take once the reply has gone, or -1. A command is "$PKVRQ,<CODE>" or
  // "$PKVRS,<CODE>", CODE three upper-case letters, then its fields after
  // commas; the codes it knows are answered when their fields are as the
  // handheld sends them and refused (NAK) otherwise, any other code is
  // acknowledged, and a line that is no command goes unanswered.
  std::string Answer(std::string_view line, int& newBaudCode) {
    newBaudCode = -1;
    std::vector<std::string_view> f;
    for (size_t at = 0;;) {
      const size_t comma = line.find(',', at);
      f.push_back(line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
      if (comma == std::string_view::npos) break;
      at = comma + 1;
    }
    const bool query = f[0] == "$PKVRQ";
    if ((!query && f[0] != "$PKVRS") || f.size() < 2 || f[1].size() != 3 ||
        !std::all_of(f[1].begin(), f[1].end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
      return {};
    const std::string_view code = f[1];
    const std::string ours(1, port);
    if (query && code == "PRT")
      return f.size() == 2 ? Sentence(Format("PKVRR,PRT,%c,%d,8,N,1", port, baudCode)) : Acknowledge(code, false);
    if (query && code == "SBA") {
      if (f.size() != 2) return Acknowledge(code, false);
      return sbasReply.empty() ? std::string() : Sentence("PKVRR,SBA," + sbasReply);
    }
    if (query && code == "ALM") {
      const bool mine = f.size() == 3 && f[2] == ours;
      if (mine) ++almanacRequests;
      return Acknowledge(code, mine);
    }
    if (!query && code == "OBI" && f.size() == 3 && f[2] == "RST") ++observationResets;
    if (!query && code == "SPD") {
      const bool mine = f.size() == 4 && f[2] == ours && f[3].size() == 1 && f[3][0] >= '0' && f[3][0] <= '9';
      if (mine) newBaudCode = f[3][0] - '0';
      return Acknowledge(code, mine);
    }
    if (!query && code == "NME") return SwitchMessage(f);
    return Acknowledge(code, true);
  }

 private:
  static std::string Acknowledge(std::string_view code, bool ok) {
    return Sentence(std::string(ok ? "PKVRR,ACK," : "PKVRR,NAK,") + std::string(code));
  }

  // "$PKVRS,NME,<NAM>,<port>,ON|OFF" (NAM three characters, perhaps ALL).
  std::string SwitchMessage(const std::vector<std::string_view>& f) {
    const bool mine = f.size() == 5 && f[2].size() == 3 && f[3] == std::string(1, port);
    const bool on = mine && f[4] == "ON", off = mine && f[4] == "OFF";
    if (!on && !off) return Acknowledge(f[1], false);
    const std::string name(f[2]);
    if (name == "ALL") {
      if (off) enabled.clear();
    } else if (on && !IsEnabled(name)) {
      enabled.push_back(name);
    } else if (off) {
      enabled.erase(std::remove(enabled.begin(), enabled.end(), name), enabled.end());
    }
    return Acknowledge(f[1], true);
  }
};

}  // namespace ostrel::receiver_frames
