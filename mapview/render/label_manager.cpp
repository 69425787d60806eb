#include "mapview/render/label_manager.h"

#include <algorithm>
#include <cstring>

#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_symbols.h"
#include "mapview/render/symbology.h"

namespace ostrel {
namespace {

// Byte offsets of the deferred reference in a text part.
constexpr size_t kLengthAt = 2, kTableAt = 4, kRecordAt = 12, kTypeAt = 16, kGroupAt = 17, kCodeAt = 19;
static_assert(kCodeAt + sizeof(uint16_t) == kDeferredReferenceBytes);
static_assert(kDeferredReferenceBytes + kPlaceholderSize <= kLabelTextSize);
static_assert(sizeof(AttributeTable*) <= kRecordAt - kTableAt);

struct LabelMargins {
  int32_t x = 3, y = 3;
};

LabelMargins& Margins() {
  static LabelMargins margins;
  return margins;
}

}  // namespace

bool IsDeferredText(const char* part) { return static_cast<uint8_t>(part[0]) == kDeferredTextMarker; }

void StoreDeferredText(char (&part)[kLabelTextSize], const DeferredLabelText& text) {
  std::memset(part, 0, sizeof part);
  part[0] = char(kDeferredTextMarker);
  std::memcpy(part + kLengthAt, &text.Length, sizeof text.Length);
  std::memcpy(part + kTableAt, &text.Table, sizeof text.Table);
  std::memcpy(part + kRecordAt, &text.RecordId, sizeof text.RecordId);
  std::memcpy(part + kTypeAt, &text.ObjectType, sizeof text.ObjectType);
  std::memcpy(part + kGroupAt, &text.Group, sizeof text.Group);
  std::memcpy(part + kCodeAt, &text.Code, sizeof text.Code);
  std::memcpy(part + kDeferredReferenceBytes, text.Placeholder, kPlaceholderSize - 1);
}

bool LoadDeferredText(const char* part, DeferredLabelText& text) {
  if (!IsDeferredText(part)) return false;
  std::memcpy(&text.Length, part + kLengthAt, sizeof text.Length);
  std::memcpy(&text.Table, part + kTableAt, sizeof text.Table);
  std::memcpy(&text.RecordId, part + kRecordAt, sizeof text.RecordId);
  std::memcpy(&text.ObjectType, part + kTypeAt, sizeof text.ObjectType);
  std::memcpy(&text.Group, part + kGroupAt, sizeof text.Group);
  std::memcpy(&text.Code, part + kCodeAt, sizeof text.Code);
  std::memcpy(text.Placeholder, part + kDeferredReferenceBytes, kPlaceholderSize - 1);
  text.Placeholder[kPlaceholderSize - 1] = '\0';
  return true;
}

void ClearLabelRecord(LabelRecord& record) {
  record.Drawer = nullptr;
  record.RunStart = record.RunEnd = 0;
  record.Priority = record.Movable = record.Removed = record.Fixed = record.Forced = record.Repeatable = 0;
  record.Text[0] = '\0';
}

bool LabelManager::Contains(int32_t x, int32_t y) const {
  return x >= rect_.Left && x < rect_.Right && y >= rect_.Top && y < rect_.Bottom;
}

void LabelManager::Reset() { count_ = 0; }

void LabelManager::BeginRender() { count_ = 0; }

int LabelManager::Add(const LabelRecord& record) {
  if (!Contains(record.AnchorX, record.AnchorY) || count_ >= kCapacity) return 0;
  records_[count_++] = record;
  return 1;
}

void LabelManager::Place() {}

void LabelManager::Draw(const ImageRect&) {}

LabelManager& GetLabelManager() {
  static LabelManager manager;
  return manager;
}

void ClearPendingLabels() {}

void SetLabelBoxMargins(int32_t x, int32_t y) {
  Margins().x = x;
  Margins().y = y;
}

int ApplyHighwayShield(LabelRecord& record, uint16_t) {
  record.Drawer = &LabelTextDrawer();
  return 0;
}

int CompleteLabelText(AttributeTable*, const VectorObject*, LabelRecord& record) {
  TextStyle style;
  GetTextStyle(style);
  record.BoxHeight = style.font != nullptr ? style.font->height : 0;
  record.BoxWidth = MeasureTextWidth(record.Text, int(kLabelTextSize));
  const MapSymbol* symbol = record.Drawer != nullptr ? record.Drawer->Symbol : nullptr;
  if (symbol != nullptr && symbol->image != nullptr) {
    record.BoxWidth = std::max<int32_t>(record.BoxWidth, symbol->image->width);
    record.BoxHeight = std::max<int32_t>(record.BoxHeight, symbol->image->height);
  }
  return 1;
}

}  // namespace ostrel
