/*
 * Gathers value and text streams as plain byte strings and cuts them into 248-byte records only
 * when they are put into the DbWriter. Append returns a position that packs record number and
 * offset, and definitions refer to texts by it. RecordStreamWriter registers its files and record
 * types when constructed, collects through its Add methods and puts out slots in Finish.
 * Description reports from copies kept while adding.
 */
#include "desktop/mapwrite/record_stream_writer.h"

#include <cstdio>

#include "desktop/mapwrite/map_limits.h"

namespace ostrel::mapwrite {
namespace {

constexpr int16_t kStreamSlot = kSlotHeaderBytes + int16_t(StreamBytes::kRecordBytes);
constexpr int16_t kStreamPage = 1024;
// A slot has 6 + 248 = 254 bytes, so 1020 / 254 gives 4 a page.
constexpr int16_t kStreamSlotsPerPage = (kStreamPage - 4) / kStreamSlot;
constexpr int16_t kDefinitionSlot = kSlotHeaderBytes + 6;

}  // namespace

std::string Le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(char(v >> (8 * i) & 0xFF));
  return s;
}

std::string HexBytes(std::string_view bytes) {
  std::string out;
  char two[3];
  for (char c : bytes) {
    // The cast to unsigned char keeps bytes from 0x80 up to two digits: where char is signed, E9
    // would otherwise widen to ffffffe9 and be cut to "ff".
    std::snprintf(two, sizeof two, "%02x", unsigned(static_cast<unsigned char>(c)));
    out += two;
  }
  return out;
}

int AddStreamFile(DbWriter& w, const std::string& name, bool compressed) {
  if (!compressed) return w.AddFile(name + ".d", kStreamSlotsPerPage, kStreamSlot, kStreamPage);
  return w.AddCompressedFile(name + ".d", name + ".i", kStreamSlotsPerPage, kStreamSlot, kStreamPage);
}

std::string Be16(uint16_t v) { return {char(v >> 8), char(v & 0xFF)}; }
std::string Be32(uint32_t v) { return Be16(uint16_t(v >> 16)) + Be16(uint16_t(v)); }

// The position must be taken before the bytes go in. With 500 bytes held, 500 / 248 = 2 and 4
// remain, so the next text starts in record 3 at offset 4: 0x04000003.
uint32_t StreamBytes::Append(std::string_view bytes) {
  uint32_t at = Position();
  bytes_.append(bytes);
  return at;
}

std::string StreamBytes::NameProblem(std::string_view name, size_t maxChars) const {
  if (name.size() > maxChars) {
    return "name \"" + mapwrite::Shown(name) + "\" is longer than " + std::to_string(maxChars) + " characters (" +
           std::to_string(name.size()) + ")";
  }
  if (name.find('\0') != std::string_view::npos) return "name \"" + mapwrite::Shown(name) + "\" holds a NUL byte";
  // The sum is the index of the name's closing 0 byte, so the record tested is the one the name
  // ends in. With 490 bytes held, a name of 10 gives 500 / 248 + 1 = 3.
  if ((bytes_.size() + name.size()) / kRecordBytes + 1 > mapwrite::kNameTextRecordsMax) {
    return "the names fill more than " + std::to_string(mapwrite::kNameTextRecordsMax) + " text records";
  }
  return "";
}

// The offset must be below kRecordBytes, or the remainder never equals it and the loop does not
// end. From 300 bytes (offset 52), offset 10 pads to 506, in the next record.
void StreamBytes::PadToOffset(uint32_t offset) {
  while (bytes_.size() % kRecordBytes != offset) bytes_.push_back('\0');
}

// An empty stream puts no slot. The last record may be short; then only its own bytes are replaced
// and the rest of the slot stays as DbWriter::Slot made it.
void StreamBytes::PutRecords(DbWriter& w, int16_t recordIndex, int file) const {
  for (uint32_t r = 0; r < RecordCount(); ++r) {
    std::string slot = DbWriter::Slot(recordIndex, SlotAddress(file, r + 1), size_t(kStreamSlot));
    std::string data = bytes_.substr(size_t(r) * kRecordBytes, kRecordBytes);
    slot.replace(size_t(kSlotHeaderBytes), data.size(), data);
    w.PutSlot(file, r + 1, slot);
  }
}

RecordStreamWriter::RecordStreamWriter(DbWriter& w, const std::string& prefix, bool compressed) : w_(w) {
  valueFile_ = AddStreamFile(w, prefix + "v", compressed);
  textFile_ = AddStreamFile(w, prefix + "t", compressed);
  definitionFile_ = w.AddFile(prefix + "f.d", (kSmallPageBytes - 4) / kDefinitionSlot, kDefinitionSlot, kSmallPageBytes);
  valueRecord_ = int16_t(w.AddRecord(int16_t(valueFile_), kStreamSlot, kSlotHeaderBytes, 0, 0));
  textRecord_ = int16_t(w.AddRecord(int16_t(textFile_), kStreamSlot, kSlotHeaderBytes, 0, 0));
  definitionRecord_ = int16_t(w.AddRecord(int16_t(definitionFile_), kDefinitionSlot, kSlotHeaderBytes, 0, 0));
}

// Values carry no length of their own, and 0xFF closes the sequence, so it should not be used as a
// field number. Field 1 with Be16(258) becomes 01 01 02 FF; no fields give just FF.
uint32_t RecordStreamWriter::AddRecord(const std::vector<std::pair<uint8_t, std::string>>& fields) {
  std::string bytes;
  for (const auto& [number, value] : fields) bytes += char(number) + value;
  bytes += '\xFF';
  uint32_t at = values_.Append(bytes);
  placedValues_.push_back({at, bytes});
  return at;
}

// Only the name's position goes into the definition, so the item texts must follow the name
// directly, in order. The field number returned counts from 0, while its definition stands in slot
// number + 1.
int RecordStreamWriter::AddField(std::string_view name, uint16_t code, const std::vector<std::string>& items) {
  uint32_t position = AddText(name);
  for (const std::string& item : items) AddText(item);
  fields_.push_back({position, code, std::string(name), items});
  return int(fields_.size()) - 1;
}

// Adds no text, so Description shows such a field with an empty name and no items.
int RecordStreamWriter::AddDefinition(uint32_t position, uint16_t code) {
  fields_.push_back({position, code, {}, {}});
  return int(fields_.size()) - 1;
}

void RecordStreamWriter::Finish() {
  values_.PutRecords(w_, valueRecord_, valueFile_);
  texts_.PutRecords(w_, textRecord_, textFile_);
  for (size_t f = 0; f < fields_.size(); ++f) {
    uint32_t slot = uint32_t(f + 1);
    std::string bytes = DbWriter::Slot(definitionRecord_, SlotAddress(definitionFile_, slot), size_t(kDefinitionSlot));
    // The two parts differ in byte order: position 0x04000003 with code 0x0102 is stored as 03 00
    // 00 04 01 02.
    bytes.replace(size_t(kSlotHeaderBytes), 6, Le32(fields_[f].position) + Be16(fields_[f].code));
    w_.PutSlot(definitionFile_, slot, bytes);
  }
}

// Names, items and values are written as hex, so no byte in them needs JSON escaping. Value bytes
// appended straight through Values() are not listed, as only AddRecord keeps a copy.
std::string RecordStreamWriter::Description() const {
  std::string out = "{\"value_type\": " + std::to_string(ValueType()) + ", \"text_type\": " +
                    std::to_string(TextType()) + ", \"definition_type\": " + std::to_string(DefinitionType()) +
                    ", \"value_file\": " + std::to_string(valueFile_) + ", \"text_file\": " +
                    std::to_string(textFile_) + ", \"definition_file\": " + std::to_string(definitionFile_) +
                    ", \"fields\": [";
  for (size_t f = 0; f < fields_.size(); ++f) {
    out += f ? ", " : "";
    out += "{\"position\": " + std::to_string(fields_[f].position) + ", \"code\": " +
           std::to_string(fields_[f].code) + ", \"name\": \"" + HexBytes(fields_[f].name) + "\", \"items\": [";
    for (size_t i = 0; i < fields_[f].items.size(); ++i) out += (i ? ", \"" : "\"") + HexBytes(fields_[f].items[i]) + "\"";
    out += "]}";
  }
  out += "], \"records\": [";
  for (size_t r = 0; r < placedValues_.size(); ++r) {
    out += r ? ", " : "";
    out += "{\"position\": " + std::to_string(placedValues_[r].position) + ", \"bytes\": \"" +
           HexBytes(placedValues_[r].bytes) + "\"}";
  }
  return out + "]}";
}

}  // namespace ostrel::mapwrite
