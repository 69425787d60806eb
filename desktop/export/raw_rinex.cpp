#include "desktop/export/raw_rinex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "frame/base/gps_time.h"
#include "geodesy/datums/geodesy_constants.h"
#include "navigation/almanac/gps_prn.h"
#include "tests/support/raw_file_dump.h"

namespace ostrel::desktop {
namespace {

using testing::DumpedEpoch;
using testing::DumpedRawRecord;
using testing::RawFileDump;
using testing::RawRecordKind;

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

struct Site {
  int kind = 0;  // 0 static occupation, 1 moving
  std::string id;
  std::string description;
  bool antenna = false;
  double slant = 0.0, vertical = 0.0;
  double secondsOfWeek = 0.0;
};

struct Observation {
  std::string satellite;  // "G03"
  double code = 0.0, phase = 0.0, doppler = 0.0;
  int snr = 0;
};

struct Epoch {
  int week = 0;
  double seconds = 0.0;
  std::vector<Observation> observations;
  double x = 0.0, y = 0.0, z = 0.0;
};

// A header line of 80 columns: the content in 60 and the label in 20. A
// control character of a text from the file (a CR or LF in a site name
// would split the line) becomes a blank.
std::string Line(const std::string& content, const char* label) {
  std::string text = content.substr(0, 60);
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  text.resize(60, ' ');
  std::string labelText = label;
  labelText.resize(20, ' ');
  return text + labelText + "\n";
}

std::string Format(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// value in printf's %width.decimals(f or E), when it is a number and fills
// exactly its field; nothing when it would run into the next column.
std::optional<std::string> Field(double value, int width, int decimals, char conversion = 'f') {
  if (!std::isfinite(value)) return std::nullopt;
  std::string text = conversion == 'E' ? Format("%*.*E", width, decimals, value) : Format("%*.*f", width, decimals, value);
  if (text.size() != size_t(width)) return std::nullopt;
  return text;
}

// A number of the navigation file (D19.12) and of its ionosphere lines
// (D12.4), written with an E and two exponent digits; a value too small for
// them is 0, one too large fits no field.
std::optional<std::string> Exponential(double value, int width, int decimals) {
  if (std::fabs(value) < 1e-99) value = 0.0;
  std::optional<std::string> field = Field(value, width, decimals, 'E');
  constexpr size_t kExponent = 4;  // "E+dd"
  if (field && (*field)[field->size() - kExponent] != 'E') return std::nullopt;
  return field;
}

struct Calendar {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double second = 0.0;
};

Calendar CalendarOf(int week, double seconds) {
  Calendar c;
  int16_t w = static_cast<int16_t>(week);
  double s = std::round(seconds * 1e7) / 1e7;
  NormaliseWeekSeconds(w, s);
  GpsTimeToCalendar(w, s, c.year, c.month, c.day, c.hour, c.minute, c.second);
  return c;
}

std::string EpochText(const Calendar& c) {
  return Format("%04d %02d %02d %02d %02d%11.7f", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

std::string ObservationTime(const Calendar& c) {
  return Format("%6d%6d%6d%6d%6d%13.7f     GPS", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

std::string Readable(int week, double seconds) {
  const Calendar c = CalendarOf(week, seconds);
  return Format("%04d-%02d-%02d %02d:%02d:%06.3f GPS", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

// "%FTR=kind,site,description" and "%ANT=slant,offset,vertical,," lines.
Site ReadSite(const testing::DumpedComment& comment) {
  Site site;
  site.secondsOfWeek = comment.time;
  size_t at = 0;
  while (at < comment.text.size()) {
    size_t end = comment.text.find("\r\n", at);
    if (end == std::string::npos) end = comment.text.size();
    const std::string line = comment.text.substr(at, end - at);
    at = end + 2;
    if (line.rfind("%FTR=", 0) == 0) {
      const size_t first = line.find(',', 5);
      site.kind = std::atoi(line.c_str() + 5);
      if (first == std::string::npos) continue;
      const size_t second = line.find(',', first + 1);
      site.id = line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
      if (second != std::string::npos) site.description = line.substr(second + 1);
    } else if (line.rfind("%ANT=", 0) == 0) {
      double slant = 0.0, offset = 0.0, vertical = 0.0;
      // A height that fits no field (damaged, or no height) is not taken.
      if (std::sscanf(line.c_str() + 5, "%lf,%lf,%lf", &slant, &offset, &vertical) == 3 &&
          Field(vertical, 14, 4) && Field(slant, 14, 4)) {
        site.antenna = true;
        site.slant = slant;
        site.vertical = vertical;
      }
    }
  }
  return site;
}

// The antenna records of a site: the vertical height, or a note of the
// slant height (its reduction to the vertical needs the antenna's radius,
// which the file does not hold).
std::string AntennaLines(const Site& site) {
  if (!site.antenna) return {};
  std::string out = Line(Format("%14.4f%14.4f%14.4f", site.vertical, 0.0, 0.0), "ANTENNA: DELTA H/E/N");
  if (site.slant > 0.0)
    out += Line(Format("slant antenna height %.3f m, not reduced", site.slant), "COMMENT");
  return out;
}

std::string SatelliteName(int rawNumber, double code) {
  if (code > kLongestGpsRange) return Format("S%02d", rawNumber + kSbasFirstRinexNumber);
  return Format("G%02d", rawNumber == 0 ? kLastGpsPrn : rawNumber);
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
  if (value == 0.0 || Field(value, 14, 3)) return value;
  ++blanked;
  return 0.0;
}

Epoch ReadEpoch(const DumpedEpoch& e, uint32_t headerWeek, size_t& blanked) {
  Epoch out;
  out.week = FullWeek(headerWeek, e.week);
  out.seconds = e.milliseconds / 1000.0;
  out.x = double(e.x) * kCentimetre;
  out.y = double(e.y) * kCentimetre;
  out.z = double(e.z) * kCentimetre;
  for (const testing::DumpedEpochSatellite& s : e.satellites) {
    Observation o;
    o.satellite = SatelliteName(s.prn, s.range);
    o.code = Measured(s.range, blanked);
    o.phase = Measured((s.sign ? -1.0 : 1.0) * (double(s.wholeCycles) + s.fraction / kPhaseFractions), blanked);
    o.doppler = Measured(double(s.doppler) * kDopplerUnit, blanked);
    o.snr = s.snr;
    // A receiver without raw measurements (one served through gpsd, say)
    // leaves them 0; a satellite with not even a signal is no observation.
    if (o.code == 0.0 && o.phase == 0.0 && o.doppler == 0.0 && o.snr == 0) continue;
    out.observations.push_back(o);
  }
  std::sort(out.observations.begin(), out.observations.end(),
            [](const Observation& a, const Observation& b) { return a.satellite < b.satellite; });
  return out;
}

// A value of 0 is a measurement the receiver did not make: left blank, as
// the format has it for no observation, never written as a value.
// A value that fits no F14.3 field never comes here (Measured).
std::string ObservationValue(double value, int snr) {
  if (value == 0.0) return std::string(16, ' ');
  const int strength = std::clamp(snr / 6, 1, 9);
  return Format("%14.3f %d", value, strength);
}

std::string EpochLines(const Epoch& e) {
  std::string out = "> " + EpochText(CalendarOf(e.week, e.seconds)) + Format("  0%3zu\n", e.observations.size());
  for (const Observation& o : e.observations) {
    out += o.satellite + ObservationValue(o.code, o.snr) + ObservationValue(o.phase, o.snr) +
           ObservationValue(o.doppler, o.snr) + (o.snr == 0 ? std::string() : Format("%14.3f  ", double(o.snr)));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += "\n";
  }
  return out;
}

// A site's event at its comment's time, in the week that puts it nearest to
// the epoch it stands by (the comment carries only seconds of week); at the
// epoch's own time when the comment's time is no time of a week.
std::string EventLines(const Site& site, const Epoch& by) {
  double seconds = site.secondsOfWeek;
  int week = by.week;
  if (!(seconds >= 0.0 && seconds < kSecondsPerWeek)) {
    seconds = by.seconds;
  } else {
    week += int(std::lround((by.seconds - seconds) / kSecondsPerWeek));
  }
  std::string records;
  int count = 0;
  const bool named = !site.id.empty() && site.id != kUnknownSite;
  if (named) {
    records += Line(site.id, "MARKER NAME");
    ++count;
  }
  if (!site.description.empty()) {
    records += Line(site.description, "COMMENT");
    ++count;
  }
  const std::string antenna = AntennaLines(site);
  records += antenna;
  count += int(std::count(antenna.begin(), antenna.end(), '\n'));
  const int flag = site.kind == 1 ? kEventMoving : kEventNewSite;
  return "> " + EpochText(CalendarOf(week, seconds)) + Format("  %d%3d\n", flag, count) + records;
}

// The eight lines of an ephemeris; nothing when a value fits no D19.12
// field (not a number, or beyond 1e100: a damaged record).
std::optional<std::string> EphemerisLines(const testing::DumpedEphemeris& e, int prn) {
  bool fits = true;
  auto nav = [&](double value) {
    const std::optional<std::string> field = Exponential(value, 19, 12);
    fits = fits && field.has_value();
    return field.value_or(std::string(19, ' '));
  };
  const std::string blank(19, ' ');
  const Calendar toc = CalendarOf(e.week, e.clockTime);
  std::string out = Format("G%02d %04d %02d %02d %02d %02d %02d", prn, toc.year, toc.month, toc.day, toc.hour,
                           toc.minute, int(std::lround(toc.second)));
  out += nav(e.af0) + nav(e.af1) + nav(e.af2) + "\n";
  auto row = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
    std::string line = "    " + a + b + c + d;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  };
  row(nav(e.ephemerisIssue), nav(e.crs), nav(e.deltaN * kSemicircle), nav(e.m0 * kSemicircle));
  row(nav(e.cuc), nav(e.eccentricity), nav(e.cus), nav(e.rootA));
  row(nav(e.ephemerisTime), nav(e.cic), nav(e.omega0 * kSemicircle), nav(e.cis));
  row(nav(e.i0 * kSemicircle), nav(e.crc), nav(e.omega * kSemicircle), nav(e.omegaDot * kSemicircle));
  // The codes on L2 and the L2 P data flag are not in the file.
  row(nav(e.iDot * kSemicircle), blank, nav(e.week), blank);
  // The accuracy index as metres (2 m for index 0 and so on).
  static constexpr double kUraMetres[] = {2.4, 3.4, 4.85, 6.85, 9.65, 13.65, 24.0, 48.0,
                                          96.0, 192.0, 384.0, 768.0, 1536.0, 3072.0, 6144.0};
  const double accuracy = e.accuracy >= 0 && e.accuracy < 15 ? kUraMetres[e.accuracy] : 6144.0;
  row(nav(accuracy), nav(e.health), nav(e.groupDelay), nav(e.clockIssue));
  row(nav(e.subframeTime), nav(e.fitInterval), "", "");
  if (!fits) return std::nullopt;
  return out;
}

std::string Copies(size_t n) { return n == 1 ? "1 copy" : std::to_string(n) + " copies"; }

// The recorder writes a satellite's ephemeris again and again (at every
// new issue, every 15 minutes, on request), and the record carries no
// check of its own: a copy damaged on the medium reads like any other. Of
// the copies of one satellite and issue of data, the content that most of
// them hold (the transmission time aside, which may move on between copies)
// is taken; a disagreement is told, and a tie leaves the issue out. Two
// issues of a satellite for one time of ephemeris (a damaged issue number)
// are settled the same way. A chosen ephemeris that fits no field is left
// out and told.
struct EphemerisCopies {
  int prn = 0;
  testing::DumpedEphemeris ephemeris;  // the first of the content
  size_t count = 0;
};

std::array<uint8_t, 128> ContentOf(const testing::DumpedEfil& efil) {
  std::array<uint8_t, 128> content = efil.data;
  constexpr size_t kSubframeTime = 2, kSubframeTimeBytes = 4;
  std::fill_n(content.begin() + kSubframeTime, kSubframeTimeBytes, uint8_t{0});
  return content;
}

std::string IssueName(int prn, int issue) { return Format("G%02d issue of data %d", prn, issue); }

std::map<std::tuple<int, int, int>, EphemerisCopies> ChooseEphemerides(const std::vector<const testing::DumpedEfil*>& efils,
                                                                      std::vector<std::string>& warnings) {
  // (prn, issue) -> its contents in the order first seen.
  std::map<std::pair<int, int>, std::vector<std::pair<std::array<uint8_t, 128>, EphemerisCopies>>> issues;
  for (const testing::DumpedEfil* efil : efils) {
    auto& contents = issues[{efil->satellite, efil->ephemeris.ephemerisIssue}];
    const std::array<uint8_t, 128> content = ContentOf(*efil);
    auto same = std::find_if(contents.begin(), contents.end(), [&](const auto& c) { return c.first == content; });
    if (same == contents.end()) {
      contents.push_back({content, EphemerisCopies{efil->satellite, efil->ephemeris, 0}});
      same = contents.end() - 1;
    }
    ++same->second.count;
  }
  // The content most copies hold; a tie, nothing.
  auto majority = [](const std::vector<size_t>& counts) -> std::optional<size_t> {
    const size_t most = size_t(std::max_element(counts.begin(), counts.end()) - counts.begin());
    if (std::count(counts.begin(), counts.end(), counts[most]) > 1) return std::nullopt;
    return most;
  };
  auto tell = [&](const std::string& what, const std::vector<size_t>& counts, std::optional<size_t> chosen) {
    size_t total = 0;
    for (size_t n : counts) total += n;
    if (chosen) {
      const size_t agree = counts[*chosen];
      warnings.push_back(what + ": " + std::to_string(total - agree) + " of " + std::to_string(total) +
                         " copies of its ephemeris disagree with the other " + std::to_string(agree) +
                         "; the " + Copies(agree) + " that agree taken");
    } else {
      warnings.push_back(what + ": the " + std::to_string(total) +
                         " copies of its ephemeris disagree and no content has most of them; left out");
    }
  };
  std::map<std::tuple<int, int, int>, std::vector<EphemerisCopies>> byTime;  // (week, toe, prn)
  for (const auto& [key, contents] : issues) {
    std::vector<size_t> counts;
    for (const auto& c : contents) counts.push_back(c.second.count);
    const std::optional<size_t> chosen = majority(counts);
    if (contents.size() > 1) tell(IssueName(key.first, key.second), counts, chosen);
    if (!chosen) continue;
    EphemerisCopies copies = contents[*chosen].second;
    copies.count = 0;
    for (size_t n : counts) copies.count += n;
    byTime[{copies.ephemeris.week, copies.ephemeris.ephemerisTime, key.first}].push_back(copies);
  }
  std::map<std::tuple<int, int, int>, EphemerisCopies> taken;
  for (const auto& [key, candidates] : byTime) {
    std::vector<size_t> counts;
    for (const EphemerisCopies& c : candidates) counts.push_back(c.count);
    const std::optional<size_t> most = majority(counts);
    if (candidates.size() > 1) {
      std::string issuesText;
      for (const EphemerisCopies& c : candidates)
        issuesText += (issuesText.empty() ? "" : ", ") + std::to_string(c.ephemeris.ephemerisIssue);
      tell(Format("G%02d issues of data %s for one time of ephemeris", std::get<2>(key), issuesText.c_str()), counts,
           most);
    }
    if (most) taken[key] = candidates[*most];
  }
  return taken;
}

}  // namespace

RinexConversion ConvertRawToRinex(const std::string& bytes, const std::string& runDate) {
  RinexConversion out;
  const RawFileDump dump = RawFileDump::Parse(bytes);
  if (dump.records.empty() || dump.records[0].kind != RawRecordKind::kHeader) {
    out.error = bytes.empty() ? "an empty file" : "no raw-data header record at its start";
    return out;
  }
  if (!dump.complete) {
    out.error = (dump.truncated ? "cut short: " : "damaged: ") + dump.error;
    return out;
  }
  const testing::DumpedRawHeader& header = dump.records[0].header;
  if (header.week > kLastHeaderWeek) {
    out.error = "damaged: its header names GPS week " + std::to_string(header.week) + " (0 to " +
                std::to_string(kLastHeaderWeek) + " are weeks of a date)";
    return out;
  }

  // The file in order: epochs, sites, ephemerides, ionosphere.
  std::vector<Epoch> epochs;
  std::vector<std::pair<size_t, Site>> sites;  // before the epoch of that index
  std::vector<const testing::DumpedEfil*> efils;
  size_t blanked = 0;
  std::vector<double> ionosphere;
  std::set<std::string> satellites;
  for (const DumpedRawRecord& r : dump.records) {
    switch (r.kind) {
      case RawRecordKind::kEpoch:
        epochs.push_back(ReadEpoch(r.epoch, header.week, blanked));
        for (const Observation& o : epochs.back().observations) satellites.insert(o.satellite);
        break;
      case RawRecordKind::kComment: {
        const Site site = ReadSite(r.comment);
        if (!site.id.empty() || site.antenna) sites.emplace_back(epochs.size(), site);
        break;
      }
      case RawRecordKind::kEfil:
        if (r.efil.satellite >= 1 && r.efil.satellite <= kLastGpsPrn && r.efil.ephemeris.week > 0)
          efils.push_back(&r.efil);
        break;
      case RawRecordKind::kBlock:
        if (r.block.tag == "IREC" && r.block.bytes.size() >= kIonosphereValues * 8) {
          ionosphere.clear();
          for (size_t i = 0; i < kIonosphereValues; ++i) {
            uint64_t bits = 0;
            for (size_t b = 0; b < 8; ++b) bits = bits << 8 | r.block.bytes[8 * i + b];
            double value;
            std::memcpy(&value, &bits, sizeof value);
            ionosphere.push_back(value);
          }
        }
        break;
      case RawRecordKind::kHeader:
        break;
    }
  }
  if (epochs.empty()) {
    out.error = "no measurement epoch";
    return out;
  }
  if (blanked > 0)
    out.warnings.push_back(std::to_string(blanked) + (blanked == 1 ? " measurement" : " measurements") +
                           " beyond the range of the observation fields (damaged) left blank");
  std::vector<std::string> ionosphereFields;
  for (double v : ionosphere) {
    const std::optional<std::string> field = Exponential(v, 12, 4);
    if (field) ionosphereFields.push_back(*field);
  }
  if (ionosphereFields.size() != ionosphere.size()) {
    out.warnings.push_back("ionosphere parameters that fit no field (damaged) left out");
    ionosphere.clear();
  }
  const auto ephemerides = ChooseEphemerides(efils, out.warnings);
  std::string ephemerisText;
  size_t ephemerisCount = 0;
  for (const auto& [key, copies] : ephemerides) {
    const std::optional<std::string> lines = EphemerisLines(copies.ephemeris, copies.prn);
    if (!lines) {
      out.warnings.push_back(IssueName(copies.prn, copies.ephemeris.ephemerisIssue) +
                             ": an ephemeris value fits no field (damaged); left out");
      continue;
    }
    ephemerisText += *lines;
    ++ephemerisCount;
  }

  // The header: the first site when it came before the first epoch.
  const Epoch& first = epochs.front();
  const Epoch& last = epochs.back();
  const Site* headerSite = !sites.empty() && sites.front().first == 0 ? &sites.front().second : nullptr;
  std::string marker = headerSite && headerSite->id != kUnknownSite && !headerSite->id.empty() ? headerSite->id
                                                                                               : header.site;
  double interval = 0.0;
  for (size_t i = 1; i < epochs.size(); ++i) {
    const double step = double(epochs[i].week - epochs[i - 1].week) * kSecondsPerWeek + epochs[i].seconds -
                        epochs[i - 1].seconds;
    if (step > 0.0 && (interval == 0.0 || step < interval)) interval = step;
  }
  const bool gps = std::any_of(satellites.begin(), satellites.end(), [](const std::string& s) { return s[0] == 'G'; });
  const bool sbas = std::any_of(satellites.begin(), satellites.end(), [](const std::string& s) { return s[0] == 'S'; });
  const char* system = gps && sbas ? "M" : (sbas ? "S" : "G");
  std::string h;
  h += Line(Format("%9.2f%11s%-20s%-20s", 3.04, "", "OBSERVATION DATA", system), "RINEX VERSION / TYPE");
  h += Line(Format("%-20s%-20s%-20s", "raw_to_rinex", "", runDate.c_str()), "PGM / RUN BY / DATE");
  if (headerSite && !headerSite->description.empty()) h += Line(headerSite->description, "COMMENT");
  h += Line(marker, "MARKER NAME");
  h += Line("", "OBSERVER / AGENCY");
  h += Line(Format("%-20s%-20.20s%-20.20s", "", header.model.c_str(), header.version.c_str()), "REC # / TYPE / VERS");
  h += Line("", "ANT # / TYPE");
  h += Line(Format("%14.4f%14.4f%14.4f", first.x, first.y, first.z), "APPROX POSITION XYZ");
  h += headerSite && headerSite->antenna ? AntennaLines(*headerSite)
                                         : Line(Format("%14.4f%14.4f%14.4f", 0.0, 0.0, 0.0), "ANTENNA: DELTA H/E/N");
  for (auto [system, used] : {std::pair{'G', gps}, std::pair{'S', sbas}}) {
    if (used) h += Line(Format("%c  %3d C1C L1C D1C S1C", system, 4), "SYS / # / OBS TYPES");
  }
  h += Line("DBHZ", "SIGNAL STRENGTH UNIT");
  if (const std::optional<std::string> field = Field(interval, 10, 3); interval > 0.0 && field)
    h += Line(*field, "INTERVAL");
  h += Line(ObservationTime(CalendarOf(first.week, first.seconds)), "TIME OF FIRST OBS");
  h += Line(ObservationTime(CalendarOf(last.week, last.seconds)), "TIME OF LAST OBS");
  for (auto [system, used] : {std::pair{'G', gps}, std::pair{'S', sbas}}) {
    if (used) h += Line(Format("%c L1C", system), "SYS / PHASE SHIFT");
  }
  h += Line("", "END OF HEADER");

  // The body: epochs with the later sites as events between them.
  std::string body;
  size_t nextSite = headerSite ? 1 : 0;
  for (size_t i = 0; i < epochs.size(); ++i) {
    for (; nextSite < sites.size() && sites[nextSite].first <= i; ++nextSite) {
      body += EventLines(sites[nextSite].second, epochs[i]);
      ++out.events;
    }
    body += EpochLines(epochs[i]);
  }
  for (; nextSite < sites.size(); ++nextSite) {
    body += EventLines(sites[nextSite].second, last);
    ++out.events;
  }
  out.observation = h + body;

  if (ephemerisCount > 0 || !ionosphere.empty()) {
    std::string n;
    n += Line(Format("%9.2f%11s%-20s%-20s", 3.04, "", "N: GNSS NAV DATA", "G: GPS"), "RINEX VERSION / TYPE");
    n += Line(Format("%-20s%-20s%-20s", "raw_to_rinex", "", runDate.c_str()), "PGM / RUN BY / DATE");
    if (!ionosphere.empty()) {
      const std::vector<std::string>& ion = ionosphereFields;
      n += Line("GPSA " + ion[0] + ion[1] + ion[2] + ion[3], "IONOSPHERIC CORR");
      n += Line("GPSB " + ion[4] + ion[5] + ion[6] + ion[7], "IONOSPHERIC CORR");
    }
    n += Line("", "END OF HEADER");
    out.navigation = n + ephemerisText;
  }
  out.ok = true;
  out.epochs = epochs.size();
  out.satellites.assign(satellites.begin(), satellites.end());
  out.firstEpoch = Readable(first.week, first.seconds);
  out.lastEpoch = Readable(last.week, last.seconds);
  out.ephemerides = ephemerisCount;
  out.ionosphere = !ionosphere.empty();
  return out;
}

}  // namespace ostrel::desktop
