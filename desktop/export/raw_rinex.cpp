#include "desktop/export/raw_rinex.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "desktop/export/rinex_fields.h"
#include "desktop/export/rinex_navigation.h"
#include "frame/base/gps_time.h"
#include "geodesy/datums/geodesy_constants.h"
#include "gis/raw/raw_file_reader.h"
#include "navigation/almanac/gps_prn.h"

namespace ostrel::desktop {
namespace {

using rinex::AppendFixed;
using rinex::AppendHeaderLine;
using rinex::AppendInteger;
using rinex::Calendar;
using rinex::CalendarOf;

constexpr double kSemicircle = kGpsPi;  // radians, as the navigation message scales them
constexpr double kPhaseFractions = 2000.0;
constexpr double kDopplerUnit = 0.01;  // Hz
constexpr double kCentimetre = 0.01;
constexpr double kLongestGpsRange = 3.0e7;  // metres; a GEO's is longer
constexpr int kWeekBits = 11;
// The latest GPS week a header may name (the year 2555): the epochs' weeks
// and times stay within the calendar's reach.
constexpr uint32_t kLastHeaderWeek = 30000;
constexpr int kSbasFirstRinexNumber = 19;  // raw satellite n of an SBAS GEO is S(n + 19)
constexpr size_t kIonosphereValues = 8;
constexpr int kEventMoving = 2, kEventNewSite = 3;
constexpr char kUnknownSite[] = "????";
// Observation values (F14.3), antenna heights and positions (F14.4), the
// interval (F10.3), navigation numbers (D19.12).
constexpr int kValueWidth = 14, kValueDecimals = 3, kHeightDecimals = 4;
constexpr int kIntervalWidth = 10, kIntervalDecimals = 3;
constexpr int kNavigationWidth = 19, kNavigationDecimals = 12;
constexpr int kSatelliteNames = 64;  // G01..G32 and S19..S50 as bits of a set

struct Site {
  int kind = 0;  // 0 static occupation, 1 moving
  std::string id;
  std::string description;
  bool antenna = false;
  double slant = 0.0, vertical = 0.0;
  double secondsOfWeek = 0.0;
};

// "G03", "S20": a system letter and two digits.
using SatelliteName = std::array<char, 3>;

struct Observation {
  SatelliteName satellite{};
  double code = 0.0, phase = 0.0, doppler = 0.0;
  int snr = 0;
};

// An epoch's time and its first position.
struct EpochTime {
  int week = 0;
  double seconds = 0.0;
};

}  // namespace

// What the file holds apart from the epochs' measurements, which are read
// again from the file as the body is written (a read of the file costs
// less than keeping them all).
struct RinexObservationPlan {
  RawFileHeader header;
  size_t epochs = 0;
  EpochTime first, last;
  double interval = 0.0;  // the shortest step between epochs; 0 with fewer than two
  double x = 0.0, y = 0.0, z = 0.0;  // the first epoch's position
  std::vector<std::pair<size_t, Site>> sites;  // before the epoch of that index
  std::vector<RawEfil> efils;
  std::vector<double> ionosphere;
  std::bitset<kSatelliteNames> satellites;
  size_t blanked = 0;  // measurements beyond their fields
};

namespace {

using Collected = RinexObservationPlan;

bool FitsValueField(double value, int decimals = kValueDecimals) {
  // Below a billion any value of three decimals fits: "-999999999.999".
  constexpr double kFitsBelow = 1e9;
  if (decimals == kValueDecimals && std::fabs(value) < kFitsBelow) return true;
  char room[kValueWidth];
  return rinex::FormatFixed(room, value, kValueWidth, decimals) > 0;
}

std::string Readable(int week, double seconds) {
  const Calendar c = CalendarOf(week, seconds);
  std::string text;
  AppendInteger(text, c.year, 4, '0');
  text += '-';
  AppendInteger(text, c.month, 2, '0');
  text += '-';
  AppendInteger(text, c.day, 2, '0');
  text += ' ';
  AppendInteger(text, c.hour, 2, '0');
  text += ':';
  AppendInteger(text, c.minute, 2, '0');
  text += ':';
  AppendFixed(text, c.second, 6, 3);
  std::replace(text.end() - 6, text.end(), ' ', '0');
  return text + " GPS";
}

// "  2024     2     7    12     0    0.0000000     GPS": TIME OF FIRST OBS.
std::string ObservationTime(const Calendar& c) {
  std::string text;
  for (int part : {c.year, c.month, c.day, c.hour, c.minute}) AppendInteger(text, part, 6);
  AppendFixed(text, c.second, 13, 7);
  return text + "     GPS";
}

// "%FTR=kind,site,description": the occupation.
void ReadSiteLine(std::string_view line, Site& site) {
  constexpr size_t kValues = 5;
  site.kind = std::atoi(std::string(line.substr(kValues)).c_str());
  const size_t first = line.find(',', kValues);
  if (first == std::string::npos) return;
  const size_t second = line.find(',', first + 1);
  site.id = std::string(line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
  if (second != std::string::npos) site.description = std::string(line.substr(second + 1));
}

// "%ANT=slant,offset,vertical,,": a height that fits no field (damaged, or
// no height) is not taken.
void ReadAntennaLine(std::string_view line, Site& site) {
  double slant = 0.0, offset = 0.0, vertical = 0.0;
  if (std::sscanf(std::string(line.substr(5)).c_str(), "%lf,%lf,%lf", &slant, &offset, &vertical) == 3 &&
      FitsValueField(vertical, kHeightDecimals) && FitsValueField(slant, kHeightDecimals)) {
    site.antenna = true;
    site.slant = slant;
    site.vertical = vertical;
  }
}

Site ReadSite(const RawComment& comment) {
  Site site;
  site.secondsOfWeek = comment.time;
  const std::string_view text = comment.text;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 2;
    if (line.starts_with("%FTR=")) ReadSiteLine(line, site);
    if (line.starts_with("%ANT=")) ReadAntennaLine(line, site);
  }
  return site;
}

void AppendHeights(std::string& out, double vertical) {
  std::string content;
  for (double v : {vertical, 0.0, 0.0}) AppendFixed(content, v, kValueWidth, kHeightDecimals);
  AppendHeaderLine(out, content, "ANTENNA: DELTA H/E/N");
}

// The antenna records of a site: the vertical height, or a note of the
// slant height (its reduction to the vertical needs the antenna's radius,
// which the file does not hold).
void AppendAntennaLines(std::string& out, const Site& site) {
  if (!site.antenna) return;
  AppendHeights(out, site.vertical);
  if (site.slant <= 0.0) return;
  std::string note = "slant antenna height ";
  rinex::AppendFixedNumber(note, site.slant, kValueDecimals);
  AppendHeaderLine(out, note + " m, not reduced", "COMMENT");
}

SatelliteName Named(char system, int number) { return {system, char('0' + number / 10), char('0' + number % 10)}; }

SatelliteName NameOf(int rawNumber, double code) {
  if (code > kLongestGpsRange) return Named('S', rawNumber + kSbasFirstRinexNumber);
  return Named('G', rawNumber == 0 ? kLastGpsPrn : rawNumber);
}

// The bit of a satellite in Collected::satellites: G01..G32 0..31,
// S19..S50 32..63.
size_t SatelliteBit(const SatelliteName& name) {
  const int number = (name[1] - '0') * 10 + (name[2] - '0');
  return name[0] == 'G' ? size_t(number - 1) : size_t(kLastGpsPrn + number - kSbasFirstRinexNumber);
}

// The epoch's week from its low bits and the header's full week (at most
// kLastHeaderWeek): the one within half a cycle of the header's, at or
// after the header's less half a cycle.
int FullWeek(uint32_t headerWeek, int epochWeek) {
  const int64_t header = headerWeek;
  const int64_t cycle = int64_t{1} << kWeekBits, half = cycle / 2;
  int64_t week = header - (header & (cycle - 1)) + (epochWeek & (cycle - 1));
  if (week < header - half) week += cycle;
  if (week >= header + half) week -= cycle;
  return int(week);
}

// A measurement that does not fit its F14.3 field (damaged: a code range of
// 1e10 m, a carrier of NaN) is one not made; counted in blanked.
double Measured(double value, size_t& blanked) {
  if (value == 0.0 || FitsValueField(value)) return value;
  ++blanked;
  return 0.0;
}

Observation ObservationOf(const RawEpochSatellite& s, size_t& blanked) {
  Observation o;
  o.satellite = NameOf(s.satellite, s.code);
  o.code = Measured(s.code, blanked);
  const double phase = double(s.wholeCycles) + s.phaseFraction / kPhaseFractions;
  o.phase = Measured(s.negativePhase ? -phase : phase, blanked);
  o.doppler = Measured(double(s.doppler) * kDopplerUnit, blanked);
  o.snr = s.signal;
  return o;
}

EpochTime TimeOf(const RawEpoch& e, uint32_t headerWeek) { return {FullWeek(headerWeek, e.week), e.milliseconds / 1000.0}; }

// The epoch's observations in satellite order: into `out` (room for 64, the
// most an epoch record counts), their number returned.
constexpr size_t kMostObservations = 64;
size_t ObservationsOf(const RawEpoch& e, size_t& blanked, Observation* out) {
  size_t n = 0;
  for (const RawEpochSatellite& s : e.satellites) {
    if (n == kMostObservations) break;
    const Observation o = ObservationOf(s, blanked);
    // A receiver without raw measurements (one served through gpsd, say)
    // leaves them 0; a satellite with not even a signal is no observation.
    if (o.code == 0.0 && o.phase == 0.0 && o.doppler == 0.0 && o.snr == 0) continue;
    // In satellite order, a later one of a name after the earlier.
    size_t at = n++;
    for (; at > 0 && o.satellite < out[at - 1].satellite; --at) out[at] = out[at - 1];
    out[at] = o;
  }
  return n;
}

// The "IREC" block's eight big-endian doubles.
std::vector<double> IonosphereOf(const RawBlock& block) {
  std::vector<double> values;
  for (size_t i = 0; i < kIonosphereValues; ++i) {
    uint64_t bits = 0;
    for (size_t b = 0; b < 8; ++b) bits = bits << 8 | block.bytes[8 * i + b];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    values.push_back(value);
  }
  return values;
}

// The records after the header (the header checked already).
void Collect(const RawFileRecord& r, Collected& c) {
  if (const auto* epoch = std::get_if<RawEpoch>(&r.value)) {
    const EpochTime time = TimeOf(*epoch, c.header.week);
    if (c.epochs == 0) {
      c.first = time;
      c.x = double(epoch->x) * kCentimetre;
      c.y = double(epoch->y) * kCentimetre;
      c.z = double(epoch->z) * kCentimetre;
    } else {
      const double step = double(time.week - c.last.week) * kSecondsPerWeek + time.seconds - c.last.seconds;
      if (step > 0.0 && (c.interval == 0.0 || step < c.interval)) c.interval = step;
    }
    c.last = time;
    ++c.epochs;
    Observation observations[kMostObservations];
    const size_t n = ObservationsOf(*epoch, c.blanked, observations);
    for (size_t i = 0; i < n; ++i) c.satellites.set(SatelliteBit(observations[i].satellite));
  } else if (const auto* comment = std::get_if<RawComment>(&r.value)) {
    Site site = ReadSite(*comment);
    if (!site.id.empty() || site.antenna) c.sites.emplace_back(c.epochs, std::move(site));
  } else if (const auto* efil = std::get_if<RawEfil>(&r.value)) {
    if (efil->satellite >= 1 && efil->satellite <= kLastGpsPrn && efil->ephemeris.week > 0) c.efils.push_back(*efil);
  } else if (const auto* block = std::get_if<RawBlock>(&r.value)) {
    if (block->tag == "IREC" && block->bytes.size() >= kIonosphereValues * 8) c.ionosphere = IonosphereOf(*block);
  }
}

// An observation line: the satellite, then code, phase and Doppler each as
// F14.3 with the loss-of-lock blank and the signal-strength digit (1..9 of
// the signal in dB-Hz), then the signal itself as F14.3; the blanks at its
// end dropped. A value of 0 is a measurement the receiver did not make:
// left blank, as the format has it for no observation, never written as a
// value. A value that fits no F14.3 field never comes here (Measured).
// Made in a line of its own and appended whole.
void AppendObservationLine(std::string& out, const Observation& o) {
  constexpr int kStrengthStep = 6, kLowestStrength = 1, kHighestStrength = 9;
  constexpr size_t kField = kValueWidth + 2;
  char line[3 + 4 * kField];
  std::memset(line, ' ', sizeof line);
  std::memcpy(line, o.satellite.data(), o.satellite.size());
  size_t end = o.satellite.size();
  const char strength = char('0' + std::clamp(o.snr / kStrengthStep, kLowestStrength, kHighestStrength));
  char* field = line + o.satellite.size();
  for (double value : {o.code, o.phase, o.doppler, double(o.snr)}) {
    const bool signal = field == line + o.satellite.size() + 3 * kField;
    if (value != 0.0 && rinex::PutFixed14_3(field, value)) {
      if (!signal) field[kValueWidth + 1] = strength;
      end = size_t(field - line) + (signal ? kValueWidth : kField);
    }
    field += kField;
  }
  out.append(line, end);
  out += '\n';
}

void AppendEpochLines(std::string& out, const EpochTime& time, const Observation* observations, size_t n) {
  out += "> ";
  rinex::AppendEpochTime(out, CalendarOf(time.week, time.seconds));
  out += "  0";
  AppendInteger(out, (long long)n, 3);
  out += '\n';
  for (size_t i = 0; i < n; ++i) AppendObservationLine(out, observations[i]);
}

// A site's event at its comment's time, in the week that puts it nearest to
// the epoch it stands by (the comment carries only seconds of week); at the
// epoch's own time when the comment's time is no time of a week.
void AppendEventLines(std::string& out, const Site& site, const EpochTime& by) {
  double seconds = site.secondsOfWeek;
  int week = by.week;
  if (!(seconds >= 0.0 && seconds < kSecondsPerWeek)) {
    seconds = by.seconds;
  } else {
    week += int(std::lround((by.seconds - seconds) / kSecondsPerWeek));
  }
  std::string records;
  if (!site.id.empty() && site.id != kUnknownSite) AppendHeaderLine(records, site.id, "MARKER NAME");
  if (!site.description.empty()) AppendHeaderLine(records, site.description, "COMMENT");
  AppendAntennaLines(records, site);
  const int flag = site.kind == 1 ? kEventMoving : kEventNewSite;
  out += "> ";
  rinex::AppendEpochTime(out, CalendarOf(week, seconds));
  out += "  ";
  AppendInteger(out, flag, 1);
  AppendInteger(out, (long long)std::count(records.begin(), records.end(), '\n'), 3);
  out += '\n';
  out += records;
}

// The eight lines of an ephemeris; nothing when a value fits no D19.12
// field (not a number, or beyond 1e100: a damaged record).
std::optional<std::string> EphemerisLines(const EphemerisBlockFields& e) {
  // The accuracy index as metres (2 m for index 0 and so on).
  static constexpr double kUraMetres[] = {2.4, 3.4, 4.85, 6.85, 9.65, 13.65, 24.0, 48.0,
                                          96.0, 192.0, 384.0, 768.0, 1536.0, 3072.0, 6144.0};
  const double accuracy = e.accuracy >= 0 && e.accuracy < 15 ? kUraMetres[e.accuracy] : 6144.0;
  // Three numbers after the time of clock, then rows of four, each line
  // without the blanks at its end; a field without a value is blank (the
  // codes on L2 and the L2 P data flag are not in the file).
  using Row = std::array<std::optional<double>, 4>;
  const Row rows[] = {
      {e.af0, e.af1, e.af2},
      {e.ephemerisIssue, e.crs, e.deltaN * kSemicircle, e.m0 * kSemicircle},
      {e.cuc, e.eccentricity, e.cus, e.rootA},
      {e.ephemerisTime, e.cic, e.omega0 * kSemicircle, e.cis},
      {e.i0 * kSemicircle, e.crc, e.omega * kSemicircle, e.omegaDot * kSemicircle},
      {e.iDot * kSemicircle, std::nullopt, e.week, std::nullopt},
      {accuracy, e.health, e.groupDelay, e.clockIssue},
      {e.subframeTime, e.fitInterval},
  };
  std::string out = "G";
  AppendInteger(out, e.satellite, 2, '0');
  const Calendar toc = CalendarOf(e.week, e.clockTime);
  out += ' ';
  AppendInteger(out, toc.year, 4, '0');
  for (int part : {toc.month, toc.day, toc.hour, toc.minute, int(std::lround(toc.second))}) {
    out += ' ';
    AppendInteger(out, part, 2, '0');
  }
  bool fits = true;
  for (const Row& row : rows) {
    const size_t from = out.size();
    if (&row != &rows[0]) out += "    ";
    for (const std::optional<double>& value : row) {
      if (value && rinex::AppendNavigationNumber(out, *value, kNavigationWidth, kNavigationDecimals)) continue;
      fits = fits && !value;
      out.append(kNavigationWidth, ' ');
    }
    rinex::TrimLineEnd(out, from);
    out += '\n';
  }
  if (!fits) return std::nullopt;
  return out;
}

// The file read whole into c, with a header of a week of a date first;
// false, and why in error, for any other.
bool CollectFile(const std::string& bytes, Collected& c, std::string& error) {
  bool first = true, headed = false, tooLate = false;
  const RawFileFaultReport report = ForEachRawRecord(bytes, [&](const RawFileRecord& r) {
    if (first) {
      first = false;
      const auto* header = std::get_if<RawFileHeader>(&r.value);
      headed = header != nullptr;
      if (headed) {
        c.header = *header;
        tooLate = header->week > kLastHeaderWeek;
      }
      return;
    }
    if (headed && !tooLate) Collect(r, c);
  });
  if (!headed) {
    error = bytes.empty() ? "an empty file" : "no raw-data header record at its start";
  } else if (report.fault != RawFileFault::kNone) {
    error = (report.fault == RawFileFault::kCutShort ? "cut short: " : "damaged: ") + report.problem;
  } else if (tooLate) {
    error = "damaged: its header names GPS week " + std::to_string(c.header.week) + " (0 to " +
            std::to_string(kLastHeaderWeek) + " are weeks of a date)";
  } else {
    return true;
  }
  return false;
}

// The systems of the observations: 'G', 'S' or both.
std::string Systems(const Collected& c) {
  const std::bitset<kSatelliteNames> gpsBits((uint64_t{1} << kLastGpsPrn) - 1);
  std::string systems;
  if ((c.satellites & gpsBits).any()) systems += 'G';
  if ((c.satellites & ~gpsBits).any()) systems += 'S';
  return systems;
}

// The first site when it came before the first epoch.
const Site* HeaderSite(const Collected& c) {
  return !c.sites.empty() && c.sites.front().first == 0 ? &c.sites.front().second : nullptr;
}

// The header lines from the marker to the antenna.
void AppendStationLines(std::string& h, const Collected& c) {
  const RawFileHeader& header = c.header;
  const Site* site = HeaderSite(c);
  if (site && !site->description.empty()) AppendHeaderLine(h, site->description, "COMMENT");
  const bool named = site && site->id != kUnknownSite && !site->id.empty();
  AppendHeaderLine(h, named ? site->id : header.site, "MARKER NAME");
  AppendHeaderLine(h, "", "OBSERVER / AGENCY");
  constexpr size_t kFieldColumns = 20;
  std::string receiver(kFieldColumns, ' ');
  rinex::AppendPadded(receiver, header.receiverModel, kFieldColumns);
  rinex::AppendPadded(receiver, header.programVersion, kFieldColumns);
  AppendHeaderLine(h, receiver, "REC # / TYPE / VERS");
  AppendHeaderLine(h, "", "ANT # / TYPE");
  std::string position;
  for (double axis : {c.x, c.y, c.z}) AppendFixed(position, axis, kValueWidth, kHeightDecimals);
  AppendHeaderLine(h, position, "APPROX POSITION XYZ");
  if (site && site->antenna) {
    AppendAntennaLines(h, *site);
  } else {
    AppendHeights(h, 0.0);
  }
}

void AppendObservationHeader(std::string& h, const Collected& c, const std::string& runDate) {
  const std::string systems = Systems(c);
  // Without any observation, a GPS file.
  rinex::AppendVersionLine(h, "OBSERVATION DATA", systems.size() > 1 ? "M" : (systems == "S" ? "S" : "G"));
  rinex::AppendProgramLine(h, runDate);
  AppendStationLines(h, c);
  for (char system : systems) AppendHeaderLine(h, std::string(1, system) + "    4 C1C L1C D1C S1C", "SYS / # / OBS TYPES");
  AppendHeaderLine(h, "DBHZ", "SIGNAL STRENGTH UNIT");
  std::string interval;
  if (c.interval > 0.0 && AppendFixed(interval, c.interval, kIntervalWidth, kIntervalDecimals))
    AppendHeaderLine(h, interval, "INTERVAL");
  AppendHeaderLine(h, ObservationTime(CalendarOf(c.first.week, c.first.seconds)), "TIME OF FIRST OBS");
  AppendHeaderLine(h, ObservationTime(CalendarOf(c.last.week, c.last.seconds)), "TIME OF LAST OBS");
  for (char system : systems) AppendHeaderLine(h, std::string(1, system) + " L1C", "SYS / PHASE SHIFT");
  AppendHeaderLine(h, "", "END OF HEADER");
}

// The sites after the header's: events between the epochs.
size_t EventCount(const Collected& c) { return c.sites.size() - (HeaderSite(c) ? 1 : 0); }

// The ionosphere's fields; none, and told, when a value fits no field.
std::vector<std::string> IonosphereFieldsTold(const std::vector<double>& values, std::vector<std::string>& warnings) {
  std::vector<std::string> fields = rinex::IonosphereFields(values);
  if (fields.empty() && !values.empty())
    warnings.push_back("ionosphere parameters that fit no field (damaged) left out");
  return fields;
}

// The chosen ephemerides' records; one with a value beyond its fields is
// left out and told.
std::string EphemerisRecords(const std::vector<const RawEfil*>& efils, std::vector<std::string>& warnings,
                             size_t& count) {
  std::string text;
  count = 0;
  for (const RawEfil* efil : rinex::ChooseEphemerides(efils, warnings)) {
    const std::optional<std::string> lines = EphemerisLines(efil->ephemeris);
    if (!lines) {
      warnings.push_back(rinex::IssueName(efil->satellite, efil->ephemeris.ephemerisIssue) +
                         ": an ephemeris value fits no field (damaged); left out");
      continue;
    }
    text += *lines;
    ++count;
  }
  return text;
}

std::vector<std::string> SatelliteNames(const Collected& c) {
  std::vector<std::string> names;
  for (size_t bit = 0; bit < c.satellites.size(); ++bit) {
    if (!c.satellites.test(bit)) continue;
    const bool gps = bit < size_t(kLastGpsPrn);
    const SatelliteName name =
        gps ? Named('G', int(bit) + 1) : Named('S', int(bit) - kLastGpsPrn + kSbasFirstRinexNumber);
    names.emplace_back(name.data(), name.size());
  }
  return names;
}

}  // namespace

RinexConversion ScanRawToRinex(const std::string& bytes, const std::string& runDate) {
  RinexConversion out;
  auto plan = std::make_shared<Collected>();
  Collected& c = *plan;
  if (!CollectFile(bytes, c, out.error)) return out;
  if (c.epochs == 0) {
    out.error = "no measurement epoch";
    return out;
  }
  if (c.blanked > 0)
    out.warnings.push_back(std::to_string(c.blanked) + (c.blanked == 1 ? " measurement" : " measurements") +
                           " beyond the range of the observation fields (damaged) left blank");
  const std::vector<std::string> ionosphere = IonosphereFieldsTold(c.ionosphere, out.warnings);
  std::vector<const RawEfil*> efils;
  for (const RawEfil& efil : c.efils) efils.push_back(&efil);
  const std::string ephemerides = EphemerisRecords(efils, out.warnings, out.ephemerides);
  AppendObservationHeader(out.observation, c, runDate);
  out.events = EventCount(c);
  if (out.ephemerides > 0 || !ionosphere.empty()) out.navigation = rinex::NavigationText(runDate, ionosphere, ephemerides);
  out.ok = true;
  out.epochs = c.epochs;
  out.satellites = SatelliteNames(c);
  out.firstEpoch = Readable(c.first.week, c.first.seconds);
  out.lastEpoch = Readable(c.last.week, c.last.seconds);
  out.ionosphere = !ionosphere.empty();
  out.plan = std::move(plan);
  return out;
}

bool AppendRinexObservationBody(const std::string& bytes, const RinexConversion& scanned, std::string& out,
                                size_t piece, const std::function<bool(std::string&)>& take) {
  if (scanned.plan == nullptr) return true;
  const Collected& c = *scanned.plan;
  size_t index = 0, blanked = 0;
  size_t nextSite = HeaderSite(c) ? 1 : 0;
  bool taken = true;
  Observation observations[kMostObservations];
  auto handOn = [&] {
    if (taken && out.size() >= piece) taken = take(out);
  };
  ForEachRawRecord(bytes, [&](const RawFileRecord& r) {
    const auto* epoch = std::get_if<RawEpoch>(&r.value);
    if (epoch == nullptr || !taken) return;
    const EpochTime time = TimeOf(*epoch, c.header.week);
    for (; nextSite < c.sites.size() && c.sites[nextSite].first <= index; ++nextSite)
      AppendEventLines(out, c.sites[nextSite].second, time);
    AppendEpochLines(out, time, observations, ObservationsOf(*epoch, blanked, observations));
    ++index;
    handOn();
  });
  for (; taken && nextSite < c.sites.size(); ++nextSite) AppendEventLines(out, c.sites[nextSite].second, c.last);
  handOn();
  return taken;
}

RinexConversion ConvertRawToRinex(const std::string& bytes, const std::string& runDate) {
  RinexConversion out = ScanRawToRinex(bytes, runDate);
  if (!out.ok) return out;
  // The room of the lines of a file like the receiver's (a satellite's
  // measurement group in an epoch record takes 26 bytes, its line 80).
  constexpr size_t kObservationLine = 80, kGroupBytes = 26;
  out.observation.reserve(out.observation.size() + bytes.size() / kGroupBytes * kObservationLine);
  AppendRinexObservationBody(bytes, out, out.observation, SIZE_MAX, [](std::string&) { return true; });
  return out;
}

}  // namespace ostrel::desktop
