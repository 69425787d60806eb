// Dynamic map labels as the renderer hands them over: the label record
// (with its deferred form, which names an attribute record instead of
// holding the text), the label manager that collects the records of one
// label frame, and the highway-shield rule that turns a road number into a
// shield.
//
// So far the manager only collects: records whose anchor lies in its
// rectangle are kept as offered (up to 90, the room of the six kind lists
// of both screen halves); placing and drawing them, and the shield rule,
// come with the label placement. GUI thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "mapview/view/map_types.h"

namespace ostrel {

class AttributeTable;
struct PointStyle;
struct VectorObject;

inline constexpr size_t kLabelTextSize = 42;    // 41 characters and a NUL
inline constexpr uint8_t kDeferredTextMarker = 255;
inline constexpr size_t kPlaceholderSize = 11;  // 10 characters and a NUL

enum LabelAnchorKind : int32_t { kAreaLabel = 0, kSegmentLabel = 1, kPointLabel = 2 };

struct LabelRecord {
  int32_t BoxWidth = 0, BoxHeight = 0;
  int32_t AnchorX = 0, AnchorY = 0;
  int32_t CentreX = 0, CentreY = 0;
  // Point label: the rectangle on whose edges the box centre may lie; area
  // label: the rectangle it may lie in; segment label: the segment's ends.
  int32_t Constraint[4] = {};
  // The text, or (first byte 255) a deferred reference to an attribute
  // record (DeferredLabelText).
  char Text[kLabelTextSize] = {};
  const PointStyle* Drawer = nullptr;  // the label text drawer or a shield
  int32_t AnchorKind = kPointLabel;    // LabelAnchorKind
  int32_t RunStart = 0, RunEnd = 0;
  uint8_t Priority = 0;
  uint8_t Movable = 0;
  uint8_t Removed = 0;
  uint8_t Fixed = 0;
  uint8_t Forced = 0;
  uint8_t Repeatable = 0;
};

// The reference a deferred text part holds: the attribute table and record
// of the name, what kind of object it labels and in which map group, the
// line's mapped semantic code, and a placeholder that stands in for the
// text until it is read (its length in Length).
struct DeferredLabelText {
  uint16_t Length = 0;
  AttributeTable* Table = nullptr;
  uint32_t RecordId = 0;  // DbAddress: table number in the top 8 bits
  uint8_t ObjectType = 0;
  uint16_t Group = 0;
  uint16_t Code = 0;
  char Placeholder[kPlaceholderSize] = {};
};
// Bytes 0 .. kDeferredReferenceBytes - 1 of a deferred text part identify
// the record it names; the placeholder follows them.
inline constexpr size_t kDeferredReferenceBytes = 21;

bool IsDeferredText(const char* part);
void StoreDeferredText(char (&part)[kLabelTextSize], const DeferredLabelText& text);
// False (text untouched) for a part that is not deferred.
bool LoadDeferredText(const char* part, DeferredLabelText& text);

// Drawer none, runs 0, every flag and the priority 0, no text.
void ClearLabelRecord(LabelRecord& record);

class LabelManager {
 public:
  static constexpr uint32_t kCapacity = 90;

  // The whole label area; the inner rectangle takes part in placement.
  void SetRect(const ImageRect& rect) { rect_ = rect; }
  void SetInnerRect(const ImageRect& rect) { inner_ = rect; }
  const ImageRect& GetRect() const { return rect_; }
  const ImageRect& GetInnerRect() const { return inner_; }
  // Whether a point lies in the rectangle (left and top inclusive, right
  // and bottom exclusive).
  bool Contains(int32_t x, int32_t y) const;

  // A new label frame: every record dropped.
  void Reset();
  // A render begins: the records collected for placement are dropped.
  void BeginRender();
  // 1 when kept: the anchor lies in the rectangle and there is room.
  int Add(const LabelRecord& record);
  // Placement and drawing of the records (not built yet: nothing happens).
  void Place();
  void Draw(const ImageRect& rect);

  uint32_t Count() const { return count_; }
  const LabelRecord& Record(uint32_t n) const { return records_[n]; }

 private:
  ImageRect rect_{};
  ImageRect inner_{};
  LabelRecord records_[kCapacity];
  uint32_t count_ = 0;
};

// The one label manager of the program.
LabelManager& GetLabelManager();

// The records added since the last text resolution are forgotten (a render
// begins).
void ClearPendingLabels();
// The space kept between a point symbol and its label box.
void SetLabelBoxMargins(int32_t x, int32_t y);

// Decides whether a road label becomes a highway shield (its drawer a
// shield symbol, its text shortened): non-zero when it does. Not built yet:
// the drawer becomes the label text drawer and the result is 0.
int ApplyHighwayShield(LabelRecord& record, uint16_t code);
// Sizes the box of a record that holds its text: the text height high and
// the text wide (in the current font), at least the drawer's bitmap. 1.
int CompleteLabelText(AttributeTable* table, const VectorObject* object, LabelRecord& record);

}  // namespace ostrel
