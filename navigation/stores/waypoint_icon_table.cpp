/*
 * Ties each waypoint icon index to its picture, its name and its short code, and searches back
 * from a code or a picture to the index. The rows are built once, on first use, and stay
 * unchanged. Lookups by index go through Row, which turns a bad index into row 0; the searches
 * walk the rows and fall back to 0.
 */
#include "navigation/stores/waypoint_icon_table.h"

#include <array>
#include <cstring>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "navigation/stores/waypoint_icon_images.h"

namespace ostrel {
namespace {

constexpr size_t kCodeBytes = 6;

struct WaypointIconRecord {
  const gui::GuiBitmap* bitmap;
  int16_t index;
  char code[kCodeBytes];
};

// The code of row i: "a".."z", then "aa".."ap".
constexpr std::array<char, kCodeBytes> CodeOfRow(int i) {
  // The zero fill also ends the text, so strcmp and callers can use the code as a C string. Row 27
  // gives 'a' and 'a' + 1, "ab"; row 41 gives "ap".
  std::array<char, kCodeBytes> code{};
  if (i < 26) {
    code[0] = char('a' + i);
  } else {
    code[0] = 'a';
    code[1] = char('a' + i - 26);
  }
  return code;
}

struct IconTable {
  std::array<WaypointIconRecord, kWaypointIconRows> rows;
};

const IconTable& WaypointIconTable() {
  static const IconTable table = [] {
    IconTable t{};
    for (int i = 0; i < kWaypointIconRows; ++i) {
      WaypointIconRecord& row = t.rows[size_t(i)];
      row.bitmap = &BuiltInWaypointIcon(i);
      row.index = int16_t(i);
      const std::array<char, kCodeBytes> code = CodeOfRow(i);
      std::memcpy(row.code, code.data(), kCodeBytes);
    }
    return t;
  }();
  return table;
}

// The row of an icon index; row 0 for any index outside the table.
const WaypointIconRecord& Row(int icon) {
  const IconTable& table = WaypointIconTable();
  return table.rows[icon >= 0 && icon < kWaypointIconRows ? size_t(icon) : 0];
}

}  // namespace

// The names follow "Default" in index order.
static_assert(text::kWaypointIconNames.count == kWaypointIconRows);
const char* GetWaypointIconName(int icon) {
  return GetUiMessage(text::kWaypointIconNames.At(Row(icon).index).value_or(text::kDefault));
}

const gui::GuiBitmap* GetWaypointIconBuiltIn(int icon) { return Row(icon).bitmap; }

const char* GetWaypointIconByIndex(int icon) { return Row(icon).code; }

int GetWaypointIconIndexByCode(const char* code) {
  if (code == nullptr) return 0;
  // Tested apart because no row holds "zz". The way back differs: index 105 is outside the table,
  // so its code is "a".
  if (std::strcmp(code, "zz") == 0) return kWaypointIconIndexZz;
  for (const WaypointIconRecord& row : WaypointIconTable().rows) {
    if (std::strcmp(row.code, code) == 0) return row.index;
  }
  return 0;
}

int GetWaypointIconIndexByBitmap(const gui::GuiBitmap* bitmap) {
  if (bitmap == nullptr) return 0;
  for (const WaypointIconRecord& row : WaypointIconTable().rows) {
    // Compares addresses, not pixels: a copy of a built-in picture is not found and gives 0.
    if (row.bitmap == bitmap) return row.index;
  }
  return 0;
}

int GetWaypointIconOfPoiIcon(int poiIcon) { return poiIcon >= 0 && poiIcon < kWaypointIconRows ? poiIcon : 0; }

}  // namespace ostrel
