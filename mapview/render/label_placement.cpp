/*
 * Turns the collected labels into a set that does not crowd the map. Pending texts are resolved
 * first, since box sizes and constraints depend on them; then each half thins out, shifts and
 * merges its kind lists, and finally conflicts across the seam are settled. Most passes share one
 * scheme: the list is sorted by anchor, a window bounds how far apart conflicting labels can be
 * anchored, and just the neighbours inside it are compared. Passes mark records as Removed and
 * compact the list at their end, so indices stay valid while a pass runs. Which label gives way is
 * decided by a score throughout.
 */
#include "mapview/render/label_placement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "mapdb/config/mapset/map_group.h"
#include "mapdb/vector/layer_types.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_symbols.h"
#include "mapview/render/highway_shields.h"
#include "mapview/render/object_names.h"
#include "mapview/render/render_state.h"
#include "mapview/render/symbology.h"

namespace ostrel {
namespace {

constexpr int32_t kKindWeight = 64, kForcedWeight = 192, kFixedWeight = 192;
constexpr uint32_t kSortPendingAbove = 7;
constexpr uint32_t kRecordMask = 0xFFFFFF;
constexpr uint8_t kLineObject = 13;

int64_t Abs(int64_t v) { return v < 0 ? -v : v; }
// Zero counts as positive, so two labels with the same centre still get a push. The first moves,
// and the second then sees a real difference and is pushed the other way.
int64_t Sign(int64_t v) { return v < 0 ? -1 : 1; }

// A stable insertion sort: lists hold at most a few dozen records, and
// placement must not allocate.
template <class T, class Less>
void InsertionSort(T* items, uint32_t n, Less less) {
  for (uint32_t i = 1; i < n; ++i) {
    // Records already in order are skipped without being copied. Only a strictly smaller item
    // moves, which keeps equal ones in their order.
    if (!less(items[i], items[i - 1])) continue;
    T item = items[i];
    uint32_t j = i;
    for (; j > 0 && less(item, items[j - 1]); --j) items[j] = items[j - 1];
    items[j] = item;
  }
}

// How far apart two anchors may lie and still have conflicting boxes.
struct NeighbourWindow {
  // The largest reach in the list, so that a small label still finds a big neighbour. It must be
  // taken again after boxes or constraints change.
  int64_t maxWidth = 0, maxHeight = 0;

  explicit NeighbourWindow(const LabelList& list) {
    for (const LabelRecord& r : list) {
      maxWidth = std::max(maxWidth, Reach(r, 0));
      maxHeight = std::max(maxHeight, Reach(r, 1));
    }
  }
  // The box's size plus how far its constraint lets it move, in x or y.
  static int64_t Reach(const LabelRecord& r, int axis) {
    // A point label 40 wide with margins of 3 has a constraint 46 wide and so a reach of 86. Its
    // centre strays at most half the constraint from the anchor, which is why half the summed
    // reaches bound the anchor distance.
    return axis == 0 ? int64_t(r.BoxWidth) + Abs(int64_t(r.Constraint[2]) - r.Constraint[0])
                     : int64_t(r.BoxHeight) + Abs(int64_t(r.Constraint[3]) - r.Constraint[1]);
  }
  int64_t HalfWidth(const LabelRecord& r) const { return (Reach(r, 0) + maxWidth + kOverlapClearance) / 2; }
  int64_t HalfHeight(const LabelRecord& r) const { return (Reach(r, 1) + maxHeight + kOverlapClearance) / 2; }
};

// Calls fn(j) for every neighbour j of record i of a list sorted by
// anchor, walking left and right from i's run while the anchors lie in
// the window; fn returns false to end the walk.
template <class Fn>
void ForEachNeighbour(LabelList& list, const NeighbourWindow& window, uint32_t i, Fn fn) {
  // RunStart must be current, so SortLabelsByAnchor has to run first. Moving box centres does no
  // harm, because order and runs depend on the anchors alone.
  const LabelRecord& r = list[i];
  const int64_t hw = window.HalfWidth(r), hh = window.HalfHeight(r);
  auto visit = [&](uint32_t j) {
    // A record too far away in y is skipped without ending the walk, since y is ordered only
    // within a run of equal x.
    if (j == i || Abs(int64_t(list[j].AnchorY) - r.AnchorY) > hh) return true;
    return fn(j);
  };
  // Starting at the run's first record also reaches those with the same x that stand before i. The
  // first anchor outside the window ends the loop, as x only grows from there.
  for (uint32_t j = uint32_t(r.RunStart); j < list.Count() && Abs(int64_t(list[j].AnchorX) - r.AnchorX) <= hw; ++j) {
    if (!visit(j)) return;
  }
  // The test comes before the decrement, so a run that starts at index 0 ends the loop at once.
  for (uint32_t j = uint32_t(r.RunStart); j-- > 0 && Abs(int64_t(list[j].AnchorX) - r.AnchorX) <= hw;) {
    if (!visit(j)) return;
  }
}

int64_t SquaredConstraintLength(const LabelRecord& r) {
  const int64_t dx = int64_t(r.Constraint[2]) - r.Constraint[0], dy = int64_t(r.Constraint[3]) - r.Constraint[1];
  return dx * dx + dy * dy;
}

// The overlap of record i with all its neighbours (not removed), the
// record at the given centre.
int64_t OverlapWithNeighbours(LabelList& list, const NeighbourWindow& window, uint32_t i) {
  int64_t area = 0;
  ForEachNeighbour(list, window, i, [&](uint32_t j) {
    if (list[j].Removed == 0) area += LabelBoxOverlap(list[i], list[j]).Area();
    return true;
  });
  return area;
}

MapImagePoint ClampInto(MapImagePoint p, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  // The ends may come in either order, but std::clamp needs the lower bound first.
  return {int32_t(std::clamp<int64_t>(p.x, std::min(x1, x2), std::max(x1, x2))),
          int32_t(std::clamp<int64_t>(p.y, std::min(y1, y2), std::max(y1, y2)))};
}

MapImagePoint ConstrainToSegment(const LabelRecord& r, MapImagePoint c) {
  const int64_t x1 = r.Constraint[0], y1 = r.Constraint[1], x2 = r.Constraint[2], y2 = r.Constraint[3];
  const MapImagePoint p = ClampInto(c, x1, y1, x2, y2);
  // Horizontal and vertical segments are answered here, because the slopes below would divide by
  // zero.
  if (y1 == y2) return {p.x, int32_t(y1)};
  if (x1 == x2) return {int32_t(x1), p.y};
  const int64_t x = p.x, y = p.y;
  // Averages the point with the segment's x at the same y and its y at the same x, which lands on
  // the segment up to rounding. For (0,0) to (10,20) and the point (8,4): x = (8 + 2) / 2 = 5, y =
  // (4 + 16) / 2 = 10.
  return {int32_t((x + x1 + (y - y1) * (x2 - x1) / (y2 - y1)) / 2),
          int32_t((y + y1 + (x - x1) * (y2 - y1) / (x2 - x1)) / 2)};
}

MapImagePoint ConstrainToEdges(const LabelRecord& r, MapImagePoint c) {
  const int64_t x1 = std::min(r.Constraint[0], r.Constraint[2]), x2 = std::max(r.Constraint[0], r.Constraint[2]);
  const int64_t y1 = std::min(r.Constraint[1], r.Constraint[3]), y2 = std::max(r.Constraint[1], r.Constraint[3]);
  const int32_t cx = int32_t(std::clamp<int64_t>(c.x, x1, x2)), cy = int32_t(std::clamp<int64_t>(c.y, y1, y2));
  // Top, bottom, left, right: the first of equally near edges wins.
  const MapImagePoint edges[4] = {{cx, int32_t(y1)}, {cx, int32_t(y2)}, {int32_t(x1), cy}, {int32_t(x2), cy}};
  MapImagePoint best = edges[0];
  int64_t bestDistance = INT64_MAX;
  for (const MapImagePoint& e : edges) {
    // Distance is taken from the wanted centre, not the clamped one. For a rectangle 0 to 40 by 0
    // to 20 and a centre (12,5) the edges are 5, 15, 12 and 28 away, so the label goes to (12,0)
    // on the top edge.
    const int64_t d = Abs(int64_t(e.x) - c.x) + Abs(int64_t(e.y) - c.y);
    if (d < bestDistance) {
      best = e;
      bestDistance = d;
    }
  }
  return best;
}

// Moves record i to the centre (constrained); true when it moved.
bool MoveTo(LabelRecord& r, MapImagePoint to) {
  const MapImagePoint c = ConstrainLabelCentre(r, to);
  // A push that the constraint cancels out counts as no move, which lets the caller try the other
  // axis.
  if (c.x == r.CentreX && c.y == r.CentreY) return false;
  r.CentreX = c.x;
  r.CentreY = c.y;
  return true;
}

MapImagePoint Pushed(const LabelRecord& r, int64_t dx, int64_t dy) {
  // Summed pushes can exceed 32 bits, so the result is limited before it is narrowed.
  return {int32_t(std::clamp<int64_t>(r.CentreX + dx, INT32_MIN, INT32_MAX)),
          int32_t(std::clamp<int64_t>(r.CentreY + dy, INT32_MIN, INT32_MAX))};
}

// One record's move in a relaxation iteration; true when its centre changed.
bool RelaxRecord(LabelList& list, const NeighbourWindow& window, uint32_t i, int64_t& total) {
  LabelRecord& r = list[i];
  int64_t area = 0, pushX = 0, pushY = 0;
  // Each overlapping neighbour pushes the label away from its own centre by the overlap on each
  // axis; the pushes add up before anything moves.
  ForEachNeighbour(list, window, i, [&](uint32_t j) {
    const LabelOverlap o = LabelBoxOverlap(r, list[j]);
    area += o.Area();
    pushX += Sign(int64_t(r.CentreX) - list[j].CentreX) * o.X;
    pushY += Sign(int64_t(r.CentreY) - list[j].CentreY) * o.Y;
    return true;
  });
  bool moved = false;
  // Fixed and forced labels get here too, as a moving neighbour sets their Movable flag. They stay
  // put but still pass the wake-up on.
  if (r.Fixed == 0 && r.Forced == 0) {
    if (r.AnchorKind == kPointLabel) {
      // A point label slides along one axis at a time, trying the one with the smaller push first
      // and the other if the constraint allows no move there.
      const bool verticalFirst = Abs(pushX) > Abs(pushY);
      moved = verticalFirst ? MoveTo(r, Pushed(r, 0, pushY)) : MoveTo(r, Pushed(r, pushX, 0));
      if (!moved) moved = verticalFirst ? MoveTo(r, Pushed(r, pushX, 0)) : MoveTo(r, Pushed(r, 0, pushY));
    } else {
      moved = MoveTo(r, Pushed(r, pushX, pushY));
    }
  }
  // Without a net push the label rests until a neighbour wakes it. Opposing pushes that cancel
  // count as rest as well.
  if (pushX == 0 && pushY == 0) {
    r.Movable = 0;
    return moved;
  }
  // Only this record moved, so just its own share of the total is exchanged: with a total of 100,
  // 30 before and 12 after, 82 remain.
  total = total - area + OverlapWithNeighbours(list, window, i);
  ForEachNeighbour(list, window, i, [&](uint32_t j) {
    list[j].Movable = 1;
    return true;
  });
  return moved;
}

bool SameReference(const DeferredLabelText& a, const DeferredLabelText& b) {
  return a.Table == b.Table && a.RecordId == b.RecordId;
}

// Pending records in reading order: texts first, then deferred names by
// record, then by table.
bool ReadsBefore(const LabelRecord* a, const LabelRecord* b) {
  DeferredLabelText da, db;
  const bool deferredA = LoadDeferredText(a->Text, da), deferredB = LoadDeferredText(b->Text, db);
  if (deferredA != deferredB) return !deferredA;
  if (!deferredA) return false;
  // The record number is compared before the table number in the top 8 bits. Equal references end
  // up next to each other, which lets ResolveLabelTexts read each such name once.
  if ((da.RecordId & kRecordMask) != (db.RecordId & kRecordMask)) {
    return (da.RecordId & kRecordMask) < (db.RecordId & kRecordMask);
  }
  if ((da.RecordId >> 24) != (db.RecordId >> 24)) return (da.RecordId >> 24) < (db.RecordId >> 24);
  // std::less gives a total order even for pointers to unrelated objects, which a plain < does not
  // guarantee.
  return std::less<const AttributeTable*>()(da.Table, db.Table);
}

// The box of a record with its text: the text height high and the text
// wide, at least the drawer's bitmap.
void SizeBox(LabelRecord& r) { CompleteLabelText(nullptr, nullptr, r); }

// Point and area labels may move around their anchor: the rectangle of
// the box around the anchor, grown by the margins; the box starts above
// right of the anchor.
void SetAnchorConstraint(LabelRecord& r) {
  // Segment labels keep the constraint they were stored with, the ends of their segment.
  if (r.AnchorKind != kPointLabel && r.AnchorKind != kAreaLabel) return;
  const MapImagePoint m = LabelBoxMargins();
  // With the anchor at (100,50), a box of 40 by 12 and margins of 3, the constraint runs from
  // (77,41) to (123,59).
  r.Constraint[0] = r.AnchorX - r.BoxWidth / 2 - m.x;
  r.Constraint[1] = r.AnchorY - r.BoxHeight / 2 - m.y;
  r.Constraint[2] = r.AnchorX + r.BoxWidth / 2 + m.x;
  r.Constraint[3] = r.AnchorY + r.BoxHeight / 2 + m.y;
  // In that example the centre starts at (123,41), so the box spans x 103 to 143 and y 35 to 47, 3
  // clear of the anchor on both axes.
  r.CentreX = r.Constraint[2];
  r.CentreY = r.Constraint[1];
}

// A deferred record's name, with the shield rule for roads (under the
// shield list of the record's own map group).
void ReadPendingName(LabelRecord& r) {
  DeferredLabelText deferred;
  // The reference has to be taken out first, because resolving overwrites it with the name.
  const bool deferredText = LoadDeferredText(r.Text, deferred);
  // Empty plain texts fail here as well and are dropped like names that cannot be read.
  if (ResolveDeferredText(r.Text) == 0) {
    r.Removed = 1;
    return;
  }
  if (deferredText && deferred.ObjectType == kLineObject) {
    const RenderState& s = GetRenderState();
    const MapGroup* group = s.groups != nullptr && deferred.Group < s.groupCount ? &s.groups[deferred.Group] : s.group;
    ApplyHighwayShieldOfGroup(group, r, deferred.Code);
  }
  // Sized last, since the box depends on both the final text and the drawer's bitmap.
  SizeBox(r);
}

void PlaceKindsAndMerge(LabelGroup& g) {
  const ImageRect& inner = g.InnerRect();
  // Equal names count as duplicates only within this fraction of the inner rectangle. With an
  // empty rectangle both distances are 0 and nothing is a duplicate.
  const int32_t dx = (inner.Right - inner.Left) / kDuplicateDivisor, dy = (inner.Bottom - inner.Top) / kDuplicateDivisor;
  auto relax = [&g](LabelList& list) {
    if (g.Relaxation()) RelaxLabelPositions(list);
  };
  // Drops the records whose names could not be read before they can displace others.
  for (LabelList* list : {&g.Points(), &g.Lines(), &g.Areas()}) list->Compact();

  LabelList& lines = g.Lines();
  // Lines are thinned out among themselves first; the survivors then join the area labels, whose
  // pool has room for all of them.
  RemoveDuplicateNames(lines, dx, dy);
  RemoveCrowdedLabels(lines);
  relax(lines);
  RemoveOverlaps(lines);
  g.Areas().Append(lines);

  LabelList& points = g.Points();
  relax(points);
  RemoveOverlaps(points);
  // The merged list may still hold labels of earlier placements, so the new points are weighed
  // against those next.
  g.Append(points);

  relax(g);
  RemoveOverlaps(g);
  for (LabelRecord& r : g) {
    // Points are settled before lines and areas arrive: fixing them stops further shifting and
    // raises their score.
    if (r.AnchorKind == kPointLabel) r.Fixed = 1;
  }

  LabelList& areas = g.Areas();
  relax(areas);
  RemoveOverlaps(areas);
  g.Append(areas);

  // Names from the earlier placements and the new ones meet only now in one list, so duplicates
  // are looked for again before the last shift and clean-up.
  RemoveDuplicateNames(g, dx, dy);
  relax(g);
  RemoveOverlaps(g);
}

}  // namespace

int32_t LabelScore(const LabelRecord& r) {
  // A point label of priority 10 scores 10 + 128 = 138, a segment label of priority 20 scores 84.
  // Fixing the segment label lifts it to 276, above the point.
  return int32_t(r.Priority) + kKindWeight * r.AnchorKind + (r.Forced != 0 ? kForcedWeight : 0) +
         (r.Fixed != 0 ? kFixedWeight : 0);
}

// On equal scores a does not yield, so callers drop b, the record met later.
bool LabelYields(const LabelRecord& a, const LabelRecord& b) { return LabelScore(a) - LabelScore(b) < 0; }

LabelOverlap LabelBoxOverlap(const LabelRecord& a, const LabelRecord& b) {
  // Half the summed sizes plus the clearance, less the distance between centres. Leaving the
  // clearance aside, widths of 40 and 20 with centres 25 apart overlap by 30 - 25 = 5.
  const int64_t ox = (int64_t(a.BoxWidth) + b.BoxWidth + kOverlapClearance) / 2 - Abs(int64_t(a.CentreX) - b.CentreX);
  const int64_t oy = (int64_t(a.BoxHeight) + b.BoxHeight + kOverlapClearance) / 2 - Abs(int64_t(a.CentreY) - b.CentreY);
  return {std::max<int64_t>(ox, 0), std::max<int64_t>(oy, 0)};
}

void SortLabelsByAnchor(LabelList& list) {
  if (!list.Sorted()) {
    InsertionSort(list.begin(), list.Count(), [](const LabelRecord& a, const LabelRecord& b) {
      return a.AnchorX != b.AnchorX ? a.AnchorX < b.AnchorX : a.AnchorY < b.AnchorY;
    });
  }
  // Runs are rebuilt even for a list that is already sorted. Anchors at x = 5, 5, 9 give the runs
  // 0 to 2, 0 to 2 and 2 to 3.
  for (uint32_t i = 0; i < list.Count();) {
    uint32_t end = i + 1;
    while (end < list.Count() && list[end].AnchorX == list[i].AnchorX) ++end;
    for (uint32_t k = i; k < end; ++k) {
      list[k].RunStart = int32_t(i);
      list[k].RunEnd = int32_t(end);
    }
    i = end;
  }
  list.SetSorted(true);
}

int ResolveDeferredText(char* part) {
  DeferredLabelText deferred;
  if (!LoadDeferredText(part, deferred)) return part[0] != '\0' ? 1 : 0;
  // The name goes to a buffer first, so a failed read leaves the deferred reference intact.
  char text[kLabelTextSize];
  if (ReadRecordName(deferred.Table, deferred.RecordId, text) == 0) return 0;
  std::memcpy(part, text, kLabelTextSize);
  part[kLabelTextSize - 1] = '\0';
  return 1;
}

int ResolveLabelTexts() {
  const uint32_t n = PendingLabelCount();
  // With nothing pending the answer is 0 as well, which Place treats like a stop.
  if (n == 0 || LabelStopRequested(false)) {
    ClearPendingLabels();
    return 0;
  }
  // The pointers are sorted in a local copy; the records stay in their slots, so the lists keep
  // their order.
  LabelRecord* pending[kPendingCapacity];
  for (uint32_t i = 0; i < n; ++i) pending[i] = PendingLabel(i);
  if (n > kSortPendingAbove) InsertionSort(pending, n, &ReadsBefore);

  bool stopped = false;
  const LabelRecord* previous = nullptr;  // the last deferred record read
  DeferredLabelText previousRef;
  for (uint32_t i = 0; i < n; ++i) {
    if (LabelStopRequested(i > 0)) {
      stopped = true;
      break;
    }
    LabelRecord& r = *pending[i];
    DeferredLabelText ref;
    const bool deferred = LoadDeferredText(r.Text, ref);
    if (deferred && previous != nullptr && SameReference(ref, previousRef)) {
      // The name was just read for the previous record, so text, box and drawer are copied.
      // Removed is copied too, so an unreadable name is not tried again.
      std::memcpy(r.Text, previous->Text, kLabelTextSize);
      r.BoxWidth = previous->BoxWidth;
      r.BoxHeight = previous->BoxHeight;
      r.Drawer = previous->Drawer;
      r.Removed = previous->Removed;
    } else {
      ReadPendingName(r);
      if (deferred) {
        previous = &r;
        // Kept apart from the record, whose text part no longer holds the reference once it is
        // resolved.
        previousRef = ref;
      }
    }
    // Set for copied records too, since each has its own anchor.
    SetAnchorConstraint(r);
  }
  ClearPendingLabels();
  return stopped ? 0 : 1;
}

void RemoveDuplicateNames(LabelList& list, int32_t dx, int32_t dy) {
  InsertionSort(list.begin(), list.Count(), [](const LabelRecord& a, const LabelRecord& b) {
    const int c = std::strncmp(a.Text, b.Text, kLabelTextSize);
    if (c != 0) return c < 0;
    // Of equal names the one with the longer constraint comes first, so on equal scores the label
    // of the longer segment survives.
    return SquaredConstraintLength(a) > SquaredConstraintLength(b);
  });
  // The list is now ordered by name, so the next neighbour walk has to sort it by anchor again.
  list.SetSorted(false);
  const uint32_t n = list.Count();
  for (uint32_t start = 0; start < n;) {
    uint32_t end = start + 1;
    while (end < n && std::strncmp(list[end].Text, list[start].Text, kLabelTextSize) == 0) ++end;
    for (uint32_t i = start; i < end; ++i) {
      LabelRecord& a = list[i];
      for (uint32_t j = i + 1; j < end && a.Removed == 0; ++j) {
        LabelRecord& b = list[j];
        if (b.Removed != 0 || a.AnchorKind != b.AnchorKind) continue;
        // Both distances must be below their limits; equal names far apart in just one direction
        // both stay.
        if (Abs(int64_t(a.AnchorX) - b.AnchorX) >= dx || Abs(int64_t(a.AnchorY) - b.AnchorY) >= dy) continue;
        const bool bothForcedTogether =
            a.Forced != 0 && b.Forced != 0 && a.AnchorX == b.AnchorX && a.AnchorY == b.AnchorY;
        // Two forced labels on the same anchor would print the same name twice, so this is the one
        // case where a forced label is dropped. Otherwise repeatable and forced labels stay even
        // when they lose.
        if (bothForcedTogether || LabelYields(a, b)) {
          if (bothForcedTogether || (a.Repeatable == 0 && a.Forced == 0)) a.Removed = 1;
        } else if (b.Repeatable == 0 && b.Forced == 0) {
          b.Removed = 1;
        }
      }
    }
    start = end;
  }
  list.Compact();
}

void RemoveCrowdedLabels(LabelList& list) {
  SortLabelsByAnchor(list);
  const NeighbourWindow window(list);
  for (uint32_t i = 0; i < list.Count(); ++i) {
    LabelRecord& r = list[i];
    if (r.Removed != 0 || r.Fixed != 0 || r.Forced != 0) continue;
    const int32_t score = LabelScore(r);
    int64_t crowd = 0;
    ForEachNeighbour(list, window, i, [&](uint32_t j) {
      // Only neighbours of equal or higher score count. Those removed earlier in the pass no
      // longer do, so each removal can save a later label.
      if (list[j].Removed == 0 && LabelScore(list[j]) >= score) crowd += LabelBoxOverlap(r, list[j]).Area();
      return true;
    });
    // The limit grows with the box height alone, so a long name gets no extra allowance for its
    // width.
    if (crowd > int64_t(kCrowdingFactor) * r.BoxHeight) r.Removed = 1;
  }
  list.Compact();
}

void RemoveOverlaps(LabelList& list) {
  SortLabelsByAnchor(list);
  const NeighbourWindow window(list);
  for (uint32_t i = 0; i < list.Count(); ++i) {
    LabelRecord& a = list[i];
    if (a.Removed != 0) continue;
    ForEachNeighbour(list, window, i, [&](uint32_t j) {
      LabelRecord& b = list[j];
      if (b.Removed != 0 || !LabelBoxOverlap(a, b).Conflict()) return true;
      if (LabelYields(a, b)) {
        // A fixed or forced label stays although it scores lower, and the pass leaves its rival in
        // place too.
        if (a.Fixed != 0 || a.Forced != 0) return true;
        a.Removed = 1;
        // Once a is gone it must not remove further neighbours, so the walk ends.
        return false;
      }
      if (b.Fixed == 0 && b.Forced == 0) b.Removed = 1;
      return true;
    });
  }
  list.Compact();
}

// Failures add one and improvements take one back, so occasional progress prolongs the search
// without resetting the count.
bool RelaxationPatience::Step(bool improved) {
  if (improved) {
    if (count_ > 0) --count_;
  } else {
    ++count_;
  }
  return count_ < kRelaxationPatience;
}

uint32_t RelaxLabelPositions(LabelList& list) {
  const uint32_t n = list.Count();
  // The best positions live in a fixed array on the stack, so longer lists are left as they are.
  if (n == 0 || n > kPlacementListLimit) return 0;
  SortLabelsByAnchor(list);
  const NeighbourWindow window(list);
  MapImagePoint best[kPlacementListLimit];
  int64_t total = 0;
  for (uint32_t i = 0; i < n; ++i) {
    LabelRecord& r = list[i];
    r.Movable = r.Fixed == 0 && r.Forced == 0 ? 1 : 0;
    total += OverlapWithNeighbours(list, window, i);
    best[i] = {r.CentreX, r.CentreY};
  }
  // Every overlapping pair was counted from both sides.
  total /= 2;
  int64_t bestTotal = total;
  RelaxationPatience patience;
  uint32_t iterations = 0;
  bool moved = true;
  while (moved && iterations < kRelaxationIterations) {
    moved = false;
    for (uint32_t i = 0; i < n; ++i) {
      // Records move one after another, each seeing the new places of those before it. The loop
      // ends when a full round moves nothing.
      if (list[i].Movable != 0 && RelaxRecord(list, window, i, total)) moved = true;
    }
    ++iterations;
    const bool improved = total < bestTotal;
    if (improved) {
      for (uint32_t i = 0; i < n; ++i) best[i] = {list[i].CentreX, list[i].CentreY};
      bestTotal = total;
    }
    if (!patience.Step(improved)) break;
  }
  // Later rounds may have made things worse, so the centres return to the best state seen, which
  // may be the starting one.
  for (uint32_t i = 0; i < n; ++i) {
    list[i].CentreX = best[i].x;
    list[i].CentreY = best[i].y;
  }
  return iterations;
}

void ResolveSeamOverlaps(LabelList& upper, LabelList& lower) {
  const int64_t seam = LabelCentre().y;
  // Each half has cleared its own conflicts already; only labels anchored close to the dividing
  // line are compared here.
  auto nearSeam = [seam](const LabelRecord& r) { return Abs(int64_t(r.AnchorY) - seam) < kSeamBand; };
  for (LabelRecord& a : upper) {
    if (a.Removed != 0 || !nearSeam(a)) continue;
    for (LabelRecord& b : lower) {
      if (b.Removed != 0 || !nearSeam(b) || !LabelBoxOverlap(a, b).Conflict()) continue;
      if (LabelYields(a, b)) {
        // A forced label stays even when it yields. Fixed labels have no such exemption here and
        // are helped only by their score.
        if (a.Forced != 0) continue;
        a.Removed = 1;
        break;
      }
      if (b.Forced == 0) b.Removed = 1;
    }
  }
  upper.Compact();
  lower.Compact();
}

MapImagePoint ConstrainLabelCentre(const LabelRecord& r, MapImagePoint c) {
  switch (r.AnchorKind) {
    case kAreaLabel: return ClampInto(c, r.Constraint[0], r.Constraint[1], r.Constraint[2], r.Constraint[3]);
    case kSegmentLabel: return ConstrainToSegment(r, c);
    case kPointLabel: return ConstrainToEdges(r, c);
    default: return c;
  }
}

void LabelGroup::Place(bool resolve) {
  if (resolve && ResolveLabelTexts() == 0) {
    // The texts are incomplete, so the collected records of both halves are discarded and no
    // unresolved one gets placed. The merged lists stay.
    GetLabelManager().BeginRender();
    return;
  }
  PlaceKindsAndMerge(*this);
}

void LabelManager::Place(bool resolve) {
  LabelGroup::Place(resolve);
  // The call above has resolved the pending texts of both halves. Resolving again would find
  // nothing pending, return 0 and throw away the lower half's collected labels.
  lower_.Place(false);
  ResolveSeamOverlaps(*this, lower_);
}

}  // namespace ostrel
