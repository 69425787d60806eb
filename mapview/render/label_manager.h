// Dynamic map labels: the label record (with its deferred form, which names
// an attribute record instead of holding the text), the fixed-capacity label
// lists that hold the records in static pools, the label group of one
// screen half and the label manager through which the renderer and the
// placement reach them.
//
// The map image is split into an upper and a lower half, each with its own
// group (point, line and area lists and the merged list of placed labels),
// so one crowded half cannot starve the other. Nothing here allocates: the
// 230 records of the eight pools are static. The placement rules are in
// label_placement.h. GUI thread only.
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
  // The records of the list that share this record's anchor x (after the
  // list was sorted by anchor): RunStart .. RunEnd - 1.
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
// The length of a text part: the stored length of a deferred one.
uint16_t LabelTextLength(const char* part);

// Drawer none, runs 0, every flag and the priority 0, no text.
void ClearLabelRecord(LabelRecord& record);

// A list of label records in a fixed pool. Add takes up to capacity
// records, Append fills up to the pool's size. The rectangle excludes its
// right and bottom edges.
class LabelList {
 public:
  LabelList(LabelRecord* pool, uint32_t capacity, uint32_t poolCapacity);
  virtual ~LabelList() = default;
  LabelList(const LabelList&) = delete;
  LabelList& operator=(const LabelList&) = delete;

  // Draws every record whose box lies wholly inside the rectangle (all
  // zeros: the list's own), stopping at once on the map's stop flag.
  virtual void Draw(const ImageRect& rect);
  virtual ImageRect GetRect() const { return rect_; }
  virtual void SetRect(const ImageRect& rect) { rect_ = rect; }

  // 1 when stored: the anchor lies in the rectangle and there is room, or
  // the list is full and the record is nearer the label centre (Manhattan
  // distance; at equal distance of higher priority) than the farthest
  // stored one, which it replaces. A record stored in a free slot becomes
  // pending for text resolution.
  int Add(const LabelRecord& record);
  // Copies the other list's records, in order, as far as the pool holds.
  void Append(const LabelList& other);
  // Squeezes out the removed records, keeping the order.
  void Compact();
  void Clear();

  bool AnchorInside(int32_t x, int32_t y) const;
  uint32_t Count() const { return count_; }
  uint32_t Capacity() const { return capacity_; }
  uint32_t PoolCapacity() const { return poolCapacity_; }
  LabelRecord& operator[](uint32_t n) { return pool_[n]; }
  const LabelRecord& operator[](uint32_t n) const { return pool_[n]; }
  LabelRecord* begin() { return pool_; }
  LabelRecord* end() { return pool_ + count_; }
  const LabelRecord* begin() const { return pool_; }
  const LabelRecord* end() const { return pool_ + count_; }
  // Whether the records are sorted by anchor (x, then y) with their runs.
  bool Sorted() const { return sorted_ != 0; }
  void SetSorted(bool sorted) { sorted_ = sorted ? 1 : 0; }

 protected:
  LabelRecord* pool_;
  uint32_t capacity_;
  uint32_t count_ = 0;
  uint32_t poolCapacity_;
  ImageRect rect_{};
  uint16_t sorted_ = 0;
};

// The labels of one screen half: the point, line and area lists that the
// renderer fills, and the group's own list, the merged list of placed
// labels (45 records: the half's budget).
class LabelGroup : public LabelList {
 public:
  static constexpr uint32_t kMergedCapacity = 45;
  static constexpr uint32_t kPointCapacity = 10, kLineCapacity = 25, kAreaCapacity = 10;
  // The area list's pool also takes the line labels during placement.
  static constexpr uint32_t kAreaPool = kAreaCapacity + kLineCapacity;

  LabelGroup(LabelRecord* merged, LabelList& points, LabelList& lines, LabelList& areas);

  // Removes (and squeezes out) the merged records whose box does not
  // overlap the group's rectangle.
  virtual void CullOutside();
  // The kind lists emptied and given the group's rectangle.
  virtual void BeginRender();
  // To the kind list of its anchor kind; any other kind is refused.
  virtual int Add(const LabelRecord& record);
  // The placement of label_placement.h; resolve reads the pending texts
  // first.
  virtual void Place(bool resolve);
  // BeginRender and the merged list emptied.
  virtual void Reset();
  // A merged record is fixed when its box overlaps the inner rectangle.
  virtual void MarkFixedInside();
  virtual void SetInnerRect(const ImageRect& rect) { inner_ = rect; }
  virtual void SetRelaxation(bool on) { relaxation_ = on ? 1 : 0; }
  // The lower-half group of a manager; none for a plain group.
  virtual LabelGroup* Secondary() { return nullptr; }
  virtual void ReapplyRect() {}

  const ImageRect& InnerRect() const { return inner_; }
  // Records held by the kind lists (collected, not placed).
  virtual uint32_t CollectedCount() const;
  bool Relaxation() const { return relaxation_ != 0; }
  LabelList& Points() { return *points_; }
  LabelList& Lines() { return *lines_; }
  LabelList& Areas() { return *areas_; }

 protected:
  ImageRect inner_{};
  LabelList* points_;
  LabelList* lines_;
  LabelList* areas_;
  uint16_t relaxation_ = 1;
};

// The one label manager: the upper-half group, with the lower-half group
// as its secondary. Its operations act on the upper half and then on the
// lower one.
class LabelManager : public LabelGroup {
 public:
  LabelManager();

  // The whole label area: the label centre becomes its centre, the upper
  // half takes its upper rows and the lower half the rest (with an odd
  // height the halves share the middle row).
  void SetRect(const ImageRect& rect) override;
  ImageRect GetRect() const override { return managerRect_; }
  void SetInnerRect(const ImageRect& rect) override;
  // Upper merged list, then lower.
  void Draw(const ImageRect& rect) override;
  void CullOutside() override;
  void BeginRender() override;
  // The upper group's Add, else the lower group's.
  int Add(const LabelRecord& record) override;
  // Upper group with text resolution, lower group, then the seam between.
  void Place(bool resolve = true) override;
  void Reset() override;
  void MarkFixedInside() override;
  void SetRelaxation(bool on) override;
  LabelGroup* Secondary() override { return &lower_; }
  void ReapplyRect() override;

  // Whether a point lies in the manager rectangle (left and top inclusive,
  // right and bottom exclusive).
  bool Contains(int32_t x, int32_t y) const;
  LabelGroup& Upper() { return *this; }
  LabelGroup& Lower() { return lower_; }
  const LabelGroup& Upper() const { return *this; }
  const LabelGroup& Lower() const { return lower_; }
  // Records held by the kind lists of both halves.
  uint32_t CollectedCount() const override;

 private:
  LabelGroup lower_;
  ImageRect managerRect_{};
};

// The one label manager of the program.
LabelManager& GetLabelManager();

// The label centre (the centre of the manager rectangle) from which full
// lists rank their records.
MapImagePoint LabelCentre();

// The records stored since the last text resolution (at most 90, the room
// of the six kind lists).
inline constexpr uint32_t kPendingCapacity = 90;
uint32_t PendingLabelCount();
LabelRecord* PendingLabel(uint32_t n);
// Forgets them (a render begins, or their texts were resolved).
void ClearPendingLabels();

// The space kept between a point symbol and its label box (3 and 3).
void SetLabelBoxMargins(int32_t x, int32_t y);
MapImagePoint LabelBoxMargins();

// Whether label work must stop: the map's stop flag is set, or (with poll)
// the input poll answers stop, which then sets the flag.
bool LabelStopRequested(bool poll);

// Sizes the box of a record that holds its text: the text height high and
// the text wide (in the current font), at least the drawer's bitmap. 1.
int CompleteLabelText(AttributeTable* table, const VectorObject* object, LabelRecord& record);

}  // namespace ostrel
