// Job files (".QVJ") and feature libraries (".QVF") for make_demo_root, the
// tests and the benchmarks, written and parsed from the format alone (no
// header of the program, so that a test of the job loader against them
// means something): a 28-byte header ("PGJ\0", a 20-byte name,
// u16 feature-type count, u16 entry count), then records of u8 type, u8 0,
// u16 0, the payload and a u16 sum of the payload bytes. Every number is
// big-endian.
//
// Payloads are described by a layout per record type, one letter a field
// (as Python's struct): H u16, I u32, i i32, f f32, d f64, s string (u16
// length and bytes), M menu items (u16 count and strings), n the u16 count
// of the vertex list V that follows later, V (i32 x, i32 y) pairs, B 512
// bytes. A record's fields are given in file order without the n counts.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ostrel::jobwrite {

using JobVertices = std::vector<std::array<int32_t, 2>>;
using JobField = std::variant<int64_t, double, std::string, std::vector<std::string>, JobVertices>;
using JobFields = std::vector<JobField>;

// The layout of a record type; empty for a type that has none (0, 3, 26+).
std::string_view JobRecordLayout(uint8_t type);

class JobFileWriter {
 public:
  // The header; the magic may be replaced to make a damaged file.
  JobFileWriter& Header(std::string_view name, uint16_t featureTypes, uint16_t entries = 0,
                        std::string_view magic = std::string_view("PGJ\0", 4));
  // A record of the type's layout.
  JobFileWriter& Record(uint8_t type, const JobFields& fields);
  // A framed record of any payload, with its true check sum or the one given.
  JobFileWriter& RawRecord(uint8_t type, const std::string& payload,
                           std::optional<uint16_t> check = std::nullopt);
  // Bytes as they are (zero runs, garbage).
  JobFileWriter& Raw(const std::string& bytes);

  // Shorthands for the records tests use most.
  JobFileWriter& JobKind(uint16_t kind) { return Record(25, {int64_t(kind)}); }
  JobFileWriter& FeatureType(std::string_view name, uint16_t kind, uint16_t symbol = 0,
                             uint16_t pattern = 0, uint16_t width = 1, uint16_t font = 1,
                             uint16_t colour = 3);
  JobFileWriter& GridType(std::string_view name, uint16_t columns, uint16_t rows, double spacing,
                          double rotation);
  JobFileWriter& MenuDefinition(std::string_view name, const std::vector<std::string>& items,
                                uint16_t defaultIndex = 0xFFFF, uint16_t flags = 0);
  JobFileWriter& NumericDefinition(std::string_view name, double minimum, double maximum,
                                   double defaultValue, uint16_t decimals = 0, uint16_t flags = 0);
  JobFileWriter& TextDefinition(std::string_view name, uint16_t maxLength = 20,
                                std::string_view defaultText = {}, uint16_t flags = 0);
  JobFileWriter& Entry(uint16_t id, uint16_t typeField) { return Record(6, {int64_t(id), int64_t(typeField)}); }
  JobFileWriter& Vertex(int32_t x, int32_t y) { return Record(20, {int64_t(x), int64_t(y)}); }
  JobFileWriter& Line(double length, const JobVertices& vertices) { return Record(21, {length, vertices}); }
  JobFileWriter& Area(double length, const JobVertices& vertices, double area) {
    return Record(22, {length, vertices, area});
  }
  JobFileWriter& Slot(uint16_t slot) { return Record(18, {int64_t(slot)}); }
  JobFileWriter& Position(uint16_t week, double seconds);  // a type-10 record
  JobFileWriter& Block() { return Record(24, {std::string(512, '\0')}); }

  const std::string& Bytes() const { return bytes_; }
  // The file offset after the header and after each record written so far.
  const std::vector<size_t>& Boundaries() const { return boundaries_; }

  // The payload of a record of the type's layout.
  static std::string Payload(uint8_t type, const JobFields& fields);

 private:
  std::string bytes_;
  std::vector<size_t> boundaries_;
};

// The two libraries the system writes, built here from their published
// lists of feature types.
std::string GenericLibraryFile();
std::string TutorialLibraryFile();
// A real-time job made from the tutorial library, without features yet.
std::string TutorialJobFile(std::string_view name);

// A file taken apart into its header and typed records.
struct DumpedRecord {
  uint8_t type = 0;
  size_t offset = 0;  // of the type byte
  JobFields fields;
};

struct JobFileDump {
  bool headerOk = false;
  std::string name;
  uint16_t featureTypes = 0;
  uint16_t entries = 0;
  std::vector<DumpedRecord> records;
  // Where parsing stopped, and whether that is the end of the file (zero
  // runs included) rather than a damaged or cut record.
  size_t end = 0;
  bool complete = false;

  static JobFileDump Parse(const std::string& bytes);
};

}  // namespace ostrel::jobwrite
