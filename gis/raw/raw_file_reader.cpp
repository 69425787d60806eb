/*
 * Decodes raw-data records from a byte string. ReadRecord looks at the four-byte tag and hands the
 * record to a reader for its kind, which tests the length and the checks it has before it fills
 * the variant in RawFileRecord. The reader answers with a Step, whose length tells where the next
 * record starts or whose fault ends the reading. ReadRawFile collects copies of the records
 * through ForEachRawRecord, which calls ReadRawRecord at one offset after another.
 */
#include "gis/raw/raw_file_reader.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "frame/base/byte_order.h"

namespace ostrel {
// Its own namespace: the files of this folder share one compile unit.
namespace raw_file_reading {
namespace {

constexpr char kVersionLabel[] = "Version:";
constexpr size_t kTagBytes = 4;
constexpr size_t kCommentHead = kTagBytes + 1;  // the tag and the word count
constexpr size_t kSumBytes = 2;
constexpr size_t kSumStart = 2;  // an epoch's word sum leaves out its kind
constexpr size_t kPadBits = 16;
constexpr size_t kSbasCheckChars = 2;  // "*hh"
constexpr char kTimeLineEnd[] = "\r\n";

// The widths of an epoch's bit string, in order (raw_records.h has the
// sums: kEpochFixedBits, kEpochSatelliteBits).
enum Width : int {
  kKind = 16, kFormat = 4, kCount = 6,
  kPrn = 5, kChannel = 6, kWarning = 8, kWord = 32, kDoppler = 25, kSignal = 8, kSign = 1, kWholeCycles = 28,
  kFraction = 11, kSpare = 7, kSmoothing = 14, kSmoothingCount = 8,
  kMilliseconds = 30, kWeek = 11, kSite = 32, kPosition = 31, kVelocity = 21, kClock = 22, kPdop = 9,
};
// Ties the widths to the sums from which ReadEpoch works out the payload length: 286 fixed bits
// and 185 for each satellite. A width changed alone fails to compile.
static_assert(kKind + kFormat + kCount + kMilliseconds + kWeek + kSite + 3 * kPosition + 3 * kVelocity + kClock +
                  kPdop == kEpochFixedBits);
static_assert(kPrn + kChannel + kWarning + 2 * kWord + kDoppler + kSignal + kSign + kWholeCycles + kFraction +
                  kSpare + kSmoothing + kSmoothingCount == kEpochSatelliteBits);

// Reads an epoch's fields (up to 32 bits each) most significant bit first.
// Every field lies within the payload, whose length the record header gave
// and the satellite count confirmed; eight bytes are taken at once where
// they lie within it too.
class BitCursor {
 public:
  BitCursor(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  // width is 1 to 32. The 64-bit window starts at the byte holding the next bit, and as at most 7
  // + 32 of its bits are needed, one load is enough. For 5 bits at bit 26, the window starts at
  // byte 3, first is 2 and the shift is 57. Near the end it is filled up with zeros.
  uint32_t Unsigned(int width) {
    const size_t byte = at_ / 8;
    const int first = int(at_ % 8);
    uint64_t window = 0;
    if (byte + 8 <= size_) {
      window = LoadU64Be(bytes_ + byte);
    } else {
      for (size_t i = 0; i < 8; ++i) window = window << 8 | (byte + i < size_ ? bytes_[byte + i] : 0);
    }
    at_ += size_t(width);
    return uint32_t(window >> (64 - first - width) & ((uint64_t{1} << width) - 1));
  }
  // Two's complement, by flipping the sign bit and taking its weight off: 25 bits all set become
  // 16777215 - 16777216 = -1. The widths used, 25 and 31, keep this within 32 bits.
  int32_t Signed(int width) {
    const uint32_t value = Unsigned(width);
    const uint32_t sign = uint32_t{1} << (width - 1);
    return int32_t(value ^ sign) - int32_t(sign);
  }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t at_ = 0;
};

// A text field: up to its first NUL.
std::string FieldText(const char* field, size_t size) {
  return std::string(field, strnlen(field, size));
}

uint16_t SumOfWords(const uint8_t* p, size_t bytes) { return WordSum16(p, 0, bytes); }

// The outcome of one record: its length, or the fault that stops reading.
struct Step {
  // 0 on a fault. A whole record is at least as long as its tag, so ReadRawRecord can return 0 as
  // the sign of failure.
  size_t length = 0;
  RawFileFault fault = RawFileFault::kNone;
  std::string problem;
};
Step Whole(size_t length) { return {length, RawFileFault::kNone, {}}; }
Step Fault(RawFileFault fault, std::string problem) { return {0, fault, std::move(problem)}; }
Step CutShort(std::string problem) { return Fault(RawFileFault::kCutShort, std::move(problem)); }
Step Damaged(std::string problem) { return Fault(RawFileFault::kDamaged, std::move(problem)); }

// Takes the record from its tag on, not from its payload; ReadFramed has tested the length. The
// copy avoids reading through a misaligned pointer, since a record can start at any offset.
RawFileHeader ReadHeader(const uint8_t* record) {
  VfilHeaderRecord h;
  std::memcpy(&h, record, sizeof h);
  RawFileHeader header;
  header.week = LoadU32Le(h.week);
  header.receiverModel = FieldText(h.receiverModel, sizeof h.receiverModel);
  header.programVersion = FieldText(h.programVersion, sizeof h.programVersion);
  header.site = FieldText(h.site, sizeof h.site);
  return header;
}

RawEpochSatellite ReadSatellite(BitCursor& bits) {
  RawEpochSatellite s;
  s.satellite = int(bits.Unsigned(kPrn));
  bits.Unsigned(kChannel + kWarning);
  // Read in a statement of its own because the operands of | have no fixed order of evaluation,
  // and the high word comes first in the stream.
  const uint64_t high = bits.Unsigned(kWord);
  s.code = std::bit_cast<double>(high << 32 | bits.Unsigned(kWord));
  s.doppler = bits.Signed(kDoppler);
  s.signal = int(bits.Unsigned(kSignal));
  s.negativePhase = bits.Unsigned(kSign) != 0;
  s.wholeCycles = bits.Unsigned(kWholeCycles);
  s.phaseFraction = bits.Unsigned(kFraction);
  bits.Unsigned(kSpare + kSmoothing);
  bits.Unsigned(kSmoothingCount);
  return s;
}

// An epoch's payload of length bytes: the satellite count must give that
// length, and the word sum must hold.
Step ReadEpoch(const uint8_t* payload, size_t length, RawEpoch& epoch) {
  // The count ends at bit 26, so four bytes are enough to read it.
  if (length < kTagBytes) return Damaged("epoch shorter than its count");
  BitCursor bits(payload, length);
  bits.Unsigned(kKind + kFormat);
  const uint32_t count = bits.Unsigned(kCount);
  const size_t fieldBits = size_t(kEpochFixedBits) + size_t(kEpochSatelliteBits) * count;
  // Rounded up to whole 16-bit words, with the sum behind them: 8 satellites give 286 + 8 x 185 =
  // 1766 bits, padded to 1776, so 222 bytes and 2 for the sum make a length of 224.
  const size_t padded = (fieldBits + kPadBits - 1) / kPadBits * kPadBits;
  if (padded / 8 + kSumBytes != length)
    return Damaged("epoch length " + std::to_string(length) + " does not fit " + std::to_string(count) +
                   " satellites");
  if (LoadU16Be(payload + padded / 8) != SumOfWords(payload + kSumStart, padded / 8 - kSumStart))
    return Damaged("epoch word sum");
  epoch.satellites.reserve(count);
  for (uint32_t i = 0; i < count; ++i) epoch.satellites.push_back(ReadSatellite(bits));
  epoch.milliseconds = bits.Unsigned(kMilliseconds);
  epoch.week = int(bits.Unsigned(kWeek));
  // Not kept, but it must be read past so that the position starts at the right bit.
  bits.Unsigned(kSite);
  epoch.x = bits.Signed(kPosition);
  epoch.y = bits.Signed(kPosition);
  epoch.z = bits.Signed(kPosition);
  return Whole(length);
}

// A "VFIL" or "EFIL" record: the header's check, then the payload whole.
Step ReadFramed(const uint8_t* p, size_t left, std::string_view tag, RawFileRecord& record) {
  if (left < kRawRecordHeaderBytes) return CutShort("a record header cut short");
  RawRecordHeader header;
  std::memcpy(&header, p, sizeof header);
  // The length is used once the header check holds, so a damaged header is reported as damage and
  // not as a payload cut short.
  if (RawHeaderChecksum(p) != LoadU16Le(header.check)) return Damaged("record header check");
  const size_t length = LoadU16Le(header.length);
  if (left < kRawRecordHeaderBytes + length) return CutShort(std::string(tag) + " payload cut short");
  const uint8_t* payload = p + kRawRecordHeaderBytes;
  if (tag == "EFIL") {
    if (length != kEfilPayloadBytes) return Damaged("EFIL length");
    EfilRecord efil;
    std::memcpy(&efil, p, sizeof efil);
    RawEfil& read = record.value.emplace<RawEfil>();
    read.satellite = efil.satellite;
    std::memcpy(read.data.data(), efil.data, kEfilDataBytes);
    read.ephemeris = ReadEphemerisBlock(efil.data);
    // Set after the call, because the assignment above replaces all the fields and leaves the
    // satellite at 0.
    read.ephemeris.satellite = efil.satellite;
  } else if (length == kVfilHeaderPayloadBytes && std::memcmp(payload, kVersionLabel, 8) == 0) {
    record.value = ReadHeader(p);
  } else {
    // ForEachRawRecord passes the same record each time, so an epoch after an epoch reuses the
    // satellite list's memory, while another kind is replaced. ReadEpoch appends to the list,
    // hence the clear.
    RawEpoch* epoch = std::get_if<RawEpoch>(&record.value);
    if (epoch == nullptr) epoch = &record.value.emplace<RawEpoch>();
    epoch->satellites.clear();
    Step read = ReadEpoch(payload, length, *epoch);
    if (read.fault != RawFileFault::kNone) return read;
  }
  return Whole(kRawRecordHeaderBytes + length);
}

// A "DRC " comment: its words whole, their sum, and a time line first.
Step ReadComment(const uint8_t* p, size_t left, RawFileRecord& record) {
  if (left < kCommentHead) return CutShort("comment cut short");
  const size_t words = p[kTagBytes];
  // The count byte is in 16-bit words: 10 words give 5 + 20 + 2 = 27 bytes.
  const size_t length = kCommentHead + 2 * words + kSumBytes;
  if (left < length) return CutShort("comment cut short");
  if (LoadU16Be(p + kCommentHead + 2 * words) != SumOfWords(p + kCommentHead, 2 * words))
    return Damaged("comment word sum");
  std::string_view body(reinterpret_cast<const char*>(p + kCommentHead), 2 * words);
  // The body fills whole words, so text of odd length can have one NUL behind it.
  if (!body.empty() && body.back() == '\0') body.remove_suffix(1);
  const size_t lineEnd = body.find(kTimeLineEnd);
  if (lineEnd == std::string_view::npos) return Damaged("comment without a time line");
  RawComment& comment = record.value.emplace<RawComment>();
  // strtod needs a terminated string, which a view into the file is not. A line that does not
  // start with a number gives 0.
  comment.time = std::strtod(std::string(body.substr(0, lineEnd)).c_str(), nullptr);
  comment.text = std::string(body.substr(lineEnd + 2));
  return Whole(length);
}

// A receiver block's bytes after its tag: 0 when they are not all there.
size_t ReceiverBlockLength(std::string_view tag, const uint8_t* bytes, size_t available) {
  if (tag == "IREC") return available >= kIonosphereBlockBytes ? kIonosphereBlockBytes : 0;
  // A '*' at index 20 gives 23 bytes, the star and the two characters after it included.
  const void* star = std::memchr(bytes, '*', available);
  if (star == nullptr) return 0;
  const size_t end = size_t(static_cast<const uint8_t*>(star) - bytes) + 1 + kSbasCheckChars;
  return end <= available ? end : 0;
}

Step ReadReceiverBlock(const uint8_t* p, size_t left, std::string_view tag, RawFileRecord& record) {
  // Tested first because ReceiverBlockLength treats a tag other than "IREC" as "SBAS". Tags that
  // ReadRecord does not know end here.
  if (tag != "IREC" && tag != "SBAS") return Damaged("receiver block \"" + std::string(tag) + "\"");
  const size_t length = ReceiverBlockLength(tag, p + kTagBytes, left - kTagBytes);
  if (length == 0) return CutShort("receiver block \"" + std::string(tag) + "\"");
  RawBlock& block = record.value.emplace<RawBlock>();
  block.tag = std::string(tag);
  block.bytes.assign(p + kTagBytes, p + kTagBytes + length);
  return Whole(kTagBytes + length);
}

Step ReadRecord(const uint8_t* p, size_t left, RawFileRecord& record) {
  if (left < kTagBytes) return CutShort("a tag cut short");
  const std::string_view tag(reinterpret_cast<const char*>(p), kTagBytes);
  if (tag == "VFIL" || tag == "EFIL") return ReadFramed(p, left, tag, record);
  if (tag == "DRC ") return ReadComment(p, left, record);
  return ReadReceiverBlock(p, left, tag, record);
}

}  // namespace
}  // namespace raw_file_reading

size_t ReadRawRecord(std::string_view bytes, RawFileRecord& record, RawFileFaultReport& fault) {
  using namespace raw_file_reading;
  Step step = ReadRecord(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), record);
  if (step.fault == RawFileFault::kNone) return step.length;
  // fault is written on failure alone. By then record may already have been changed, so its value
  // is not to be used.
  fault.fault = step.fault;
  fault.problem = std::move(step.problem);
  return 0;
}

RawFileContents ReadRawFile(std::string_view bytes) {
  RawFileContents contents;
  // The record passed in is filled again for the next one, so it has to be copied.
  const RawFileFaultReport report =
      ForEachRawRecord(bytes, [&](const RawFileRecord& record) { contents.records.push_back(record); });
  contents.fault = report.fault;
  contents.problem = report.problem;
  return contents;
}

EphemerisBlockFields ReadEphemerisBlock(const uint8_t* data128) {
  EphemerisBlock b{};
  // Takes the first kEfilDataBytes, which data128 must have; what lies beyond them in b keeps its
  // zeros. The loads below name their byte order, so the host's does not matter.
  std::memcpy(&b, data128, kEfilDataBytes);
  EphemerisBlockFields f;
  f.week = LoadI16Le(b.week);
  f.subframeTime = LoadI32Le(b.subframeTime);
  f.groupDelay = LoadF32Le(b.groupDelay);
  f.clockIssue = LoadI32Le(b.clockIssue);
  f.clockTime = LoadI32Le(b.clockTime);
  f.af2 = LoadF32Le(b.af2);
  f.af1 = LoadF32Le(b.af1);
  f.af0 = LoadF32Le(b.af0);
  f.ephemerisIssue = LoadI32Le(b.ephemerisIssue);
  f.deltaN = LoadF32Le(b.deltaN);
  f.m0 = LoadF64Le(b.m0);
  f.eccentricity = LoadF64Le(b.eccentricity);
  f.rootA = LoadF64Le(b.rootA);
  f.ephemerisTime = LoadI32Le(b.ephemerisTime);
  f.cic = LoadF32Le(b.cic);
  f.crc = LoadF32Le(b.crc);
  f.cis = LoadF32Le(b.cis);
  f.crs = LoadF32Le(b.crs);
  f.cuc = LoadF32Le(b.cuc);
  f.cus = LoadF32Le(b.cus);
  f.omega0 = LoadF64Le(b.omega0);
  f.omega = LoadF64Le(b.omega);
  f.i0 = LoadF64Le(b.i0);
  f.omegaDot = LoadF32Le(b.omegaDot);
  f.iDot = LoadF32Le(b.iDot);
  f.accuracy = LoadI16Le(b.accuracy);
  f.health = LoadI16Le(b.health);
  f.fitInterval = LoadI16Le(b.fitInterval);
  return f;
}

}  // namespace ostrel
