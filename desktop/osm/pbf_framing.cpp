/*
 * Walks a PBF file blob by blob, reading only lengths and headers, and describes the first break
 * it meets. The position moves past length, header and data in turn, and each move is first
 * checked against the bytes left, so it never passes the file's size and the unsigned subtractions
 * cannot wrap.
 */
#include "desktop/osm/pbf_framing.h"

#include <protozero/exception.hpp>
#include <protozero/pbf_reader.hpp>

namespace ostrel::desktop {

namespace {

constexpr uint32_t kMaxBlobHeaderSize = 64 * 1024;
constexpr int32_t kMaxBlobDataSize = 32 * 1024 * 1024;
// The BlobHeader's fields: 1 type (string), 3 data size (int32).
constexpr protozero::pbf_tag_type kBlobType = 1;
constexpr protozero::pbf_tag_type kBlobDataSize = 3;

}  // namespace

std::string PbfFramingProblem(uint64_t size, const PbfByteReader& read) {
  uint64_t at = 0;
  std::string bytes;
  for (int blob = 0; at < size; ++blob) {
    const std::string where = "blob " + std::to_string(blob) + " at byte " + std::to_string(at);
    if (size - at < 4 || !read(at, 4, bytes)) return where + ": the file ends inside its length";
    // Each byte goes through uint8_t because a signed char of 0x80 or more would otherwise spread
    // its sign bit over the higher bytes. Bytes 00 00 00 0D give 13.
    const uint32_t headerSize = (static_cast<uint32_t>(static_cast<uint8_t>(bytes[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(bytes[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(bytes[2])) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(bytes[3]));
    at += 4;
    // Checked before the read, so a damaged length cannot ask for a huge buffer.
    if (headerSize == 0 || headerSize > kMaxBlobHeaderSize)
      return where + ": a blob header of " + std::to_string(headerSize) + " bytes";
    if (size - at < headerSize || !read(at, headerSize, bytes)) return where + ": the file ends inside its header";
    at += headerSize;
    // These starting values fail the checks below, so a field that is missing or has the wrong
    // wire type is reported.
    std::string type;
    int32_t dataSize = 0;
    try {
      protozero::pbf_reader header{bytes.data(), bytes.size()};
      while (header.next()) {
        if (header.tag() == kBlobType && header.wire_type() == protozero::pbf_wire_type::length_delimited)
          type = header.get_string();
        else if (header.tag() == kBlobDataSize && header.wire_type() == protozero::pbf_wire_type::varint)
          dataSize = header.get_int32();
        else
          header.skip();
      }
    } catch (const protozero::exception& e) {
      return where + ": a damaged header (" + e.what() + ")";
    }
    const char* expected = blob == 0 ? "OSMHeader" : "OSMData";
    if (type != expected) return where + ": its type is \"" + type + "\", not " + expected;
    // Negative sizes must be turned away before the casts to uint64_t, which would make them
    // enormous.
    if (dataSize <= 0 || dataSize > kMaxBlobDataSize)
      return where + ": a data size of " + std::to_string(dataSize) + " bytes";
    if (size - at < static_cast<uint64_t>(dataSize)) return where + ": the file ends inside its data";
    at += static_cast<uint64_t>(dataSize);
  }
  return {};
}

}  // namespace ostrel::desktop
