/*
 * Reads the text of a raw-data file front to back and turns it into typed records. Parse picks a
 * branch by the four tag bytes, checks that the record is all there and hands plain pointers to
 * the field readers, which, apart from ReadEpoch, do no length checks of their own. The record's
 * length then moves the cursor, so a wrong length would misplace the next tag. The first failure
 * ends the walk with a reason and an offset; records read before it stay in the dump.
 */
#include "tests/support/raw_file_dump.h"

#include <cstdlib>
#include <cstring>

namespace ostrel::testing {
namespace {

// Little-endian and big-endian reads of the file's bytes.
uint32_t Le(const uint8_t* p, int n) {
  uint32_t v = 0;
  // Starting from the highest byte leaves p[0] in the low bits: the bytes 34 12 give 0x1234. The
  // result has 32 bits, so n may be at most 4.
  for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
uint64_t Le64(const uint8_t* p) { return uint64_t(Le(p, 4)) | uint64_t(Le(p + 4, 4)) << 32; }
float LeF32(const uint8_t* p) {
  uint32_t bits = Le(p, 4);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
double LeF64(const uint8_t* p) {
  uint64_t bits = Le64(p);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}
uint16_t LoadBe16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

uint16_t BeWordSum(const uint8_t* p, size_t bytes) {
  uint32_t sum = 0;
  // A last odd byte would be left out of the sum, and carries beyond 16 bits are dropped on
  // return.
  for (size_t i = 0; i + 1 < bytes; i += 2) sum += LoadBe16(p + i);
  return uint16_t(sum);
}

std::string Text(const uint8_t* p, size_t n) {
  size_t length = 0;
  while (length < n && p[length] != 0) ++length;
  return std::string(reinterpret_cast<const char*>(p), length);
}

bool HeaderCheckHolds(const uint8_t* p) {
  int sum = 0;
  // The sign matters for bytes from 0x80 up. For "EFIL" with length 130 the letters add up to 288
  // and the length byte 0x82 counts as -126, so the sum is 162 and the check must be 0xCA28.
  for (int i = 0; i < 6; ++i) sum += static_cast<int8_t>(p[i]);
  return uint16_t(0xCACA - sum) == Le(p + 6, 2);
}

// Fields are packed without alignment gaps and the last one ends at byte 128, the size of the
// block. The 16-bit fields pass through int16_t so that negative values keep their sign.
DumpedEphemeris ReadEphemeris(const uint8_t* b) {
  DumpedEphemeris e;
  e.week = int16_t(Le(b, 2));
  e.subframeTime = int32_t(Le(b + 2, 4));
  e.groupDelay = LeF32(b + 6);
  e.clockIssue = int32_t(Le(b + 10, 4));
  e.clockTime = int32_t(Le(b + 14, 4));
  e.af2 = LeF32(b + 18);
  e.af1 = LeF32(b + 22);
  e.af0 = LeF32(b + 26);
  e.ephemerisIssue = int32_t(Le(b + 30, 4));
  e.deltaN = LeF32(b + 34);
  e.m0 = LeF64(b + 38);
  e.eccentricity = LeF64(b + 46);
  e.rootA = LeF64(b + 54);
  e.ephemerisTime = int32_t(Le(b + 62, 4));
  e.cic = LeF32(b + 66);
  e.crc = LeF32(b + 70);
  e.cis = LeF32(b + 74);
  e.crs = LeF32(b + 78);
  e.cuc = LeF32(b + 82);
  e.cus = LeF32(b + 86);
  e.omega0 = LeF64(b + 90);
  e.omega = LeF64(b + 98);
  e.i0 = LeF64(b + 106);
  e.omegaDot = LeF32(b + 114);
  e.iDot = LeF32(b + 118);
  e.accuracy = int16_t(Le(b + 122, 2));
  e.health = int16_t(Le(b + 124, 2));
  e.fitInterval = int16_t(Le(b + 126, 2));
  return e;
}

// A bit cursor over an epoch's payload.
struct Bits {
  const uint8_t* p;
  size_t at = 0;
  uint32_t U(int w) {
    uint32_t v = DumpGetBits(p, at, w);
    at += size_t(w);
    return v;
  }
  int64_t S(int w) {
    int64_t v = DumpGetSignedBits(p, at, w);
    at += size_t(w);
    return v;
  }
};

// The terms follow the widths read in ReadEpoch and come to 286 bits, plus 185 for each satellite.
// A field added or resized there must change here too, or the length test and the padding position
// go wrong.
constexpr size_t kFixedEpochBits = 16 + 4 + 6 + 30 + 11 + 32 + 3 * 31 + 3 * 21 + 22 + 9;
constexpr size_t kSatelliteBits = 5 + 6 + 8 + 32 + 32 + 25 + 8 + 1 + 28 + 11 + 7 + 14 + 8;

bool ReadEpoch(const uint8_t* p, size_t length, DumpedEpoch& e, std::string& error) {
  if (length < 4) {
    error = "epoch shorter than its count";
    return false;
  }
  Bits b{p};
  e.kind = int(b.U(16));
  e.format = int(b.U(4));
  e.count = int(b.U(6));
  e.fieldBits = kFixedEpochBits + kSatelliteBits * size_t(e.count);
  // Rounds up to whole 16-bit words. One satellite gives 471 bits, padded to 480, so the payload
  // must be 60 bytes plus the 2 of the check.
  const size_t padded = (e.fieldBits + 15) / 16 * 16;
  if (padded / 8 + 2 != length) {
    error = "epoch length " + std::to_string(length) + " does not fit " + std::to_string(e.count) + " satellites";
    return false;
  }
  for (int i = 0; i < e.count; ++i) {
    DumpedEpochSatellite s;
    s.prn = int(b.U(5));
    s.channel = int(b.S(6));
    s.warning = int(b.U(8));
    uint64_t bits = uint64_t(b.U(32)) << 32;
    bits |= b.U(32);
    std::memcpy(&s.range, &bits, 8);
    s.doppler = b.S(25);
    s.snr = int(b.U(8));
    s.sign = int(b.U(1));
    s.wholeCycles = b.U(28);
    s.fraction = int(b.U(11));
    s.spare = int(b.U(7));
    s.smoothing = b.S(14);
    s.smoothingCount = int(b.U(8));
    e.satellites.push_back(s);
  }
  e.milliseconds = b.U(30);
  e.week = int(b.U(11));
  uint32_t site = b.U(32);
  for (int shift = 24; shift >= 0; shift -= 8) e.site.push_back(char(site >> shift & 0xFF));
  e.x = b.S(31);
  e.y = b.S(31);
  e.z = b.S(31);
  e.vx = b.S(21);
  e.vy = b.S(21);
  e.vz = b.S(21);
  e.clock = b.S(22);
  e.pdop = int(b.U(9));
  // Two satellites make exactly 656 bits, a multiple of 16, so there is no padding to read and the
  // first test settles it. Non-zero padding is recorded but does not reject the epoch.
  e.paddingZero = padded == b.at || DumpGetBits(p, b.at, int(padded - b.at)) == 0;
  e.check = LoadBe16(p + padded / 8);
  if (e.check != BeWordSum(p + 2, padded / 8 - 2)) {
    error = "epoch word sum";
    return false;
  }
  return true;
}

// Fixed offsets that end at byte 90, the payload length Parse requires before it calls this.
DumpedRawHeader ReadHeaderRecord(const uint8_t* p) {
  DumpedRawHeader h;
  h.label = Text(p, 10);
  h.format = p[10];
  h.model = Text(p + 11, 10);
  h.unknown = Text(p + 21, 10);
  h.version = Text(p + 31, 10);
  h.one = int(Le(p + 41, 2));
  h.week = Le(p + 43, 4);
  h.siteFlag = p[47];
  h.site = Text(p + 48, 42);
  return h;
}

}  // namespace

uint32_t DumpGetBits(const uint8_t* bytes, size_t offset, int width) {
  uint32_t v = 0;
  for (int i = 0; i < width; ++i) {
    size_t bit = offset + size_t(i);
    v = v << 1 | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
  }
  return v;
}

int64_t DumpGetSignedBits(const uint8_t* bytes, size_t offset, int width) {
  int64_t v = DumpGetBits(bytes, offset, width);
  // With the top bit set the value lies 2^width too high: six bits of 63 become 63 - 64 = -1.
  if (v & (int64_t{1} << (width - 1))) v -= int64_t{1} << width;
  return v;
}

size_t DefaultRawBlockLength(std::string_view tag, const uint8_t* bytes, size_t available) {
  if (tag == "IREC") return available >= 76 ? 76 : 0;
  if (tag != "SBAS") return kUnknownRawBlock;
  for (size_t i = 0; i < available; ++i) {
    // The block runs through two characters after the first '*', so "ab*12" is 5 bytes long. If
    // they have not both arrived the answer is 0, which Parse reports as truncation.
    if (bytes[i] == '*') return i + 3 <= available ? i + 3 : 0;
  }
  return 0;
}

RawFileDump RawFileDump::Parse(const std::string& text, const RawBlockLength& blockLength) {
  RawFileDump dump;
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  const size_t size = text.size();
  size_t at = 0;
  // The offset in the message is the start of the failing record, because the cursor moves only
  // once a record is stored.
  auto fail = [&](bool cut, std::string why) {
    (cut ? dump.truncated : dump.damaged) = true;
    dump.error = why + " at " + std::to_string(at);
  };
  while (at < size) {
    const uint8_t* p = data + at;
    const size_t left = size - at;
    if (left < 4) {
      fail(true, "a tag cut short");
      break;
    }
    const std::string tag(reinterpret_cast<const char*>(p), 4);
    DumpedRawRecord record;
    record.offset = at;
    if (tag == "VFIL" || tag == "EFIL") {
      if (left < 8) {
        fail(true, "a record header cut short");
        break;
      }
      // Checked before the length is used, so that a corrupted length counts as damage and not as
      // a file cut short.
      if (!HeaderCheckHolds(p)) {
        fail(false, "record header check");
        break;
      }
      const size_t length = Le(p + 4, 2);
      if (left < 8 + length) {
        fail(true, tag + " payload cut short");
        break;
      }
      const uint8_t* payload = p + 8;
      record.length = 8 + length;
      if (tag == "EFIL") {
        if (length != 130) {
          fail(false, "EFIL length");
          break;
        }
        record.kind = RawRecordKind::kEfil;
        record.efil.zero = payload[0];
        record.efil.satellite = payload[1];
        std::memcpy(record.efil.data.data(), payload + 2, 128);
        record.efil.ephemeris = ReadEphemeris(payload + 2);
      } else if (length == 90 && std::memcmp(payload, "Version:", 8) == 0) {
        record.kind = RawRecordKind::kHeader;
        record.header = ReadHeaderRecord(payload);
      } else {
        record.kind = RawRecordKind::kEpoch;
        std::string why;
        if (!ReadEpoch(payload, length, record.epoch, why)) {
          fail(false, why);
          break;
        }
      }
    } else if (tag == "DRC ") {
      if (left < 5) {
        fail(true, "comment cut short");
        break;
      }
      const size_t words = p[4];
      // Tag and count byte, the words, then the 2-byte sum: 3 words make a record of 13 bytes.
      record.length = 5 + 2 * words + 2;
      if (left < record.length) {
        fail(true, "comment cut short");
        break;
      }
      if (LoadBe16(p + 5 + 2 * words) != BeWordSum(p + 5, 2 * words)) {
        fail(false, "comment word sum");
        break;
      }
      record.kind = RawRecordKind::kComment;
      DumpedComment& c = record.comment;
      c.words = int(words);
      std::string body(reinterpret_cast<const char*>(p + 5), 2 * words);
      c.padded = !body.empty() && body.back() == '\0';
      if (c.padded) body.pop_back();
      size_t lineEnd = body.find("\r\n");
      if (lineEnd == std::string::npos) {
        fail(false, "comment without a time line");
        break;
      }
      c.timeLine = body.substr(0, lineEnd + 2);
      // Conversion stops at the line end. A line that does not start with a number gives 0.0 and
      // is not an error.
      c.time = std::strtod(c.timeLine.c_str(), nullptr);
      c.text = body.substr(lineEnd + 2);
    } else {
      // The callback must not return more than the bytes it was offered, since that many are
      // copied below. An empty callback makes every receiver tag unknown.
      const size_t length = blockLength ? blockLength(tag, p + 4, left - 4) : kUnknownRawBlock;
      if (length == 0 || length == kUnknownRawBlock) {
        fail(length == 0, "receiver block \"" + tag + "\"");
        break;
      }
      record.kind = RawRecordKind::kBlock;
      record.length = 4 + length;
      record.block.tag = tag;
      record.block.bytes.assign(p + 4, p + 4 + length);
    }
    dump.records.push_back(std::move(record));
    // The length is read from the stored record because the local one has been moved from.
    at += dump.records.back().length;
    dump.used = at;
  }
  // An empty file counts as complete: nothing failed and 0 bytes are used.
  dump.complete = !dump.damaged && !dump.truncated && dump.used == size;
  return dump;
}

size_t RawFileDump::Count(RawRecordKind kind) const {
  size_t n = 0;
  for (const DumpedRawRecord& r : records) n += r.kind == kind ? 1 : 0;
  return n;
}

// The pointers lead into this dump's own vector, so they last only while the dump lives and its
// records are not changed.
std::vector<const DumpedRawRecord*> RawFileDump::All(RawRecordKind kind) const {
  std::vector<const DumpedRawRecord*> found;
  for (const DumpedRawRecord& r : records) {
    if (r.kind == kind) found.push_back(&r);
  }
  return found;
}

}  // namespace ostrel::testing
