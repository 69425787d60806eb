/*
 * Parses the same bytes with both readers and walks the two record lists side by side. A single
 * Comparison passes through all the Compare functions and keeps only the first difference, so the
 * order of the checks decides what gets reported. Counts come first, then each record's offset,
 * kind and values, and last the reason the reading stopped. An empty text in the Comparison means
 * that nothing has differed yet.
 */
#include "tests/support/raw_file_agreement.h"

#include <bit>
#include <cstring>
#include <sstream>
#include <variant>

#include "gis/raw/raw_file_reader.h"
#include "tests/support/raw_file_dump.h"

namespace ostrel::testing {
namespace {

// Collects the first value that differs, by name.
class Comparison {
 public:
  // Does nothing once a difference is held, so callers can list checks without testing after each
  // one. Both values must be comparable with == and printable to a stream.
  template <typename A, typename B>
  void Same(const char* what, const A& program, const B& tests) {
    if (!differs_.empty() || program == tests) return;
    std::ostringstream text;
    text << what << ": the program read " << program << ", the tests " << tests;
    differs_ = text.str();
  }
  // Doubles by their bits: NaN payloads and the sign of 0 included.
  void SameBits(const char* what, double program, double tests) {
    // Plain == would call 0.0 and -0.0 equal and a NaN different from itself. A difference is
    // therefore reported as two 64-bit integers, not as decimal numbers.
    Same(what, std::bit_cast<uint64_t>(program), std::bit_cast<uint64_t>(tests));
  }
  const std::string& Differs() const { return differs_; }

 private:
  std::string differs_;
};

void CompareHeader(Comparison& c, const RawFileHeader& p, const DumpedRawHeader& t) {
  c.Same("header week", p.week, t.week);
  c.Same("receiver model", p.receiverModel, t.model);
  c.Same("program version", p.programVersion, t.version);
  c.Same("site", p.site, t.site);
}

void CompareEpoch(Comparison& c, const RawEpoch& p, const DumpedEpoch& t) {
  c.Same("satellites", p.satellites.size(), t.satellites.size());
  // Stops at the shorter list to stay within both. Unequal sizes have already been recorded above,
  // so the loop can't hide them.
  for (size_t i = 0; i < p.satellites.size() && i < t.satellites.size(); ++i) {
    const RawEpochSatellite& ps = p.satellites[i];
    const DumpedEpochSatellite& ts = t.satellites[i];
    c.Same("satellite", ps.satellite, ts.prn);
    c.SameBits("code", ps.code, ts.range);
    // Braces allow only a conversion that loses nothing; a field type that doesn't fit would stop
    // the build.
    c.Same("doppler", int64_t{ps.doppler}, ts.doppler);
    c.Same("signal", ps.signal, ts.snr);
    // The program's flag becomes 0 or 1, so the tests' sign must use the same two values to agree.
    c.Same("phase sign", int(ps.negativePhase), ts.sign);
    c.Same("whole cycles", int64_t{ps.wholeCycles}, ts.wholeCycles);
    c.Same("phase fraction", int64_t{ps.phaseFraction}, int64_t{ts.fraction});
  }
  c.Same("milliseconds", p.milliseconds, t.milliseconds);
  c.Same("week", p.week, t.week);
  c.Same("x", int64_t{p.x}, t.x);
  c.Same("y", int64_t{p.y}, t.y);
  c.Same("z", int64_t{p.z}, t.z);
}

void CompareEphemeris(Comparison& c, const EphemerisBlockFields& p, const DumpedEphemeris& t) {
  c.Same("ephemeris week", int{p.week}, t.week);
  c.Same("subframe time", p.subframeTime, t.subframeTime);
  c.Same("clock issue", p.clockIssue, t.clockIssue);
  c.Same("clock time", p.clockTime, t.clockTime);
  c.Same("ephemeris issue", p.ephemerisIssue, t.ephemerisIssue);
  c.Same("ephemeris time", p.ephemerisTime, t.ephemerisTime);
  c.Same("accuracy", int{p.accuracy}, t.accuracy);
  c.Same("health", int{p.health}, t.health);
  c.Same("fit interval", int{p.fitInterval}, t.fitInterval);
  // A table lets one loop put all these fields through the bitwise comparison, each under the name
  // used in the report.
  const std::pair<const char*, std::pair<double, double>> values[] = {
      {"group delay", {p.groupDelay, t.groupDelay}}, {"af2", {p.af2, t.af2}}, {"af1", {p.af1, t.af1}},
      {"af0", {p.af0, t.af0}}, {"delta n", {p.deltaN, t.deltaN}}, {"m0", {p.m0, t.m0}},
      {"eccentricity", {p.eccentricity, t.eccentricity}}, {"root a", {p.rootA, t.rootA}},
      {"cic", {p.cic, t.cic}}, {"crc", {p.crc, t.crc}}, {"cis", {p.cis, t.cis}}, {"crs", {p.crs, t.crs}},
      {"cuc", {p.cuc, t.cuc}}, {"cus", {p.cus, t.cus}}, {"omega0", {p.omega0, t.omega0}},
      {"omega", {p.omega, t.omega}}, {"i0", {p.i0, t.i0}}, {"omega dot", {p.omegaDot, t.omegaDot}},
      {"i dot", {p.iDot, t.iDot}}};
  for (const auto& [what, pair] : values) c.SameBits(what, pair.first, pair.second);
}

void CompareRecord(Comparison& c, const RawFileRecord& p, const DumpedRawRecord& t) {
  // The offset is checked first: if the readers have drifted apart in the file, that is reported
  // before the differing values it causes.
  c.Same("offset", p.offset, t.offset);
  if (const auto* header = std::get_if<RawFileHeader>(&p.value)) {
    // The branch follows the kind the program read; the tests' kind must match before the matching
    // member of t is compared in detail.
    c.Same("kind (header)", int(RawRecordKind::kHeader), int(t.kind));
    if (c.Differs().empty()) CompareHeader(c, *header, t.header);
  } else if (const auto* epoch = std::get_if<RawEpoch>(&p.value)) {
    c.Same("kind (epoch)", int(RawRecordKind::kEpoch), int(t.kind));
    if (c.Differs().empty()) CompareEpoch(c, *epoch, t.epoch);
  } else if (const auto* efil = std::get_if<RawEfil>(&p.value)) {
    c.Same("kind (EFIL)", int(RawRecordKind::kEfil), int(t.kind));
    c.Same("EFIL satellite", efil->satellite, t.efil.satellite);
    // Compares memcmp's result with 0, so the report shows that result and not the bytes that
    // differ.
    c.Same("EFIL data", std::memcmp(efil->data.data(), t.efil.data.data(), efil->data.size()), 0);
    // The raw bytes are already known to be equal here, so a difference in these fields comes from
    // decoding them.
    if (c.Differs().empty()) CompareEphemeris(c, efil->ephemeris, t.efil.ephemeris);
  } else if (const auto* comment = std::get_if<RawComment>(&p.value)) {
    c.Same("kind (comment)", int(RawRecordKind::kComment), int(t.kind));
    c.SameBits("comment time", comment->time, t.comment.time);
    c.Same("comment text", comment->text, t.comment.text);
  } else if (const auto* block = std::get_if<RawBlock>(&p.value)) {
    c.Same("kind (block)", int(RawRecordKind::kBlock), int(t.kind));
    c.Same("block tag", block->tag, t.block.tag);
    // As strings, the blocks are compared by length and content together, zero bytes included.
    c.Same("block bytes", std::string(block->bytes.begin(), block->bytes.end()),
           std::string(t.block.bytes.begin(), t.block.bytes.end()));
  }
}

}  // namespace

std::string RawReadingDisagreement(const std::string& bytes) {
  const RawFileContents program = ReadRawFile(bytes);
  const RawFileDump tests = RawFileDump::Parse(bytes);
  Comparison c;
  // Different counts end the comparison at once, as the loop below runs only while nothing
  // differs: 3 records against 4 gives "records: the program read 3, the tests 4".
  c.Same("records", program.records.size(), tests.records.size());
  for (size_t i = 0; i < program.records.size() && i < tests.records.size() && c.Differs().empty(); ++i) {
    CompareRecord(c, program.records[i], tests.records[i]);
    // Adds the record's index, counted from 0, as in "record 2: site: the program read ...".
    if (!c.Differs().empty()) return "record " + std::to_string(i) + ": " + c.Differs();
  }
  // Reached with equal records, so what is left is why each reader stopped. Both kinds of fault
  // are compared even for a file read to its end, where both sides must say no.
  c.Same("cut short", program.fault == RawFileFault::kCutShort, tests.truncated);
  c.Same("damaged", program.fault == RawFileFault::kDamaged, tests.damaged);
  c.Same("problem", program.problem, tests.error);
  return c.Differs();
}

}  // namespace ostrel::testing
