/*
 * Collects streams, field definitions and address records in memory and lays them out as
 * fixed-size slots of a DbWriter. The constructors register the files and record types; the Add
 * methods only append and hand back positions or numbers for later entries to refer to. Finish
 * then puts the slots, so whatever is added after it does not reach the database. The DbWriter is
 * held by reference and must outlive that call. Description works from the collected lists and
 * does not read the database back.
 */
#include "tests/support/record_stream_writer.h"

#include <cstdio>

namespace ostrel::testing {
namespace {

constexpr int16_t kSlotHeader = 6;
constexpr int16_t kStreamSlot = kSlotHeader + int16_t(StreamBytes::kRecordBytes);
constexpr int16_t kStreamPage = 1024;
// A stream slot is 6 + 248 = 254 bytes, so (1024 - 4) / 254 gives 4 slots a page. The small pages
// hold 21 definition slots of 12 bytes or 11 address slots of 22.
constexpr int16_t kStreamSlotsPerPage = (kStreamPage - 4) / kStreamSlot;
constexpr int16_t kDefinitionSlot = kSlotHeader + 6;
constexpr int16_t kAddressSlot = kSlotHeader + 16;
constexpr int16_t kSmallPage = 256;

std::string Le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(char(v >> (8 * i) & 0xFF));
  return s;
}

std::string Hex(std::string_view bytes) {
  std::string out;
  char two[3];
  for (char c : bytes) {
    // Going through unsigned char stops sign extension where char is signed: 0x80 would otherwise
    // widen to ffffff80 and be cut to "ff".
    std::snprintf(two, sizeof two, "%02x", unsigned(static_cast<unsigned char>(c)));
    out += two;
  }
  return out;
}

// The file number takes the top byte, so a slot must stay below 2^24: file 2, slot 5 is
// 0x02000005.
uint32_t Address(int file, uint32_t slot) { return uint32_t(file) << 24 | slot; }

int AddStreamFile(DbWriter& w, const std::string& name, bool compressed) {
  if (!compressed) return w.AddFile(name + ".d", kStreamSlotsPerPage, kStreamSlot, kStreamPage);
  return w.AddCompressedFile(name + ".d", name + ".i", kStreamSlotsPerPage, kStreamSlot, kStreamPage);
}

}  // namespace

std::string Be16(uint16_t v) { return {char(v >> 8), char(v & 0xFF)}; }
std::string Be32(uint32_t v) { return Be16(uint16_t(v >> 16)) + Be16(uint16_t(v)); }

uint32_t StreamBytes::Append(std::string_view bytes) {
  // Taken before the append, so it names the first new byte. With 247 bytes present that is
  // 0xF7000001, with 248 it is 0x00000002. Data may run on across a record boundary.
  uint32_t at = Position();
  bytes_.append(bytes);
  return at;
}

// The offset must be below 248, since the remainder never reaches a larger one and the loop would
// not end. Nothing is added when the stream is already there.
void StreamBytes::PadToOffset(uint32_t offset) {
  while (bytes_.size() % kRecordBytes != offset) bytes_.push_back('\0');
}

void StreamBytes::PutRecords(DbWriter& w, int16_t recordIndex, int file) const {
  for (uint32_t r = 0; r < RecordCount(); ++r) {
    std::string slot = DbWriter::Slot(recordIndex, Address(file, r + 1), size_t(kStreamSlot));
    std::string data = bytes_.substr(size_t(r) * kRecordBytes, kRecordBytes);
    // Replaces just as many bytes as it writes, so a short last record leaves the rest of the slot
    // as DbWriter::Slot made it.
    slot.replace(size_t(kSlotHeader), data.size(), data);
    w.PutSlot(file, r + 1, slot);
  }
}

RecordStreamWriter::RecordStreamWriter(DbWriter& w, const std::string& prefix, bool compressed) : w_(w) {
  valueFile_ = AddStreamFile(w, prefix + "v", compressed);
  textFile_ = AddStreamFile(w, prefix + "t", compressed);
  definitionFile_ = w.AddFile(prefix + "f.d", (kSmallPage - 4) / kDefinitionSlot, kDefinitionSlot, kSmallPage);
  valueRecord_ = int16_t(w.AddRecord(int16_t(valueFile_), kStreamSlot, kSlotHeader, 0, 0));
  textRecord_ = int16_t(w.AddRecord(int16_t(textFile_), kStreamSlot, kSlotHeader, 0, 0));
  definitionRecord_ = int16_t(w.AddRecord(int16_t(definitionFile_), kDefinitionSlot, kSlotHeader, 0, 0));
}

// The sequence carries no lengths, and 0xFF marks its end, so 255 cannot serve as a field number.
// Field 2 with Be16(5) is stored as 02 00 05 FF.
uint32_t RecordStreamWriter::AddRecord(const std::vector<std::pair<uint8_t, std::string>>& fields) {
  std::string bytes;
  for (const auto& [number, value] : fields) bytes += char(number) + value;
  bytes += '\xFF';
  uint32_t at = values_.Append(bytes);
  placedValues_.push_back({at, bytes});
  return at;
}

int RecordStreamWriter::AddField(std::string_view name, uint16_t code, const std::vector<std::string>& items) {
  uint32_t position = AddText(name);
  // The items follow the name directly in the text stream. The definition stores only the name's
  // position, so no other text may come between them.
  for (const std::string& item : items) AddText(item);
  fields_.push_back({position, code, std::string(name), items});
  return int(fields_.size()) - 1;
}

// Takes the next field number, counted together with those of AddField, but writes no text and
// checks nothing about the position.
int RecordStreamWriter::AddDefinition(uint32_t position, uint16_t code) {
  fields_.push_back({position, code, {}, {}});
  return int(fields_.size()) - 1;
}

void RecordStreamWriter::Finish() {
  values_.PutRecords(w_, valueRecord_, valueFile_);
  texts_.PutRecords(w_, textRecord_, textFile_);
  for (size_t f = 0; f < fields_.size(); ++f) {
    // Field numbers start at 0 and slots at 1, so field 0 lands in slot 1.
    uint32_t slot = uint32_t(f + 1);
    std::string bytes = DbWriter::Slot(definitionRecord_, Address(definitionFile_, slot), size_t(kDefinitionSlot));
    bytes.replace(size_t(kSlotHeader), 6, Le32(fields_[f].position) + Be16(fields_[f].code));
    w_.PutSlot(definitionFile_, slot, bytes);
  }
}

// Names, items and values are written in hex, so quotes or zero bytes in them cannot break the
// JSON. Texts and values appended directly to the streams are not listed.
std::string RecordStreamWriter::Description() const {
  std::string out = "{\"value_type\": " + std::to_string(ValueType()) + ", \"text_type\": " +
                    std::to_string(TextType()) + ", \"definition_type\": " + std::to_string(DefinitionType()) +
                    ", \"value_file\": " + std::to_string(valueFile_) + ", \"text_file\": " +
                    std::to_string(textFile_) + ", \"definition_file\": " + std::to_string(definitionFile_) +
                    ", \"fields\": [";
  for (size_t f = 0; f < fields_.size(); ++f) {
    out += f ? ", " : "";
    out += "{\"position\": " + std::to_string(fields_[f].position) + ", \"code\": " +
           std::to_string(fields_[f].code) + ", \"name\": \"" + Hex(fields_[f].name) + "\", \"items\": [";
    for (size_t i = 0; i < fields_[f].items.size(); ++i) out += (i ? ", \"" : "\"") + Hex(fields_[f].items[i]) + "\"";
    out += "]}";
  }
  out += "], \"records\": [";
  for (size_t r = 0; r < placedValues_.size(); ++r) {
    out += r ? ", " : "";
    out += "{\"position\": " + std::to_string(placedValues_[r].position) + ", \"bytes\": \"" +
           Hex(placedValues_[r].bytes) + "\"}";
  }
  return out + "]}";
}

AddressTableWriter::AddressTableWriter(DbWriter& w, const std::string& prefix) : w_(w) {
  addressFile_ = w.AddFile(prefix + "a.d", (kSmallPage - 4) / kAddressSlot, kAddressSlot, kSmallPage);
  nameFile_ = AddStreamFile(w, prefix + "n", false);
  addressRecord_ = int16_t(w.AddRecord(int16_t(addressFile_), kAddressSlot, kSlotHeader, 0, 0));
  nameRecord_ = int16_t(w.AddRecord(int16_t(nameFile_), kStreamSlot, kSlotHeader, 0, 0));
}

// A name added twice is stored twice and gets two ids.
uint32_t AddressTableWriter::AddName(std::string_view name) {
  uint32_t id = names_.Append(std::string(name) + '\0');
  nameList_.push_back({id, std::string(name)});
  return id;
}

uint32_t AddressTableWriter::AddAddress(uint32_t number, uint32_t nameId, uint32_t third, uint32_t fourth) {
  addresses_.push_back({number, nameId, third, fourth});
  return uint32_t(addresses_.size());
}

uint32_t AddressTableWriter::NameLink(uint32_t nameId) {
  uint32_t slot = nameId & 0xFFFFFF;
  uint32_t offset = nameId >> 24;
  // An offset is below 248 and fits the 8 bits from 23 up. The id 0x05000002, slot 2 at offset 5,
  // becomes 0x82800002.
  return 0x80000000u | (slot & 0x7FFFFF) | offset << 23;
}

uint32_t AddressTableWriter::ShortRange(uint32_t parity, uint32_t first, int32_t difference) {
  uint32_t magnitude = uint32_t(difference < 0 ? -difference : difference);
  // The difference is kept as sign and magnitude, not two's complement. Parity 1, first 100 and
  // difference -2 give 0x200C9002. A magnitude above 4095 or a first above 65535 loses its high
  // bits, and bit 31 stays clear, unlike in a link.
  return (magnitude & 0xFFF) | uint32_t(difference < 0) << 12 | (first & 0xFFFF) << 13 | (parity & 3) << 29;
}

std::string AddressTableWriter::LongRange(uint32_t parity, uint32_t first, int32_t difference) {
  uint32_t magnitude = uint32_t(difference < 0 ? -difference : difference);
  // The same layout idea with 29 bits of magnitude, and first in a word of its own: parity 1 and
  // difference -2 give 0x60000002.
  uint32_t word = (magnitude & 0x1FFFFFFF) | uint32_t(difference < 0) << 29 | (parity & 3) << 30;
  return Be32(word) + Be32(first);
}

void AddressTableWriter::Finish() {
  names_.PutRecords(w_, nameRecord_, nameFile_);
  for (size_t a = 0; a < addresses_.size(); ++a) {
    uint32_t slot = uint32_t(a + 1);
    std::string bytes = DbWriter::Slot(addressRecord_, Address(addressFile_, slot), size_t(kAddressSlot));
    std::string words;
    for (uint32_t word : addresses_[a]) words += Le32(word);
    // Four words of 4 bytes fill the 16 data bytes of the slot exactly.
    bytes.replace(size_t(kSlotHeader), words.size(), words);
    w_.PutSlot(addressFile_, slot, bytes);
  }
}

std::string AddressTableWriter::Description() const {
  std::string out = "{\"address_type\": " + std::to_string(AddressType()) + ", \"name_type\": " +
                    std::to_string(NameType()) + ", \"address_file\": " + std::to_string(addressFile_) +
                    ", \"name_file\": " + std::to_string(nameFile_) + ", \"addresses\": [";
  for (size_t a = 0; a < addresses_.size(); ++a) {
    out += a ? ", [" : "[";
    for (size_t i = 0; i < addresses_[a].size(); ++i) out += (i ? ", " : "") + std::to_string(addresses_[a][i]);
    out += "]";
  }
  out += "], \"names\": [";
  for (size_t n = 0; n < nameList_.size(); ++n) {
    out += n ? ", " : "";
    out += "{\"id\": " + std::to_string(nameList_[n].id) + ", \"text\": \"" + Hex(nameList_[n].text) + "\"}";
  }
  return out + "]}";
}

}  // namespace ostrel::testing
