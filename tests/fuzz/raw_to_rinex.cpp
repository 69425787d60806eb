// raw_to_rinex's reading and writing: a raw-data file converted to the
// RINEX observation and navigation texts. An input whose first byte is odd
// is the raw file as it stands (mostly the reader's refusals); any other is
// a file put together from the input with the program's record builders,
// so that every record is whole and its values are the input's: a header
// of any GPS week, site and version text; epochs of 1 to 14 measurements
// of any code, carrier, Doppler and signal; ephemeris records of any 128
// bytes, and copies of one ephemeris with a bit flipped or not; comments of
// any text and time; ionosphere blocks of any eight doubles.
//
// It holds:
// - the program's reader (gis/raw/raw_file_reader.h) reads the file as the
//   tests' own reader does (tests/support/raw_file_dump.h): the same
//   records with the same values, and the same stop, cut short or
//   damaged, at the same place;
// - a file is refused with a reason and no text, or converted;
// - a converted file's texts keep the RINEX layout, read by the test side's
//   own reading of the columns (tests/support/rinex_layout.h): every header
//   line, and every line of an event, exactly 80 columns with a known label
//   from column 61 and no control character (a site name with a CR or LF
//   must not split it), numbers of the header in their fields; epoch
//   records of 35 columns whose satellite counts match the lines that
//   follow; every observation value an F14.3 within its 16 columns (a code
//   of 1e10 m must not run into the next); navigation records of eight
//   lines of D19.12 numbers;
// - every epoch is dated within half a cycle of the epoch's 11-bit week
//   from the header's full week (a header week beyond any date, such as
//   0x7FFFFFFF, must be refused, not wrapped round to 1980);
// - the summary agrees with the texts: as many epoch records as epochs,
//   event records as events, navigation records as ephemerides, the
//   ionosphere lines exactly when it says so;
// - and nothing undefined on the way (a header week of 0x7FFFFFFF once
//   overflowed the week's arithmetic).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/export/raw_rinex.h"
#include "tests/fuzz/support/fuzz_world.h"
#include "tests/support/raw_file_agreement.h"
#include "tests/support/raw_file_bytes.h"
#include "tests/support/rinex_layout.h"

namespace {

using namespace ostrel;

std::string BuildFile(fuzz::InputCursor& in) {
  const auto week = in.Take<uint32_t>();
  const std::string site(in.Part()), version(in.Part());
  testing::RawFileBytes file(week, site, version);
  while (!in.Empty()) {
    switch (in.Byte() % 5) {
      case 0: {
        const auto milliseconds = in.Take<uint32_t>();
        const auto epochWeek = in.Take<uint16_t>();
        std::vector<testing::RawMeasurement> measured(size_t(in.Byte() % kEpochMeasurements + 1));
        for (testing::RawMeasurement& m : measured) {
          m.satellite = in.Byte();
          m.signal = in.Byte();
          m.code = in.Take<double>();
          m.carrier = in.Take<double>();
          m.doppler = in.Take<double>();
        }
        const auto x = in.Take<double>();
        const auto y = in.Take<double>();
        const auto z = in.Take<double>();
        file.Epoch(milliseconds, epochWeek, measured, x, y, z);
        break;
      }
      case 1: {
        const int satellite = in.Byte();
        uint8_t data[kEfilDataBytes] = {};
        in.Take(data, sizeof data);
        file.Efil(satellite, data);
        break;
      }
      case 2: {
        const auto time = in.Take<double>();
        file.Comment(time, in.Part());
        break;
      }
      case 3: {
        double values[8];
        for (double& v : values) v = in.Take<double>();
        file.Ionosphere(values);
        break;
      }
      default: {
        const int prn = in.Byte() % 32 + 1;
        const auto flip = in.Take<uint16_t>();  // 1024 and up: none
        file.Ephemeris(testing::SampleEphemeris(prn, in.Byte()), flip < 1024 ? flip : -1);
        break;
      }
    }
  }
  return file.Bytes();
}

void Holds(const std::string& fault, const char* promise) {
  if (!fault.empty()) std::fprintf(stderr, "%s\n", fault.c_str());
  fuzz::Check(fault.empty(), promise);
}

// Records of the body: epochs (flag 0) and events (2 to 5), or ephemerides.
size_t CountRecords(const std::string& text, bool events) {
  size_t count = 0;
  bool body = false;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    if (!body) {
      body = line.size() >= 73 && line.compare(60, 13, "END OF HEADER") == 0;
      continue;
    }
    if (line.size() == 35 && line.compare(0, 2, "> ") == 0) {
      const bool event = line[31] >= '2' && line[31] <= '5';
      count += event == events ? 1 : 0;
    }
  }
  return count;
}

// Days from 1980-01-06 (GPS week 0) to the civil date.
int64_t GpsDays(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468 - 3657;  // 1970-01-01 is day 719468; 1980-01-06 3657 days later
}

// Whether every epoch record's GPS week lies within what the header's week
// and an epoch's 11 bits and 2^30 ms allow: [week - 1024, week + 1026].
bool EpochsNearHeaderWeek(const std::string& observation, uint32_t headerWeek) {
  const size_t body = observation.find("END OF HEADER");
  for (size_t at = observation.find("\n> ", body); at != std::string::npos; at = observation.find("\n> ", at + 1)) {
    int year = 0, month = 0, day = 0;
    if (std::sscanf(observation.c_str() + at + 3, "%4d %2d %2d", &year, &month, &day) != 3) return false;
    const int64_t week = GpsDays(year, month, day) / 7 - (GpsDays(year, month, day) % 7 < 0 ? 1 : 0);
    if (week < int64_t{headerWeek} - 1024 || week > int64_t{headerWeek} + 1026) {
      std::fprintf(stderr, "header week %u, an epoch of week %lld: %.35s\n", headerWeek, static_cast<long long>(week),
                   observation.c_str() + at + 1);
      return false;
    }
  }
  return true;
}

size_t CountEphemerides(const std::string& navigation) {
  const size_t body = navigation.find("END OF HEADER");
  size_t count = 0;
  for (size_t at = body; at != std::string::npos; at = navigation.find("\nG", at + 1)) count += at != body ? 1 : 0;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputCursor in(data, size);
  const bool asItStands = (in.Byte() & 1) != 0;
  const std::string bytes = asItStands ? std::string(in.Rest()) : BuildFile(in);
  Holds(testing::RawReadingDisagreement(bytes), "the program's reader reads the file as the tests' reader");
  const desktop::RinexConversion r = desktop::ConvertRawToRinex(bytes, "20240207 120000 UTC");
  if (!r.ok) {
    fuzz::Check(!r.error.empty() && r.observation.empty() && r.navigation.empty(), "a refusal has its reason");
    return 0;
  }
  Holds(testing::RinexObservationLayoutFault(r.observation), "the observation file keeps the RINEX layout");
  constexpr size_t kHeaderWeek = 8 + 43;  // the header record's u32 LE week
  uint32_t headerWeek = 0;
  for (size_t i = 0; i < 4; ++i) headerWeek |= uint32_t(uint8_t(bytes[kHeaderWeek + i])) << (8 * i);
  fuzz::Check(EpochsNearHeaderWeek(r.observation, headerWeek), "epochs dated near the header's week");
  fuzz::Check(CountRecords(r.observation, false) == r.epochs, "as many epoch records as epochs");
  fuzz::Check(CountRecords(r.observation, true) == r.events, "as many event records as events");
  if (r.navigation.empty()) {
    fuzz::Check(r.ephemerides == 0 && !r.ionosphere, "no navigation file, no ephemeris");
    return 0;
  }
  Holds(testing::RinexNavigationLayoutFault(r.navigation), "the navigation file keeps the RINEX layout");
  fuzz::Check(CountEphemerides(r.navigation) == r.ephemerides, "as many navigation records as ephemerides");
  fuzz::Check((r.navigation.find("IONOSPHERIC CORR") != std::string::npos) == r.ionosphere,
              "ionosphere lines exactly when said");
  return 0;
}
