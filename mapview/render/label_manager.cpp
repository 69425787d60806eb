/*
 * Stores the label records that a render collects in static pools, and draws the ones left after
 * placement. A record offered to the manager goes to the upper half first and, if refused there,
 * to the lower one; each half routes it by anchor kind to a list which, once full, favours records
 * near the label centre. Newly filled slots are also noted as pointers in one shared pending list,
 * and text resolution must work through it before the lists are sorted or compacted. SetRect has
 * to come before BeginRender, which hands the halves' rectangles on to the kind lists. Drawing
 * reads the merged lists, not the kind lists.
 */
#include "mapview/render/label_manager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_symbols.h"
#include "mapview/render/render_state.h"
#include "mapview/render/symbology.h"
#include "mapview/view/map_set.h"

namespace ostrel {
namespace {

// Byte offsets of the deferred reference in a text part.
constexpr size_t kLengthAt = 2, kTableAt = 4, kRecordAt = 12, kTypeAt = 16, kGroupAt = 17, kCodeAt = 19;
// The code's two bytes end at 21, where the placeholder starts, and 21 + 11 = 32 bytes fit into
// the 42 of a text part. The table pointer has bytes 4 to 11, which is room for a 64-bit address.
static_assert(kCodeAt + sizeof(uint16_t) == kDeferredReferenceBytes);
static_assert(kDeferredReferenceBytes + kPlaceholderSize <= kLabelTextSize);
static_assert(sizeof(AttributeTable*) <= kRecordAt - kTableAt);

struct SharedLabelState {
  MapImagePoint centre{};
  MapImagePoint margins{3, 3};
  // These point into the pools instead of holding copies, so resolving a text changes the stored
  // record itself. They name the right records only as long as no list has been reordered or
  // compacted.
  LabelRecord* pending[kPendingCapacity] = {};
  uint32_t pendingCount = 0;
};

SharedLabelState& Shared() {
  static SharedLabelState state;
  return state;
}

// The pools and kind lists of one screen half.
struct HalfPools {
  LabelRecord points[LabelGroup::kPointCapacity];
  LabelRecord lines[LabelGroup::kLineCapacity];
  LabelRecord areas[LabelGroup::kAreaPool];
  LabelRecord merged[LabelGroup::kMergedCapacity];
  LabelList pointList{points, LabelGroup::kPointCapacity, LabelGroup::kPointCapacity};
  LabelList lineList{lines, LabelGroup::kLineCapacity, LabelGroup::kLineCapacity};
  LabelList areaList{areas, LabelGroup::kAreaCapacity, LabelGroup::kAreaPool};

  HalfPools() {
    auto clear = [](LabelRecord* records, size_t n) {
      for (size_t i = 0; i < n; ++i) ClearLabelRecord(records[i]);
    };
    clear(points, std::size(points));
    clear(lines, std::size(lines));
    clear(areas, std::size(areas));
    clear(merged, std::size(merged));
  }
};

// Built on the first call, so the pools exist by the time the manager's constructor takes
// references to them.
HalfPools& Pools(int half) {
  static HalfPools pools[2];
  return pools[half];
}

// The coordinates are widened before subtracting, so anchors far off the screen cannot overflow.
int64_t ManhattanFromCentre(const LabelRecord& r) {
  const MapImagePoint c = Shared().centre;
  return std::llabs(int64_t(r.AnchorX) - c.x) + std::llabs(int64_t(r.AnchorY) - c.y);
}

bool BoxOverlapsRect(const LabelRecord& r, const ImageRect& rect) {
  // Boxes that merely touch the rectangle do not overlap it: a box 10 wide centred at x = 5 spans
  // 0 to 10 and misses a rectangle whose Left is 10.
  const int64_t left = int64_t(r.CentreX) - r.BoxWidth / 2, top = int64_t(r.CentreY) - r.BoxHeight / 2;
  return left < rect.Right && left + r.BoxWidth > rect.Left && top < rect.Bottom && top + r.BoxHeight > rect.Top;
}

// The upper part of a rectangle and the lower part: with an odd height
// they share the middle row.
ImageRect UpperHalf(const ImageRect& r) { return {r.Left, r.Top, r.Right, r.Bottom - (r.Bottom - r.Top) / 2}; }
// For rows 0 to 5 the upper half is 0 to 3 and the lower 2 to 5, so row 2 belongs to both. The
// manager offers a record to the upper half first, so the lower one gets a label of that row only
// when the upper refuses it.
ImageRect LowerHalf(const ImageRect& r) { return {r.Left, r.Top + (r.Bottom - r.Top) / 2, r.Right, r.Bottom}; }

// Draws one record's text (or shield) with its drawer; the box's top-left
// corner is (left, top).
void DrawLabel(const LabelRecord& r, int32_t left, int32_t top) {
  const PointStyle& drawer = r.Drawer != nullptr ? *r.Drawer : LabelTextDrawer();
  if (drawer.Draw == nullptr) return;
  const MapSymbol* symbol = drawer.Symbol;
  // Without a bitmap there is nothing to centre on, so the text starts at the box corner itself.
  if (symbol == nullptr || symbol->image == nullptr) {
    drawer.Draw(0, nullptr, {left, top}, drawer.TextStyle, r.Text, {left, top}, nullptr);
    return;
  }
  TextStyle style;
  GetTextStyle(style);
  const int32_t bw = symbol->image->width, bh = symbol->image->height;
  const int32_t width = MeasureTextWidth(r.Text, int(kLabelTextSize));
  const int32_t fontHeight = style.font != nullptr ? style.font->height : 0;
  // Centres the bitmap in the box, which may be wider or higher than it. With left 10, box width
  // 30 and bitmap width 20 this gives 31 / 2 + 10 = 25, the middle of the box.
  const MapImagePoint centre{(left + r.BoxWidth - bw + left + 1) / 2 + bw / 2,
                             (top + r.BoxHeight - bh + top + 1) / 2 + bh / 2};
  // The text is centred across the bitmap but raised by about a third of the font height: a height
  // of 11 puts it 4 + 1 = 5 above the centre.
  const MapImagePoint textAt{centre.x - (1 + width) / 2, centre.y - (fontHeight + 1) / 3 - 1};
  drawer.Draw(0, symbol, centre, drawer.TextStyle, r.Text, textAt, nullptr);
}

}  // namespace

// The cast matters where char is signed: the marker byte would otherwise read as -1 and never
// equal 255.
bool IsDeferredText(const char* part) { return static_cast<uint8_t>(part[0]) == kDeferredTextMarker; }

void StoreDeferredText(char (&part)[kLabelTextSize], const DeferredLabelText& text) {
  // Zeroing first gives the unused bytes a fixed value and leaves a NUL behind the 10 placeholder
  // characters copied below.
  std::memset(part, 0, sizeof part);
  part[0] = char(kDeferredTextMarker);
  // The fields are copied bytewise because offsets such as 17 and 19 are not aligned for their
  // types.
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

uint16_t LabelTextLength(const char* part) {
  DeferredLabelText deferred;
  if (LoadDeferredText(part, deferred)) return deferred.Length;
  // The search is bounded to 41 characters, so a text without a NUL cannot run past its part.
  return uint16_t(strnlen(part, kLabelTextSize - 1));
}

void ClearLabelRecord(LabelRecord& record) {
  // Box, anchor, centre, constraint and anchor kind keep their old values; whoever reuses the
  // record must set them.
  record.Drawer = nullptr;
  record.RunStart = record.RunEnd = 0;
  record.Priority = record.Movable = record.Removed = record.Fixed = record.Forced = record.Repeatable = 0;
  record.Text[0] = '\0';
  record.Text[kLabelTextSize - 1] = '\0';
}

// ---- LabelList ---------------------------------------------------------------

LabelList::LabelList(LabelRecord* pool, uint32_t capacity, uint32_t poolCapacity)
    : pool_(pool), capacity_(std::min(capacity, poolCapacity)), poolCapacity_(poolCapacity) {}

// A list that still has the all-zero rectangle refuses every anchor, since no x is both >= 0 and <
// 0.
bool LabelList::AnchorInside(int32_t x, int32_t y) const {
  return x >= rect_.Left && x < rect_.Right && y >= rect_.Top && y < rect_.Bottom;
}

int LabelList::Add(const LabelRecord& record) {
  if (pool_ == nullptr || !AnchorInside(record.AnchorX, record.AnchorY)) return 0;
  if (count_ < capacity_) {
    LabelRecord& slot = pool_[count_++];
    slot = record;
    SharedLabelState& shared = Shared();
    // Only a newly filled slot is noted. A later replacement reuses that slot and its existing
    // entry, so the record is not resolved twice.
    if (shared.pendingCount < kPendingCapacity) shared.pending[shared.pendingCount++] = &slot;
    sorted_ = 0;
    return 1;
  }
  // Reached with a capacity of 0, where pool_[0] must not be read.
  if (count_ == 0) return 0;
  uint32_t farthest = 0;
  int64_t farthestDistance = ManhattanFromCentre(pool_[0]);
  for (uint32_t i = 1; i < count_; ++i) {
    const int64_t d = ManhattanFromCentre(pool_[i]);
    // Among equally distant records the one of lowest priority becomes the candidate for
    // replacement.
    if (d > farthestDistance || (d == farthestDistance && pool_[i].Priority < pool_[farthest].Priority)) {
      farthest = i;
      farthestDistance = d;
    }
  }
  const int64_t d = ManhattanFromCentre(record);
  // If the farthest stored record is 80 away with priority 5, a new one at 80 replaces it with
  // priority 6 but is refused with priority 5.
  if (d < farthestDistance || (d == farthestDistance && record.Priority > pool_[farthest].Priority)) {
    // The slot is pending already: it was filled during this render.
    pool_[farthest] = record;
    sorted_ = 0;
    return 1;
  }
  return 0;
}

void LabelList::Append(const LabelList& other) {
  // Records beyond the pool's size are dropped silently, so what is appended first has precedence.
  // The copies do not become pending, so their texts should be resolved already.
  for (uint32_t i = 0; i < other.count_ && count_ < poolCapacity_; ++i) pool_[count_++] = other.pool_[i];
  sorted_ = 0;
}

void LabelList::Compact() {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count_; ++i) {
    // Survivors move down to lower indices, which makes pointers and run indices into the list
    // stale.
    if (pool_[i].Removed != 0) continue;
    if (kept != i) pool_[kept] = pool_[i];
    ++kept;
  }
  if (kept != count_) sorted_ = 0;
  count_ = kept;
}

void LabelList::Clear() {
  count_ = 0;
  sorted_ = 0;
}

void LabelList::Draw(const ImageRect& given) {
  const ImageRect rect = given == ImageRect{} ? rect_ : given;
  TextStyle saved;
  // Drawers may change the current text style, so it is saved here and put back even when the loop
  // stops early.
  GetTextStyle(saved);
  for (uint32_t i = 0; i < count_; ++i) {
    // The first record checks just the stop flag; the input poll starts with the second.
    if (LabelStopRequested(i > 0)) break;
    const LabelRecord& r = pool_[i];
    if (IsDeferredText(r.Text) || r.Removed != 0) continue;
    const int64_t left = int64_t(r.CentreX) - r.BoxWidth / 2, top = int64_t(r.CentreY) - r.BoxHeight / 2;
    if (left < rect.Left || top < rect.Top || left + r.BoxWidth > rect.Right || top + r.BoxHeight > rect.Bottom) continue;
    DrawLabel(r, int32_t(left), int32_t(top));
  }
  GetDrawingState().textStyle = saved;
}

// ---- LabelGroup --------------------------------------------------------------

LabelGroup::LabelGroup(LabelRecord* merged, LabelList& points, LabelList& lines, LabelList& areas)
    : LabelList(merged, kMergedCapacity, kMergedCapacity), points_(&points), lines_(&lines), areas_(&areas) {}

void LabelGroup::CullOutside() {
  // This walks the group's own merged list, not the three kind lists.
  for (LabelRecord& r : *this) {
    if (!BoxOverlapsRect(r, rect_)) r.Removed = 1;
  }
  Compact();
}

void LabelGroup::BeginRender() {
  // The merged list is left alone, so labels placed earlier stay and compete with the new ones.
  // The pending pointers are not reset here either; ClearPendingLabels does that.
  for (LabelList* list : {points_, lines_, areas_}) {
    list->Clear();
    list->SetRect(rect_);
  }
}

int LabelGroup::Add(const LabelRecord& record) {
  switch (record.AnchorKind) {
    case kAreaLabel: return areas_->Add(record);
    case kSegmentLabel: return lines_->Add(record);
    case kPointLabel: return points_->Add(record);
    default: return 0;
  }
}

void LabelGroup::Reset() {
  // BeginRender is virtual: called through the manager's Reset it already empties the kind lists
  // of both halves, and lower_.Reset() then repeats this harmlessly.
  BeginRender();
  Clear();
}

void LabelGroup::MarkFixedInside() {
  // Fixed is rewritten for every merged record, so the mark that placement gives to point labels
  // is dropped again outside the inner rectangle. A partial overlap is enough to fix a label.
  for (LabelRecord& r : *this) r.Fixed = BoxOverlapsRect(r, inner_) ? 1 : 0;
}

// ---- LabelManager ------------------------------------------------------------

LabelManager::LabelManager()
    : LabelGroup(Pools(0).merged, Pools(0).pointList, Pools(0).lineList, Pools(0).areaList),
      lower_(Pools(1).merged, Pools(1).pointList, Pools(1).lineList, Pools(1).areaList) {}

void LabelManager::SetRect(const ImageRect& rect) {
  managerRect_ = rect;
  // The sum is formed in 64 bits so it cannot overflow. Both halves share this centre, so their
  // full lists rank by distance from the middle of the whole area, not of their own half.
  Shared().centre = {int32_t((int64_t(rect.Left) + rect.Right) >> 1), int32_t((int64_t(rect.Top) + rect.Bottom) >> 1)};
  LabelGroup::SetRect(UpperHalf(rect));
  lower_.SetRect(LowerHalf(rect));
}

void LabelManager::SetInnerRect(const ImageRect& rect) {
  LabelGroup::SetInnerRect(UpperHalf(rect));
  lower_.SetInnerRect(LowerHalf(rect));
}

void LabelManager::Draw(const ImageRect& rect) {
  LabelGroup::Draw(rect);
  lower_.Draw(rect);
}

void LabelManager::CullOutside() {
  LabelGroup::CullOutside();
  lower_.CullOutside();
}

void LabelManager::BeginRender() {
  LabelGroup::BeginRender();
  lower_.BeginRender();
}

int LabelManager::Add(const LabelRecord& record) {
  // A refusal means the anchor lies outside the upper half, its list is full of better records, or
  // the kind is unknown. The lower half then applies its own tests, so a record is stored at most
  // once.
  if (LabelGroup::Add(record) != 0) return 1;
  return lower_.Add(record);
}

void LabelManager::Reset() {
  LabelGroup::Reset();
  lower_.Reset();
}

void LabelManager::MarkFixedInside() {
  LabelGroup::MarkFixedInside();
  lower_.MarkFixedInside();
}

void LabelManager::SetRelaxation(bool on) {
  LabelGroup::SetRelaxation(on);
  lower_.SetRelaxation(on);
}

void LabelManager::ReapplyRect() {
  // With the whole area as rectangle in both halves, culling and default drawing accept boxes that
  // cross the seam. The kind lists take the change over at the next BeginRender; SetRect restores
  // the split.
  LabelGroup::SetRect(managerRect_);
  lower_.SetRect(managerRect_);
}

// Meaningful before placement: placing copies the line labels into the area list, where they would
// be counted a second time.
uint32_t LabelGroup::CollectedCount() const { return points_->Count() + lines_->Count() + areas_->Count(); }

bool LabelManager::Contains(int32_t x, int32_t y) const {
  return x >= managerRect_.Left && x < managerRect_.Right && y >= managerRect_.Top && y < managerRect_.Bottom;
}

uint32_t LabelManager::CollectedCount() const { return LabelGroup::CollectedCount() + lower_.CollectedCount(); }

LabelManager& GetLabelManager() {
  static LabelManager manager;
  return manager;
}

MapImagePoint LabelCentre() { return Shared().centre; }

uint32_t PendingLabelCount() { return Shared().pendingCount; }

LabelRecord* PendingLabel(uint32_t n) { return n < Shared().pendingCount ? Shared().pending[n] : nullptr; }

void ClearPendingLabels() { Shared().pendingCount = 0; }

void SetLabelBoxMargins(int32_t x, int32_t y) { Shared().margins = {x, y}; }

MapImagePoint LabelBoxMargins() { return Shared().margins; }

bool LabelStopRequested(bool poll) {
  // Once set, the flag answers for all later calls without polling again, so one stop ends drawing
  // and text resolution alike.
  if (MapRenderStopFlag() != 0) return true;
  if (!poll || IsMapRenderAborted() == 0) return false;
  MapRenderStopFlag() = 1;
  return true;
}

int CompleteLabelText(AttributeTable*, const VectorObject*, LabelRecord& record) {
  TextStyle style;
  GetTextStyle(style);
  record.BoxHeight = style.font != nullptr ? style.font->height : 0;
  record.BoxWidth = MeasureTextWidth(record.Text, int(kLabelTextSize));
  const MapSymbol* symbol = record.Drawer != nullptr ? record.Drawer->Symbol : nullptr;
  if (symbol != nullptr && symbol->image != nullptr) {
    // A text 60 wide and 12 high on a 20 by 20 bitmap gets a box of 60 by 20. The drawer therefore
    // has to be chosen before this call.
    record.BoxWidth = std::max<int32_t>(record.BoxWidth, symbol->image->width);
    record.BoxHeight = std::max<int32_t>(record.BoxHeight, symbol->image->height);
  }
  return 1;
}

}  // namespace ostrel
