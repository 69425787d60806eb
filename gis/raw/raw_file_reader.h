// Reading a raw-data file back (the records of raw_records.h), for the
// desktop's conversion of raw data. Every check a record carries is held:
// the header check of "VFIL" and "EFIL" records, the length each kind must
// have, the word sums of epochs and comments, a comment's time line. The
// receiver blocks carry no length: an "IREC" block is the ION message's 74
// data bytes and its two check bytes, an "SBAS" block the receiver's text up
// to its "*hh". Reading stops at the first record that is cut short or
// damaged (an unknown tag is damage), and says which of the two and where;
// the records before it are kept.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "gis/raw/raw_records.h"

namespace ostrel {

inline constexpr size_t kIonosphereBlockBytes = 76;

// The "VFIL" header record's texts and week.
struct RawFileHeader {
  uint32_t week = 0;
  std::string receiverModel;
  std::string programVersion;
  std::string site;
};

// One satellite's measurement group of an epoch.
struct RawEpochSatellite {
  int satellite = 0;      // the low five bits of its number
  double code = 0.0;      // as the receiver gave it
  int32_t doppler = 0;    // the range word / 10
  int signal = 0;
  bool negativePhase = false;
  uint32_t wholeCycles = 0;
  uint32_t phaseFraction = 0;  // 1/2000 cycles
};

// A "VFIL" epoch record.
struct RawEpoch {
  uint32_t milliseconds = 0;  // of the week
  int week = 0;               // the week's low 11 bits
  int32_t x = 0, y = 0, z = 0;  // ECEF, cm
  std::vector<RawEpochSatellite> satellites;
};

// An "EFIL" record: its 128 bytes, and the same read as an ephemeris block.
struct RawEfil {
  int satellite = 0;
  std::array<uint8_t, kEfilDataBytes> data{};
  EphemerisBlockFields ephemeris;
};

// A "DRC " comment: the seconds of week of its time line and its text.
struct RawComment {
  double time = 0.0;
  std::string text;
};

// A receiver block behind its tag.
struct RawBlock {
  std::string tag;
  std::vector<uint8_t> bytes;
};

struct RawFileRecord {
  size_t offset = 0;
  std::variant<RawFileHeader, RawEpoch, RawEfil, RawComment, RawBlock> value;
};

enum class RawFileFault { kNone, kCutShort, kDamaged };

struct RawFileContents {
  std::vector<RawFileRecord> records;  // the whole records before any fault
  RawFileFault fault = RawFileFault::kNone;
  std::string problem;  // what and where: "epoch word sum at 1234"
};

RawFileContents ReadRawFile(std::string_view bytes);

// The same reading without keeping the records: visit(record) for each
// whole record in order, the one record object filled again each time (an
// epoch's satellite list keeps its room). The fault, kNone when the file
// reads whole, and its problem.
struct RawFileFaultReport {
  RawFileFault fault = RawFileFault::kNone;
  std::string problem;
};
template <typename Visit>
RawFileFaultReport ForEachRawRecord(std::string_view bytes, Visit&& visit);

// The values of the first 128 bytes of an ephemeris block (satellite 0: the
// block's own index lies beyond them).
EphemerisBlockFields ReadEphemerisBlock(const uint8_t* data128);

// One record at the start of bytes into record (an epoch read into the
// epoch it holds already, its list cleared first): its length, or 0 with
// the fault and its problem (without the offset).
size_t ReadRawRecord(std::string_view bytes, RawFileRecord& record, RawFileFaultReport& fault);

template <typename Visit>
RawFileFaultReport ForEachRawRecord(std::string_view bytes, Visit&& visit) {
  RawFileFaultReport report;
  RawFileRecord record;
  for (size_t at = 0; at < bytes.size();) {
    record.offset = at;
    const size_t length = ReadRawRecord(bytes.substr(at), record, report);
    if (length == 0) {
      report.problem += " at " + std::to_string(at);
      break;
    }
    visit(static_cast<const RawFileRecord&>(record));
    at += length;
  }
  return report;
}

}  // namespace ostrel
