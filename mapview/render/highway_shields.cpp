#include "mapview/render/highway_shields.h"

#include <cctype>
#include <cstring>

#include "mapdb/config/mapset/map_group.h"
#include "mapview/render/label_manager.h"
#include "mapview/render/label_placement.h"
#include "mapview/render/render_state.h"
#include "mapview/render/symbology.h"

namespace ostrel {
namespace {

constexpr uint32_t kNoShieldKind = 5;
constexpr uint16_t kBuiltInShieldVersion = 1000;
// Symbols of the numbered shields and the first number plate (the plate
// for n characters is kPlateBase + n).
constexpr int kInterstateShield = 2, kNationalShield = 3, kStateShield = 4, kPlateBase = 4;

struct BuiltInShieldRange {
  uint16_t first, last;
  uint32_t kind;
};

// The shields of street-and-route maps that bring no list of their own.
constexpr BuiltInShieldRange kBuiltInShields[] = {
    {40, 51, 3}, {89, 92, 3}, {97, 100, 3}, {64, 64, 4}, {66, 66, 4}, {68, 68, 4}, {18, 18, 0},
    {26, 26, 0}, {35, 35, 0}, {14, 14, 1},  {16, 16, 1}, {30, 30, 1}, {33, 33, 1}, {15, 15, 2},
    {17, 17, 2}, {31, 31, 2}, {34, 34, 2},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Whether a short text reads as a road number: digits at both ends, or
// one or two capitals (and maybe a hyphen) before a digit.
bool LooksLikeRoadNumber(const char* t, size_t n) {
  if (IsDigit(t[0]) && IsDigit(t[n - 1])) return true;
  if (n >= 2 && IsUpper(t[0]) && IsDigit(t[1])) return true;
  if (n >= 3 && IsUpper(t[0]) && IsUpper(t[1]) && IsDigit(t[2])) return true;
  if (n >= 3 && IsUpper(t[0]) && t[1] == '-' && IsDigit(t[2])) return true;
  return n >= 4 && IsUpper(t[0]) && IsUpper(t[1]) && t[2] == '-' && IsDigit(t[3]);
}

void UseTextDrawer(LabelRecord& record) { record.Drawer = &LabelTextDrawer(); }

// The shield of a listed kind: the rule applied to a copy of the text,
// which is kept only when the shield takes it.
int ApplyShieldKind(LabelRecord& record, uint32_t kind) {
  const ShieldTextRule rule = ShieldTextRuleForKind(kind);
  if (rule == nullptr || ResolveDeferredText(record.Text) == 0) return 0;
  char text[kLabelTextSize];
  std::memcpy(text, record.Text, sizeof text);
  text[kLabelTextSize - 1] = '\0';
  rule(text);
  const int symbol = ShieldSymbolForKind(kind, std::strlen(text));
  if (symbol < 0) return 0;
  std::memcpy(record.Text, text, sizeof text);
  record.Drawer = &PointStyleEntry(uint32_t(symbol));
  return 1;
}

// The shield the text's own form asks for.
int ApplyShieldPattern(LabelRecord& record) {
  UseTextDrawer(record);
  if (ResolveDeferredText(record.Text) == 0) return 0;
  char* t = record.Text;
  const size_t n = strnlen(t, kLabelTextSize - 1);
  if (n < 1 || n > kShieldTextLimit) return 0;
  int symbol = -1;
  if (std::strncmp(t, "I-", 2) == 0) {
    symbol = kInterstateShield;
  } else if (std::strncmp(t, "S-", 2) == 0) {
    symbol = kStateShield;
  } else if (std::strncmp(t, "US", 2) == 0) {
    symbol = kNationalShield;
  }
  if (symbol >= 0) {
    std::memmove(t, t + 2, n - 2 + 1);
  } else if (LooksLikeRoadNumber(t, n)) {
    symbol = kPlateBase + int(n);
  } else {
    return 0;
  }
  record.Drawer = &PointStyleEntry(uint32_t(symbol));
  return 1;
}

}  // namespace

int ShieldSymbolForKind(uint32_t kind, size_t length) {
  if (length < 1 || length > kShieldTextLimit) return -1;
  switch (kind) {
    case 0: return kInterstateShield;
    case 1: return kStateShield;
    case 2: return kNationalShield;
    case 3:
    case 4: return kPlateBase + int(length);
    default: return -1;
  }
}

uint32_t BuiltInShieldKind(uint16_t code) {
  for (const BuiltInShieldRange& r : kBuiltInShields) {
    if (code >= r.first && code <= r.last) return r.kind;
  }
  return kNoShieldKind;
}

int ApplyHighwayShieldOfGroup(const MapGroup* group, LabelRecord& record, uint16_t code) {
  if (code != 0) {
    UseTextDrawer(record);
    if (group != nullptr && group->ShieldCount > 0 && group->Shields != nullptr) {
      for (uint16_t i = 0; i < group->ShieldCount; ++i) {
        if (group->Shields[i].Number == code) return ApplyShieldKind(record, group->Shields[i].Kind);
      }
      return 0;
    }
    if (group != nullptr && group->Version == kBuiltInShieldVersion && group->Type == kMapTypeStreetRoute) {
      return ApplyShieldKind(record, BuiltInShieldKind(code));
    }
  }
  return ApplyShieldPattern(record);
}

int ApplyHighwayShield(LabelRecord& record, uint16_t code) {
  return ApplyHighwayShieldOfGroup(GetRenderState().group, record, code);
}

}  // namespace ostrel
