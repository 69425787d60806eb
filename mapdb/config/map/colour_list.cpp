/*
 * Collects the entries of a key and its continuation keys in a scratch array with a slot for each
 * possible index, then keeps just the span between the lowest and highest index given. Lookups
 * subtract First to reach the stored span. An entry that was never given keeps its fill pattern,
 * which is how Lookup tells gaps from real entries.
 */
#include "mapdb/config/map/colour_list.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "mapdb/config/reader/config_reader.h"
#include "mapdb/config/reader/config_tokenizer.h"
#include "mapdb/config/map/map_config_names.h"

namespace ostrel {
namespace {

constexpr int kContinuationKeys = 9;
constexpr uint8_t kLastLogicalColour = 15;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

uint16_t StyleFromToken(const char* token) {
  if (IsLetter(token[0])) return ParseStyleName(token);
  return uint16_t(ParseConfigInt(token));
}

// Reads one key's list into the scratch entries; colour carries over.
void ReadList(char* value, bool noColour, ColourEntry* scratch, uint8_t& colour, int32_t& first, int32_t& last) {
  ConfigTokenizer tokens(value);
  const int32_t count = tokens.NextInt();
  for (int32_t k = 0; k < count; ++k) {
    const char* indexToken = tokens.NextToken();
    if (indexToken[0] == '\0') break;
    const int32_t index = ParseConfigInt(indexToken);
    // An index outside the slots is skipped alone: its other tokens are
    // read as the next entry.
    if (index < 0 || index >= int32_t(kColourListSlots)) continue;
    if (!noColour) {
      uint8_t named = ParseColourName(tokens.NextToken());
      colour = named > kLastLogicalColour ? kDefaultMapColor : named;
    }
    // The tokens of an entry come as index, colour, style, or index, style with noColour. An index
    // given twice keeps the later entry, also across continuation keys.
    scratch[index] = {StyleFromToken(tokens.NextToken()), colour, 0};
    first = std::min(first, index);
    last = std::max(last, index);
  }
}

}  // namespace

void ColourList::Free() {
  entries_.reset();
  First = kEmptyColourList;
  Last = 0;
}

void ColourList::Load(ConfigReader* reader, std::string_view section, std::string_view key, bool noColour) {
  Free();
  if (reader == nullptr) return;
  std::unique_ptr<ColourEntry[]> scratch(new (std::nothrow) ColourEntry[kColourListSlots]);
  if (scratch == nullptr) return;
  // Bytes of 0xFF give every slot style 0xFFFF and colour 0xFF, the unset values.
  std::memset(scratch.get(), 0xFF, sizeof(ColourEntry) * kColourListSlots);
  uint8_t colour = kDefaultMapColor;
  int32_t first = int32_t(kColourListSlots), last = -1;
  std::string name(key);
  char value[kConfigValueLimit + 1];
  for (int n = 0; n <= kContinuationKeys; ++n) {
    if (n > 0) name = std::string(key) + char('0' + n);
    // Reading ends at the first key without a value: with KEY1 missing, KEY2 is not read.
    if (reader->GetString(section, name, "", value, sizeof value) == 0) break;
    ReadList(value, noColour, scratch.get(), colour, first, last);
  }
  // Still 1024 and -1 when no entry was stored; the list then stays empty.
  if (last < first) return;
  entries_.reset(new (std::nothrow) ColourEntry[size_t(last - first + 1)]);
  if (entries_ == nullptr) return;
  std::copy(scratch.get() + first, scratch.get() + last + 1, entries_.get());
  // Set only once the array exists, so a failed allocation leaves an empty list. Indexes 5 to 9
  // take five entries, and index 7 is found at position 2.
  First = uint16_t(first);
  Last = uint16_t(last);
}

const ColourEntry* ColourList::Entry(uint32_t index) const {
  if (entries_ == nullptr || index < First || index > Last) return nullptr;
  return &entries_[index - First];
}

bool ColourList::Lookup(uint16_t index, uint16_t& style, uint8_t& colour) const {
  const ColourEntry* entry = Entry(index);
  if (entry == nullptr || entry->Style == kUnsetColourStyle) return false;
  style = entry->Style;
  colour = entry->Colour;
  return true;
}

}  // namespace ostrel
