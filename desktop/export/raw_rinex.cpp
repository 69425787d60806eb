#include "desktop/export/raw_rinex.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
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

struct Epoch {
  int week = 0;
  double seconds = 0.0;
  std::vector<Observation> observations;
  double x = 0.0, y = 0.0, z = 0.0;
};

// What the file holds, in its order.
struct Collected {
  std::vector<Epoch> epochs;
  std::vector<std::pair<size_t, Site>> sites;  // before the epoch of that index
  std::vector<const RawEfil*> efils;
  std::vector<double> ionosphere;
  std::bitset<kSatelliteNames> satellites;
  size_t blanked = 0;  // measurements beyond their fields
};

bool FitsValueField(double value, int decimals = kValueDecimals) {
  std::string text;
  return AppendFixed(text, value, kValueWidth, decimals);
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

Epoch EpochOf(const RawEpoch& e, uint32_t headerWeek, size_t& blanked) {
  Epoch out;
  out.week = FullWeek(headerWeek, e.week);
  out.seconds = e.milliseconds / 1000.0;
  out.x = double(e.x) * kCentimetre;
  out.y = double(e.y) * kCentimetre;
  out.z = double(e.z) * kCentimetre;
  for (const RawEpochSatellite& s : e.satellites) {
    const Observation o = ObservationOf(s, blanked);
    // A receiver without raw measurements (one served through gpsd, say)
    // leaves them 0; a satellite with not even a signal is no observation.
    if (o.code == 0.0 && o.phase == 0.0 && o.doppler == 0.0 && o.snr == 0) continue;
    out.observations.push_back(o);
  }
  std::sort(out.observations.begin(), out.observations.end(),
            [](const Observation& a, const Observation& b) { return a.satellite < b.satellite; });
  return out;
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

Collected Collect(const std::vector<RawFileRecord>& records, uint32_t headerWeek) {
  Collected c;
  for (const RawFileRecord& r : records) {
    if (const auto* epoch = std::get_if<RawEpoch>(&r.value)) {
      c.epochs.push_back(EpochOf(*epoch, headerWeek, c.blanked));
      for (const Observation& o : c.epochs.back().observations) c.satellites.set(SatelliteBit(o.satellite));
    } else if (const auto* comment = std::get_if<RawComment>(&r.value)) {
      Site site = ReadSite(*comment);
      if (!site.id.empty() || site.antenna) c.sites.emplace_back(c.epochs.size(), std::move(site));
    } else if (const auto* efil = std::get_if<RawEfil>(&r.value)) {
      if (efil->satellite >= 1 && efil->satellite <= kLastGpsPrn && efil->ephemeris.week > 0) c.efils.push_back(efil);
    } else if (const auto* block = std::get_if<RawBlock>(&r.value)) {
      if (block->tag == "IREC" && block->bytes.size() >= kIonosphereValues * 8) c.ionosphere = IonosphereOf(*block);
    }
  }
  return c;
}

// A value of 0 is a measurement the receiver did not make: left blank, as
// the format has it for no observation, never written as a value.
// A value that fits no F14.3 field never comes here (Measured).
void AppendObservationValue(std::string& out, double value, int snr) {
  constexpr int kStrengthStep = 6, kLowestStrength = 1, kHighestStrength = 9;
  if (value == 0.0 || !AppendFixed(out, value, kValueWidth, kValueDecimals)) {
    out.append(kValueWidth + 2, ' ');
    return;
  }
  out += ' ';
  out += char('0' + std::clamp(snr / kStrengthStep, kLowestStrength, kHighestStrength));
}

void AppendEpochLines(std::string& out, const Epoch& e) {
  out += "> ";
  rinex::AppendEpochTime(out, CalendarOf(e.week, e.seconds));
  out += "  0";
  AppendInteger(out, (long long)e.observations.size(), 3);
  out += '\n';
  for (const Observation& o : e.observations) {
    const size_t from = out.size();
    out.append(o.satellite.data(), o.satellite.size());
    for (double value : {o.code, o.phase, o.doppler}) AppendObservationValue(out, value, o.snr);
    if (o.snr != 0) {
      AppendFixed(out, double(o.snr), kValueWidth, kValueDecimals);
      out += "  ";
    }
    rinex::TrimLineEnd(out, from);
    out += '\n';
  }
}

// A site's event at its comment's time, in the week that puts it nearest to
// the epoch it stands by (the comment carries only seconds of week); at the
// epoch's own time when the comment's time is no time of a week.
void AppendEventLines(std::string& out, const Site& site, const Epoch& by) {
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

// The header record of a file that reads whole, with a week of a date;
// nothing, and why in error, for any other.
const RawFileHeader* CheckedHeader(const RawFileContents& contents, const std::string& bytes, std::string& error) {
  const RawFileHeader* header =
      contents.records.empty() ? nullptr : std::get_if<RawFileHeader>(&contents.records.front().value);
  if (header == nullptr) {
    error = bytes.empty() ? "an empty file" : "no raw-data header record at its start";
  } else if (contents.fault != RawFileFault::kNone) {
    error = (contents.fault == RawFileFault::kCutShort ? "cut short: " : "damaged: ") + contents.problem;
  } else if (header->week > kLastHeaderWeek) {
    error = "damaged: its header names GPS week " + std::to_string(header->week) + " (0 to " +
            std::to_string(kLastHeaderWeek) + " are weeks of a date)";
  } else {
    return header;
  }
  return nullptr;
}

// The shortest step between epochs; 0 with fewer than two.
double Interval(const std::vector<Epoch>& epochs) {
  double interval = 0.0;
  for (size_t i = 1; i < epochs.size(); ++i) {
    const double step = double(epochs[i].week - epochs[i - 1].week) * kSecondsPerWeek + epochs[i].seconds -
                        epochs[i - 1].seconds;
    if (step > 0.0 && (interval == 0.0 || step < interval)) interval = step;
  }
  return interval;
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
void AppendStationLines(std::string& h, const Collected& c, const RawFileHeader& header) {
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
  const Epoch& first = c.epochs.front();
  std::string position;
  for (double axis : {first.x, first.y, first.z}) AppendFixed(position, axis, kValueWidth, kHeightDecimals);
  AppendHeaderLine(h, position, "APPROX POSITION XYZ");
  if (site && site->antenna) {
    AppendAntennaLines(h, *site);
  } else {
    AppendHeights(h, 0.0);
  }
}

void AppendObservationHeader(std::string& h, const Collected& c, const RawFileHeader& header,
                             const std::string& runDate) {
  const std::string systems = Systems(c);
  // Without any observation, a GPS file.
  rinex::AppendVersionLine(h, "OBSERVATION DATA", systems.size() > 1 ? "M" : (systems == "S" ? "S" : "G"));
  rinex::AppendProgramLine(h, runDate);
  AppendStationLines(h, c, header);
  for (char system : systems) AppendHeaderLine(h, std::string(1, system) + "    4 C1C L1C D1C S1C", "SYS / # / OBS TYPES");
  AppendHeaderLine(h, "DBHZ", "SIGNAL STRENGTH UNIT");
  std::string interval;
  if (const double step = Interval(c.epochs); step > 0.0 && AppendFixed(interval, step, kIntervalWidth, kIntervalDecimals))
    AppendHeaderLine(h, interval, "INTERVAL");
  const Epoch& first = c.epochs.front();
  const Epoch& last = c.epochs.back();
  AppendHeaderLine(h, ObservationTime(CalendarOf(first.week, first.seconds)), "TIME OF FIRST OBS");
  AppendHeaderLine(h, ObservationTime(CalendarOf(last.week, last.seconds)), "TIME OF LAST OBS");
  for (char system : systems) AppendHeaderLine(h, std::string(1, system) + " L1C", "SYS / PHASE SHIFT");
  AppendHeaderLine(h, "", "END OF HEADER");
}

// The epochs with the later sites as events between them; the count of
// events.
size_t AppendObservationBody(std::string& out, const Collected& c) {
  constexpr size_t kEpochLine = 36, kObservationLine = 80;
  size_t room = 0;
  for (const Epoch& e : c.epochs) room += kEpochLine + kObservationLine * e.observations.size();
  out.reserve(out.size() + room);
  size_t events = 0;
  size_t nextSite = HeaderSite(c) ? 1 : 0;
  for (size_t i = 0; i < c.epochs.size(); ++i) {
    for (; nextSite < c.sites.size() && c.sites[nextSite].first <= i; ++nextSite, ++events)
      AppendEventLines(out, c.sites[nextSite].second, c.epochs[i]);
    AppendEpochLines(out, c.epochs[i]);
  }
  for (; nextSite < c.sites.size(); ++nextSite, ++events) AppendEventLines(out, c.sites[nextSite].second, c.epochs.back());
  return events;
}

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

RinexConversion ConvertRawToRinex(const std::string& bytes, const std::string& runDate) {
  RinexConversion out;
  const RawFileContents contents = ReadRawFile(bytes);
  const RawFileHeader* header = CheckedHeader(contents, bytes, out.error);
  if (header == nullptr) return out;
  const Collected c = Collect(contents.records, header->week);
  if (c.epochs.empty()) {
    out.error = "no measurement epoch";
    return out;
  }
  if (c.blanked > 0)
    out.warnings.push_back(std::to_string(c.blanked) + (c.blanked == 1 ? " measurement" : " measurements") +
                           " beyond the range of the observation fields (damaged) left blank");
  const std::vector<std::string> ionosphere = IonosphereFieldsTold(c.ionosphere, out.warnings);
  const std::string ephemerides = EphemerisRecords(c.efils, out.warnings, out.ephemerides);
  AppendObservationHeader(out.observation, c, *header, runDate);
  out.events = AppendObservationBody(out.observation, c);
  if (out.ephemerides > 0 || !ionosphere.empty()) out.navigation = rinex::NavigationText(runDate, ionosphere, ephemerides);
  out.ok = true;
  out.epochs = c.epochs.size();
  out.satellites = SatelliteNames(c);
  out.firstEpoch = Readable(c.epochs.front().week, c.epochs.front().seconds);
  out.lastEpoch = Readable(c.epochs.back().week, c.epochs.back().seconds);
  out.ionosphere = !ionosphere.empty();
  return out;
}

}  // namespace ostrel::desktop
