/*
 * Writes job files record by record and reads them back into a dump. Both directions are driven by
 * the layout strings of JobRecordLayout: Payload encodes a list of fields by them, and FieldReader
 * decodes the same letters. The writer's methods append to one byte string and return the writer,
 * so calls chain in file order, with Header first. RawRecord frames each payload with its type and
 * a checksum, which JobFileDump::Parse checks before it keeps a record. The library and tutorial
 * functions are fixed chains of these calls.
 */
#include "desktop/jobwrite/job_file_writer.h"

#include <cstring>
#include <stdexcept>

namespace ostrel::jobwrite {
namespace {

// Writes the low `bytes` bytes, highest first: 258 in two bytes is 01 02. Higher bits are dropped,
// which is how a negative number cast to uint64_t comes out as two's complement of the wanted
// width.
void PutBe(std::string& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += char((value >> (8 * i)) & 0xFF);
}

// Does no bounds check, so callers test the length first. The uint8_t cast keeps bytes from 0x80
// up from being sign-extended into the higher bits.
uint64_t GetBe(const std::string& in, size_t at, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | uint8_t(in[at + i]);
  return value;
}

uint64_t DoubleBits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  return bits;
}

uint32_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

void PutString(std::string& out, const std::string& text) {
  // The length takes two bytes, so the text may have at most 65535.
  PutBe(out, text.size(), 2);
  out += text;
}

const JobVertices& VerticesOf(const JobFields& fields, std::string_view layout, size_t from) {
  // The V field that a count stands for: the first V after it.
  size_t field = 0;
  for (size_t i = 0; i < layout.size(); ++i) {
    // A count has no entry in the fields, so it must not advance the index. In "ndV" the d is
    // field 0 and the V is field 1, although V is the third letter.
    if (layout[i] == 'n') continue;
    if (i > from && layout[i] == 'V') return std::get<JobVertices>(fields.at(field));
    ++field;
  }
  throw std::invalid_argument("layout has no vertex list");
}

// Reads the fields of a layout one by one from bytes at `at`; each read is
// false when the bytes run past the end.
class FieldReader {
 public:
  // `at` is the caller's own cursor and moves past each value read, so after the last field it
  // stands at the checksum.
  FieldReader(const std::string& in, size_t& at) : in_(in), at_(at) {}

  bool Read(char code, JobFields& fields) {
    switch (code) {
      case 'H': return Number(2, fields, [](uint64_t v) { return int64_t(v); });
      case 'I': return Number(4, fields, [](uint64_t v) { return int64_t(v); });
      // Goes through int32_t to bring back the sign: FF FF FF FF is -1 here but 4294967295 under
      // 'I'.
      case 'i': return Number(4, fields, [](uint64_t v) { return int64_t(int32_t(uint32_t(v))); });
      case 'f':
        return Number(4, fields, [](uint64_t v) {
          const uint32_t bits = uint32_t(v);
          float value;
          std::memcpy(&value, &bits, 4);
          return double(value);
        });
      case 'd':
        return Number(8, fields, [](uint64_t bits) {
          double value;
          std::memcpy(&value, &bits, 8);
          return value;
        });
      case 's': {
        std::string text;
        if (!String(text)) return false;
        fields.emplace_back(text);
        return true;
      }
      case 'M': return Menu(fields);
      case 'n':
        if (!Need(2)) return false;
        // The count waits here and adds no field, so the fields read match those that Payload
        // takes.
        counts_.push_back(GetBe(in_, at_, 2));
        at_ += 2;
        return true;
      case 'V': return Vertices(fields);
      case 'B':
        if (!Need(512)) return false;
        fields.emplace_back(in_.substr(at_, 512));
        at_ += 512;
        return true;
      default: return false;
    }
  }

 private:
  bool Need(size_t n) const { return at_ + n <= in_.size(); }

  // A big-endian number of `bytes` bytes, as `make` turns its bits into the field.
  template <typename Make>
  bool Number(int bytes, JobFields& fields, Make make) {
    if (!Need(size_t(bytes))) return false;
    fields.emplace_back(make(GetBe(in_, at_, bytes)));
    at_ += size_t(bytes);
    return true;
  }

  bool String(std::string& text) {
    if (!Need(2)) return false;
    size_t length = GetBe(in_, at_, 2);
    at_ += 2;
    if (!Need(length)) return false;
    text = in_.substr(at_, length);
    at_ += length;
    return true;
  }

  bool Menu(JobFields& fields) {
    if (!Need(2)) return false;
    size_t count = GetBe(in_, at_, 2);
    at_ += 2;
    std::vector<std::string> items;
    for (size_t k = 0; k < count; ++k) {
      std::string item;
      if (!String(item)) return false;
      items.push_back(item);
    }
    fields.emplace_back(items);
    return true;
  }

  // A vertex list of the length the first count not yet used gives.
  bool Vertices(JobFields& fields) {
    // Counts are used in the order they were read. A list without one cannot be measured and
    // fails.
    if (counts_.empty()) return false;
    size_t count = counts_.front();
    counts_.erase(counts_.begin());
    // A vertex takes 8 bytes, x before y, so this one test covers the reads of the whole loop.
    if (!Need(count * 8)) return false;
    JobVertices vertices;
    for (size_t k = 0; k < count; ++k, at_ += 8) {
      vertices.push_back({int32_t(uint32_t(GetBe(in_, at_, 4))), int32_t(uint32_t(GetBe(in_, at_ + 4, 4)))});
    }
    fields.emplace_back(vertices);
    return true;
  }

  const std::string& in_;
  size_t& at_;
  std::vector<size_t> counts_;  // the counts read ('n'), each for the next vertex list
};

// Reads fields of a layout from bytes at `at`; false when they run past the end.
bool ParseFields(const std::string& in, size_t& at, std::string_view layout, JobFields& fields) {
  // A fresh reader for each record keeps an unused count from reaching the next one.
  FieldReader reader(in, at);
  for (char code : layout) {
    if (!reader.Read(code, fields)) return false;
  }
  return true;
}

}  // namespace

std::string_view JobRecordLayout(uint8_t type) {
  static constexpr std::string_view kLayouts[] = {
      "",              // 0
      "sHHHHHH",       // 1 feature type
      "sHMH",          // 2 menu definition
      "",              // 3
      "sHHddd",        // 4 numeric definition
      "sHHs",          // 5 text definition
      "HH",            // 6 feature entry
      "ddd",           // 7 point coordinate
      "Hd",            // 8 line summary
      "Hdd",           // 9 area summary
      "HddddffHHHHH",  // 10 position
      "HddHHHH",       // 11 timing
      "H",             // 12 menu value
      "d",             // 13 numeric value
      "s",             // 14 text value
      "ddd",           // 15 point offset
      "Hdd",           // 16 line offset
      "sI",            // 17 tagged value
      "H",             // 18 slot select
      "HssH",          // 19 job info
      "ii",            // 20 vertex
      "ndV",           // 21 line
      "ndVd",          // 22 area
      "sHHHHHHHHdd",   // 23 grid feature type
      "B",             // 24 block
      "H",             // 25 job kind
  };
  return type < std::size(kLayouts) ? kLayouts[type] : std::string_view();
}

// The fields must match the layout in number and kind. Too few make at() throw, a wrong kind makes
// std::get throw, and too many are caught after the loop.
std::string JobFileWriter::Payload(uint8_t type, const JobFields& fields) {
  std::string_view layout = JobRecordLayout(type);
  if (layout.empty()) throw std::invalid_argument("record type without a layout");
  std::string out;
  size_t field = 0;
  for (size_t i = 0; i < layout.size(); ++i) {
    char code = layout[i];
    if (code == 'n') {
      // The count comes from the vertex list itself, so the two cannot disagree.
      PutBe(out, VerticesOf(fields, layout, i).size(), 2);
      continue;
    }
    const JobField& value = fields.at(field++);
    switch (code) {
      case 'H': PutBe(out, uint64_t(std::get<int64_t>(value)), 2); break;
      case 'I':
      case 'i': PutBe(out, uint64_t(std::get<int64_t>(value)), 4); break;
      case 'f': PutBe(out, FloatBits(float(std::get<double>(value))), 4); break;
      case 'd': PutBe(out, DoubleBits(std::get<double>(value)), 8); break;
      case 's': PutString(out, std::get<std::string>(value)); break;
      case 'M': {
        const auto& items = std::get<std::vector<std::string>>(value);
        PutBe(out, items.size(), 2);
        for (const std::string& item : items) PutString(out, item);
        break;
      }
      case 'V':
        for (const auto& [x, y] : std::get<JobVertices>(value)) {
          PutBe(out, uint32_t(x), 4);
          PutBe(out, uint32_t(y), 4);
        }
        break;
      case 'B': {
        std::string block = std::get<std::string>(value);
        // Shorter text is filled with zero bytes and longer text is cut, since the reader expects
        // exactly 512.
        block.resize(512, '\0');
        out += block;
        break;
      }
    }
  }
  if (field != fields.size()) throw std::invalid_argument("more fields than the layout has");
  return out;
}

JobFileWriter& JobFileWriter::Header(std::string_view name, uint16_t featureTypes, uint16_t entries,
                                     std::string_view magic) {
  // The header is 28 bytes: 4 of magic, 20 of name and two counts of 2 each. Parse reads them at
  // these fixed offsets, so the magic has to bring its full four bytes. A name of 20 bytes has no
  // zero after it.
  bytes_ += std::string(magic.substr(0, 4));
  std::string padded(name.substr(0, 20));
  padded.resize(20, '\0');
  bytes_ += padded;
  PutBe(bytes_, featureTypes, 2);
  PutBe(bytes_, entries, 2);
  boundaries_.push_back(bytes_.size());
  return *this;
}

JobFileWriter& JobFileWriter::RawRecord(uint8_t type, const std::string& payload,
                                        std::optional<uint16_t> check) {
  // The sum covers the payload alone, as unsigned bytes modulo 65536: 01 02 FF adds up to 258. A
  // `check` given by the caller is written in its place, and Parse stops at the record if the two
  // differ.
  uint16_t sum = 0;
  for (char c : payload) sum = uint16_t(sum + uint8_t(c));
  bytes_ += char(type);
  bytes_ += std::string(3, '\0');
  bytes_ += payload;
  PutBe(bytes_, check.value_or(sum), 2);
  boundaries_.push_back(bytes_.size());
  return *this;
}

JobFileWriter& JobFileWriter::Record(uint8_t type, const JobFields& fields) {
  // The payload is built before anything is appended, so an exception from it leaves the file's
  // bytes unchanged.
  return RawRecord(type, Payload(type, fields));
}

JobFileWriter& JobFileWriter::Raw(const std::string& bytes) {
  // Records no boundary, unlike Header and RawRecord.
  bytes_ += bytes;
  return *this;
}

JobFileWriter& JobFileWriter::FeatureType(std::string_view name, uint16_t kind, uint16_t symbol,
                                          uint16_t pattern, uint16_t width, uint16_t font,
                                          uint16_t colour) {
  return Record(1, {std::string(name), int64_t(kind), int64_t(symbol), int64_t(pattern),
                    int64_t(width), int64_t(font), int64_t(colour)});
}

JobFileWriter& JobFileWriter::GridType(std::string_view name, uint16_t columns, uint16_t rows,
                                       double spacing, double rotation) {
  // The first six numbers fill the places that FeatureType gives to kind, symbol, pattern, width,
  // font and colour.
  return Record(23, {std::string(name), int64_t(4), int64_t(0), int64_t(0), int64_t(1), int64_t(1),
                     int64_t(3), int64_t(columns), int64_t(rows), spacing, rotation});
}

JobFileWriter& JobFileWriter::MenuDefinition(std::string_view name,
                                             const std::vector<std::string>& items,
                                             uint16_t defaultIndex, uint16_t flags) {
  return Record(2, {std::string(name), int64_t(flags), items, int64_t(defaultIndex)});
}

JobFileWriter& JobFileWriter::NumericDefinition(std::string_view name, double minimum, double maximum,
                                                double defaultValue, uint16_t decimals,
                                                uint16_t flags) {
  // The record's order differs from the arguments': flags and decimals come before the limits.
  return Record(4, {std::string(name), int64_t(flags), int64_t(decimals), minimum, maximum, defaultValue});
}

JobFileWriter& JobFileWriter::TextDefinition(std::string_view name, uint16_t maxLength,
                                             std::string_view defaultText, uint16_t flags) {
  // Flags and length are both 'H', so swapping them would pass Payload's checks and show up only
  // in the file.
  return Record(5, {std::string(name), int64_t(flags), int64_t(maxLength), std::string(defaultText)});
}

JobFileWriter& JobFileWriter::Position(uint16_t week, double seconds) {
  // Only week and seconds vary. 1.5 and 0.25 go through a 4-byte float and are exact in it, so
  // they read back unchanged.
  return Record(10, {int64_t(week), seconds, 4000000.0, 500000.0, 4900000.0, 1.5, 0.25,
                     int64_t(0), int64_t(8), int64_t(180), int64_t(2500), int64_t(4100)});
}

std::string GenericLibraryFile() {
  JobFileWriter w;
  // The writer does not count feature types: the 4 must match the three FeatureType calls and the
  // one GridType call below.
  w.Header("", 4).JobKind(0);
  w.FeatureType("Point", 0).TextDefinition("Comment");
  w.FeatureType("Line", 1).TextDefinition("Comment");
  w.FeatureType("Area", 2, 0, 0, 2).TextDefinition("Comment");
  w.GridType("Grid", 10, 10, 50.0, 0.0).TextDefinition("Comment");
  return w.Bytes();
}

namespace {

// Shared by the tutorial library and job, so that both hold the same types. It adds four, the
// number both callers put in the header.
void TutorialFeatureTypes(JobFileWriter& w) {
  w.FeatureType("Str Light", 0, 19)
      .MenuDefinition("Condition", {"Good", "Needs repair", "Needs paint"})
      .NumericDefinition("# of bulbs", 0, 4, 1)
      .TextDefinition("Closest Ad", 20, "Unknown");
  w.FeatureType("Road", 1)
      .TextDefinition("Name", 20, "Unknown")
      .MenuDefinition("Pavement", {"Asphalt", "Concrete", "Gravel", "Dirt"})
      .NumericDefinition("# of lanes", 0, 16, 2);
  w.FeatureType("Park", 2)
      .TextDefinition("Name", 20, "Unknown")
      .MenuDefinition("Type", {"City", "County", "Regional", "State", "National"})
      .TextDefinition("Str Addres");
  w.GridType("Soil dpth", 8, 12, 20.0, 45.0).NumericDefinition("Depth", 0, 50, 0);
}

}  // namespace

std::string TutorialLibraryFile() {
  JobFileWriter w;
  w.Header("", 4).JobKind(0);
  TutorialFeatureTypes(w);
  return w.Bytes();
}

std::string TutorialJobFile(std::string_view name) {
  JobFileWriter w;
  // Apart from the name, the job kind is what sets this file apart from the tutorial library: 1
  // here, 0 there.
  w.Header(name, 4).JobKind(1);
  TutorialFeatureTypes(w);
  return w.Bytes();
}

JobFileDump JobFileDump::Parse(const std::string& bytes) {
  JobFileDump dump;
  // The explicit length keeps the zero byte in the magic, which would otherwise end the string
  // after three letters. On a mismatch headerOk stays as the dump was made.
  if (bytes.size() < 28 || bytes.compare(0, 4, std::string("PGJ\0", 4)) != 0) return dump;
  dump.headerOk = true;
  dump.name = bytes.substr(4, 20);
  // The name ends at its first zero byte, or takes all 20 when there is none.
  dump.name.resize(dump.name.find('\0') == std::string::npos ? 20 : dump.name.find('\0'));
  dump.featureTypes = uint16_t(GetBe(bytes, 24, 2));
  dump.entries = uint16_t(GetBe(bytes, 26, 2));
  size_t at = 28;
  for (;;) {
    // Set before zero bytes are skipped, so after a failure it marks the end of the last good
    // record. Because zeros are skipped as padding, no record of type 0 can be read.
    dump.end = at;
    while (at < bytes.size() && bytes[at] == '\0') ++at;
    if (at == bytes.size()) {
      dump.complete = true;
      return dump;
    }
    DumpedRecord record;
    record.type = uint8_t(bytes[at]);
    record.offset = at;
    std::string_view layout = JobRecordLayout(record.type);
    if (layout.empty() || at + 4 > bytes.size()) return dump;
    size_t payload = at + 4;
    size_t cursor = payload;
    // A record stores no length; reading its fields by the layout is what finds the checksum and
    // the next record. A menu value at offset 28 has 4 bytes of head, 2 of payload and 2 of sum,
    // so the next starts at 36.
    if (!ParseFields(bytes, cursor, layout, record.fields) || cursor + 2 > bytes.size()) return dump;
    uint16_t sum = 0;
    for (size_t i = payload; i < cursor; ++i) sum = uint16_t(sum + uint8_t(bytes[i]));
    if (GetBe(bytes, cursor, 2) != sum) return dump;
    at = cursor + 2;
    // Reached once the sum agrees, so the dump holds no record that failed a check.
    dump.records.push_back(record);
  }
}

}  // namespace ostrel::jobwrite
