#include "desktop/export/raw_rinex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "frame/base/gps_time.h"
#include "tests/support/raw_file_dump.h"

namespace ostrel::desktop {
namespace {

using testing::DumpedEpoch;
using testing::DumpedRawRecord;
using testing::RawFileDump;
using testing::RawRecordKind;

constexpr double kSemicircle = 3.1415926535898;  // radians, as the navigation message scales them
constexpr double kPhaseFractions = 2000.0;
constexpr double kDopplerUnit = 0.01;  // Hz
constexpr double kCentimetre = 0.01;
constexpr double kLongestGpsRange = 3.0e7;  // metres; a GEO's is longer
constexpr int kWeekBits = 11;
constexpr int kSbasFirstRinexNumber = 19;  // raw satellite n of an SBAS GEO is S(n + 19)
constexpr int kLastGpsPrn = 32;
constexpr int kFirstSbasRecord = 65;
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

// A header line: the content in 60 columns and the label.
std::string Line(const std::string& content, const char* label) {
  std::string text = content.substr(0, 60);
  text.resize(60, ' ');
  return text + label + "\n";
}

std::string Format(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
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
      if (std::sscanf(line.c_str() + 5, "%lf,%lf,%lf", &slant, &offset, &vertical) == 3) {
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

int FullWeek(uint32_t headerWeek, int epochWeek) {
  const int mask = (1 << kWeekBits) - 1;
  int week = int(headerWeek) - (int(headerWeek) & mask) + epochWeek;
  if (week < int(headerWeek) - (1 << (kWeekBits - 1))) week += 1 << kWeekBits;
  return week;
}

Epoch ReadEpoch(const DumpedEpoch& e, uint32_t headerWeek) {
  Epoch out;
  out.week = FullWeek(headerWeek, e.week);
  out.seconds = e.milliseconds / 1000.0;
  out.x = double(e.x) * kCentimetre;
  out.y = double(e.y) * kCentimetre;
  out.z = double(e.z) * kCentimetre;
  for (const testing::DumpedEpochSatellite& s : e.satellites) {
    Observation o;
    o.satellite = SatelliteName(s.prn, s.range);
    o.code = s.range;
    o.phase = (s.sign ? -1.0 : 1.0) * (double(s.wholeCycles) + s.fraction / kPhaseFractions);
    o.doppler = double(s.doppler) * kDopplerUnit;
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

// A number of the navigation file: D19.12 written with an E.
std::string Nav(double value) { return Format("%19.12E", value); }
std::string NavBlank() { return std::string(19, ' '); }

std::string EphemerisLines(const testing::DumpedEphemeris& e, int prn) {
  const Calendar toc = CalendarOf(e.week, e.clockTime);
  std::string out = Format("G%02d %04d %02d %02d %02d %02d %02d", prn, toc.year, toc.month, toc.day, toc.hour,
                           toc.minute, int(std::lround(toc.second)));
  out += Nav(e.af0) + Nav(e.af1) + Nav(e.af2) + "\n";
  auto row = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
    std::string line = "    " + a + b + c + d;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  };
  row(Nav(e.ephemerisIssue), Nav(e.crs), Nav(e.deltaN * kSemicircle), Nav(e.m0 * kSemicircle));
  row(Nav(e.cuc), Nav(e.eccentricity), Nav(e.cus), Nav(e.rootA));
  row(Nav(e.ephemerisTime), Nav(e.cic), Nav(e.omega0 * kSemicircle), Nav(e.cis));
  row(Nav(e.i0 * kSemicircle), Nav(e.crc), Nav(e.omega * kSemicircle), Nav(e.omegaDot * kSemicircle));
  // The codes on L2 and the L2 P data flag are not in the file.
  row(Nav(e.iDot * kSemicircle), NavBlank(), Nav(e.week), NavBlank());
  // The accuracy index as metres (2 m for index 0 and so on).
  static constexpr double kUraMetres[] = {2.4, 3.4, 4.85, 6.85, 9.65, 13.65, 24.0, 48.0,
                                          96.0, 192.0, 384.0, 768.0, 1536.0, 3072.0, 6144.0};
  const double accuracy = e.accuracy >= 0 && e.accuracy < 15 ? kUraMetres[e.accuracy] : 6144.0;
  row(Nav(accuracy), Nav(e.health), Nav(e.groupDelay), Nav(e.clockIssue));
  row(Nav(e.subframeTime), Nav(e.fitInterval), "", "");
  return out;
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

  // The file in order: epochs, sites, ephemerides, ionosphere.
  std::vector<Epoch> epochs;
  std::vector<std::pair<size_t, Site>> sites;  // before the epoch of that index
  std::map<std::tuple<int, int, int>, testing::DumpedEphemeris> ephemerides;  // (week, toe, prn)
  std::vector<double> ionosphere;
  std::set<std::string> satellites;
  for (const DumpedRawRecord& r : dump.records) {
    switch (r.kind) {
      case RawRecordKind::kEpoch:
        epochs.push_back(ReadEpoch(r.epoch, header.week));
        for (const Observation& o : epochs.back().observations) satellites.insert(o.satellite);
        break;
      case RawRecordKind::kComment: {
        const Site site = ReadSite(r.comment);
        if (!site.id.empty() || site.antenna) sites.emplace_back(epochs.size(), site);
        break;
      }
      case RawRecordKind::kEfil:
        if (r.efil.satellite >= 1 && r.efil.satellite <= kLastGpsPrn && r.efil.ephemeris.week > 0)
          ephemerides[{r.efil.ephemeris.week, r.efil.ephemeris.ephemerisTime, r.efil.satellite}] = r.efil.ephemeris;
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
  if (std::any_of(ionosphere.begin(), ionosphere.end(), [](double v) { return !std::isfinite(v); }))
    ionosphere.clear();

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
  h += Line(Format("%-20s%-20s%-20s", "", header.model.c_str(), header.version.c_str()), "REC # / TYPE / VERS");
  h += Line("", "ANT # / TYPE");
  h += Line(Format("%14.4f%14.4f%14.4f", first.x, first.y, first.z), "APPROX POSITION XYZ");
  h += headerSite && headerSite->antenna ? AntennaLines(*headerSite)
                                         : Line(Format("%14.4f%14.4f%14.4f", 0.0, 0.0, 0.0), "ANTENNA: DELTA H/E/N");
  for (auto [system, used] : {std::pair{'G', gps}, std::pair{'S', sbas}}) {
    if (used) h += Line(Format("%c  %3d C1C L1C D1C S1C", system, 4), "SYS / # / OBS TYPES");
  }
  h += Line("DBHZ", "SIGNAL STRENGTH UNIT");
  if (interval > 0.0) h += Line(Format("%10.3f", interval), "INTERVAL");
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

  if (!ephemerides.empty() || !ionosphere.empty()) {
    std::string n;
    n += Line(Format("%9.2f%11s%-20s%-20s", 3.04, "", "N: GNSS NAV DATA", "G: GPS"), "RINEX VERSION / TYPE");
    n += Line(Format("%-20s%-20s%-20s", "raw_to_rinex", "", runDate.c_str()), "PGM / RUN BY / DATE");
    if (!ionosphere.empty()) {
      auto ion = [](double v) { return Format("%12.4E", v); };
      n += Line("GPSA " + ion(ionosphere[0]) + ion(ionosphere[1]) + ion(ionosphere[2]) + ion(ionosphere[3]),
                "IONOSPHERIC CORR");
      n += Line("GPSB " + ion(ionosphere[4]) + ion(ionosphere[5]) + ion(ionosphere[6]) + ion(ionosphere[7]),
                "IONOSPHERIC CORR");
    }
    n += Line("", "END OF HEADER");
    for (const auto& [key, e] : ephemerides) n += EphemerisLines(e, std::get<2>(key));
    out.navigation = n;
  }
  out.ok = true;
  out.epochs = epochs.size();
  out.satellites.assign(satellites.begin(), satellites.end());
  out.firstEpoch = Readable(first.week, first.seconds);
  out.lastEpoch = Readable(last.week, last.seconds);
  out.ephemerides = ephemerides.size();
  out.ionosphere = !ionosphere.empty();
  return out;
}

}  // namespace ostrel::desktop
