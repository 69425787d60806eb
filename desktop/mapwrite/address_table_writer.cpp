/*
 * Collects address records and name texts in memory and puts them into the database's slots only
 * in Finish. The constructor adds both files and record types to the database at once, so their
 * numbers can be asked for before any record exists. Names come before the addresses that refer to
 * them, since an address needs the id AddName returns. The range and link functions are static and
 * only pack bits.
 */
#include "desktop/mapwrite/address_table_writer.h"

#include "desktop/mapwrite/map_limits.h"

namespace ostrel::mapwrite {
namespace {

constexpr int16_t kNameSlot = kSlotHeaderBytes + int16_t(StreamBytes::kRecordBytes);

void RefuseAddress(const std::string& why) { throw mapwrite::WriteRefusal("AddressTableWriter: " + why); }

// A range's parity and the size of its difference within their fields.
uint32_t CheckedRange(const char* form, uint32_t parity, int32_t difference, uint32_t differenceMax) {
  if (parity > mapwrite::kParityMax) {
    RefuseAddress(std::string("a ") + form + " range's parity is 0 to 3, not " + std::to_string(parity));
  }
  // Widened before negating, because the lowest int32_t has no positive counterpart in 32 bits.
  const uint64_t magnitude = difference < 0 ? uint64_t(-int64_t(difference)) : uint64_t(difference);
  if (magnitude > differenceMax) {
    RefuseAddress(std::string("a ") + form + " range's difference is at most " + std::to_string(differenceMax) +
                  " either way, not " + std::to_string(difference));
  }
  return uint32_t(magnitude);
}

}  // namespace

// The database is held by reference and must outlive this writer, as Finish still puts slots into
// it. Each file is added before its record type, which needs the file's number.
AddressTableWriter::AddressTableWriter(DbWriter& w, const std::string& prefix, bool extended)
    : w_(w), addressSlot_(int16_t(kSlotHeaderBytes + (extended ? 16 : 8))) {
  addressFile_ = w.AddFile(prefix + "a.d", int16_t((kSmallPageBytes - 4) / addressSlot_), addressSlot_, kSmallPageBytes);
  nameFile_ = AddStreamFile(w, prefix + "n", false);
  addressRecord_ = int16_t(w.AddRecord(int16_t(addressFile_), addressSlot_, kSlotHeaderBytes, 0, 0));
  nameRecord_ = int16_t(w.AddRecord(int16_t(nameFile_), kNameSlot, kSlotHeaderBytes, 0, 0));
}

uint32_t AddressTableWriter::AddName(std::string_view name) {
  uint32_t id = names_.Append(std::string(name) + '\0');
  // A second copy of the text, without its terminator, kept for Description.
  nameList_.push_back({id, std::string(name)});
  return id;
}

mapwrite::Checked<uint32_t> AddressTableWriter::AddCheckedName(std::string_view name) {
  const std::string problem = names_.NameProblem(name, mapwrite::kAddressNameMax);
  if (!problem.empty()) return mapwrite::Checked<uint32_t>::Refused("AddressTableWriter: " + problem);
  return AddName(name);
}

uint32_t AddressTableWriter::AddAddress(uint32_t number, uint32_t nameId, uint32_t third, uint32_t fourth) {
  if (addresses_.size() >= mapwrite::kFileRecordsMax) {
    RefuseAddress("a table holds at most " + std::to_string(mapwrite::kFileRecordsMax) + " address records");
  }
  // All four words are kept even when the records are short; Finish cuts them to the slot.
  addresses_.push_back({number, nameId, third, fourth});
  return uint32_t(addresses_.size());
}

uint32_t AddressTableWriter::NameLink(uint32_t nameId) {
  // An id holds the slot in its low 24 bits and the offset in the top 8, but a link has only 23
  // bits for the slot. Id 0x05000012 is slot 0x12, offset 5, and gives 0x82800012.
  uint32_t slot = nameId & 0xFFFFFF;
  if (slot > mapwrite::kNameLinkRecordMax) {
    RefuseAddress("a link reaches text records up to " + std::to_string(mapwrite::kNameLinkRecordMax) + ", not " +
                  std::to_string(slot));
  }
  uint32_t offset = nameId >> 24;
  return 0x80000000u | (slot & 0x7FFFFF) | offset << 23;
}

uint32_t AddressTableWriter::ShortRange(uint32_t parity, uint32_t first, int32_t difference) {
  const uint32_t magnitude = CheckedRange("short", parity, difference, mapwrite::kShortRangeDifferenceMax);
  if (first > mapwrite::kShortRangeFirstMax) {
    RefuseAddress("a short range's first number is at most " + std::to_string(mapwrite::kShortRangeFirstMax) +
                  ", not " + std::to_string(first));
  }
  // Parity 1, first 100 and difference -20 give 0x14, the sign at bit 12, 100 at bit 13 and parity
  // at bit 29: 0x200C9014. Bit 31 stays clear, while NameLink sets it.
  return (magnitude & 0xFFF) | uint32_t(difference < 0) << 12 | (first & 0xFFFF) << 13 | (parity & 3) << 29;
}

std::string AddressTableWriter::LongRange(uint32_t parity, uint32_t first, int32_t difference) {
  const uint32_t magnitude = CheckedRange("long", parity, difference, mapwrite::kLongRangeDifferenceMax);
  // Here parity takes the top two bits: parity 1, difference -20 makes 0x60000014, and the first
  // number follows as a whole word of its own.
  uint32_t word = (magnitude & 0x1FFFFFFF) | uint32_t(difference < 0) << 29 | (parity & 3) << 30;
  return Be32(word) + Be32(first);
}

void AddressTableWriter::Finish() {
  names_.PutRecords(w_, nameRecord_, nameFile_);
  for (size_t a = 0; a < addresses_.size(); ++a) {
    uint32_t slot = uint32_t(a + 1);
    // Slot numbers start at 1, matching the record numbers AddAddress returned.
    std::string bytes = DbWriter::Slot(addressRecord_, SlotAddress(addressFile_, slot), size_t(addressSlot_));
    std::string words;
    for (uint32_t word : addresses_[a]) words += Le32(word);
    // Without the extended form only 8 data bytes remain, so the third and fourth words are
    // dropped here.
    words.resize(size_t(addressSlot_ - kSlotHeaderBytes));
    bytes.replace(size_t(kSlotHeaderBytes), words.size(), words);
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
    // The text goes out as hex because a name may hold any bytes, quotes and control characters
    // included.
    out += "{\"id\": " + std::to_string(nameList_[n].id) + ", \"text\": \"" + HexBytes(nameList_[n].text) + "\"}";
  }
  return out + "]}";
}

}  // namespace ostrel::mapwrite
