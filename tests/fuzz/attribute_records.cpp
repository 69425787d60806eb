// An attribute database "attr" in a container: the value, text and field
// definition streams of one attribute table (record types 10000 to 10002 in
// files 0 to 2) and an address table (address records 10003 in file 3, name
// texts 10004 in file 4). The input's first part is a list of big-endian
// words, each used as the position of a record's values, as a house-number
// range word and as an address record number; the rest is the container.
#include <cstdint>
#include <cstring>
#include <string>

#include "frame/base/byte_order.h"
#include "mapdb/attributes/house_numbers.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/db/db_engine.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel;

constexpr size_t kMaxWords = 64;

void CheckText(const char* text, size_t capacity, const char* promise) {
  fuzz::Check(std::memchr(text, 0, capacity) != nullptr, promise);
}

void Exercise(std::string_view words) {
  AttributeRecordFormatter formatter(0, {0, 10000}, {1, 10001}, {2, 10002});
  RecordTypePair pair;
  pair.Set(0, 3, 10003, 4, 10004, words.empty() ? 0 : words[0] & 1);
  HouseNumberDecoder decoder(&formatter, &pair);
  const auto* bytes = reinterpret_cast<const uint8_t*>(words.data());
  for (size_t i = 0; i + 4 <= words.size() && i < 4 * kMaxWords; i += 4) {
    uint32_t word = LoadU32Be(bytes + i);
    formatter.FormatRecord(StreamPosition{word});
    fuzz::Check(formatter.FieldCount() <= AttributeRecordFormatter::kMaxFields, "at most 256 fields");
    for (uint32_t k = 0; k < formatter.FieldCount(); ++k) {
      const FormattedField& field = formatter.Field(k);
      CheckText(field.text, sizeof field.text, "a field's text ends inside it");
      fuzz::Check(field.raw.count <= sizeof field.raw.bytes, "raw bytes inside their buffer");
    }
    decoder.SetRangeWord(word);
    decoder.SetRecordNumber(int32_t(word >> 24 & 15) - 1);
    if (decoder.Decode()) {
      decoder.FormatAll();
      int side = 0;
      double fraction = 0;
      for (int s = 0; s < 2; ++s) {
        CheckText(decoder.Side(s).fromText, sizeof decoder.Side(s).fromText, "a number text ends inside it");
        if (decoder.FindSide(decoder.Side(s).toText, side, fraction))
          fuzz::Check(fraction >= 0 && fraction <= 1, "a matched number lies on its side");
      }
    }
    AddressEntry entry;
    if (ReadAddressEntry(pair, word & 0xFF, entry)) {
      CheckText(entry.name, sizeof entry.name, "a name ends inside it");
      // Names carry house-number formats after a 0x02 byte.
      std::string first, second;
      SplitHouseNumberFormats(entry.name, true, first, second);
      decoder.ParseHouseNumberFormat(first, 0);
      decoder.ParseHouseNumberFormat(second, 1);
      decoder.FormatAll();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  fuzz::InputCursor input(data, size);
  std::string_view words = input.Part();
  if (!fuzz::MountContainer(std::string(input.Rest()))) return 0;
  if (DbOpen("attr", "o") == kDbOk) {
    Exercise(words);
    DbClose();
  }
  CloseMapContainers();
  return 0;
}
