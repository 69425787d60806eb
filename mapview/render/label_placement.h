// Dynamic label placement: after the objects are drawn, the label manager's
// records get their texts (deferred names read from the attribute
// database, road numbers turned into shields), and per screen half the
// duplicates, crowded and overlapping labels are dropped and the rest
// nudged into free space, point labels first (then kept where they are),
// area and line labels around them. At most 45 labels per half survive.
//
// Scores: priority + 64 x anchor kind + 192 when forced + 192 when fixed;
// the lower score yields. Two boxes conflict when, with a clearance of 5
// pixels, they overlap in both axes. Neighbours are found in lists sorted
// by anchor, within a window that covers how far each box may move.
// Working space is fixed arrays sized for a full merged list, so placement
// never allocates and cannot fail. GUI thread only.
#pragma once
#include <cstdint>

#include "mapview/render/label_manager.h"

namespace ostrel {

inline constexpr uint32_t kPlacementListLimit = LabelGroup::kMergedCapacity;
inline constexpr int32_t kDuplicateDivisor = 6;
inline constexpr int32_t kSeamBand = 21;
inline constexpr int32_t kCrowdingFactor = 40;
inline constexpr int32_t kOverlapClearance = 5;
inline constexpr uint32_t kRelaxationIterations = 100;
inline constexpr uint32_t kRelaxationPatience = 5;

int32_t LabelScore(const LabelRecord& record);
// Whether a gives way to b: its score is lower.
bool LabelYields(const LabelRecord& a, const LabelRecord& b);

struct LabelOverlap {
  int64_t X = 0, Y = 0;  // each at least 0
  int64_t Area() const { return X * Y; }
  bool Conflict() const { return X * Y > 0; }
};
LabelOverlap LabelBoxOverlap(const LabelRecord& a, const LabelRecord& b);

// Sorts the list by anchor (x, then y) unless it is sorted, and records
// every record's run of equal anchor x.
void SortLabelsByAnchor(LabelList& list);

// Reads a deferred text part's name (at most 41 characters) in place; 1
// when the part now holds a text that is not empty. A name that no longer
// reads (its table closed, its record gone) leaves the part as it was.
int ResolveDeferredText(char* part);
// The pending records of both halves: names read (a record naming the
// same attribute record as the one before takes its text), shields
// applied to road names, boxes sized and point and area labels given
// their constraint rectangle with the centre above right of the anchor.
// Unreadable names are removed. 0 when there was nothing pending or the
// map's stop flag ended it. The pending records are forgotten.
int ResolveLabelTexts();

// Within dx and dy of each other, of one anchor kind and with equal text,
// the lower score goes (unless repeatable or forced).
void RemoveDuplicateNames(LabelList& list, int32_t dx, int32_t dy);
// A record whose overlap with neighbours of at least its score exceeds 40
// times its box height goes (unless fixed or forced).
void RemoveCrowdedLabels(LabelList& list);
// Of two conflicting boxes the one that yields goes (unless fixed or
// forced).
void RemoveOverlaps(LabelList& list);
// Moves the movable boxes away from their neighbours' within their
// constraints, at most 100 iterations, ending after five more non-improving
// than improving ones; the best layout seen is kept. The iterations run.
uint32_t RelaxLabelPositions(LabelList& list);
// Across the seam, boxes anchored within 21 rows of the label centre: of
// two conflicting ones the one that yields goes (unless forced).
void ResolveSeamOverlaps(LabelList& upper, LabelList& lower);

// A centre moved back into the record's constraint: inside the rectangle
// (area), halfway onto the segment (segment), onto the nearest edge of the
// rectangle (point).
MapImagePoint ConstrainLabelCentre(const LabelRecord& record, MapImagePoint centre);

// The relaxation's patience: each non-improving iteration counts up, each
// improving one down (not below 0); the relaxation ends when the count
// reaches five.
class RelaxationPatience {
 public:
  // False when the relaxation must end.
  bool Step(bool improved);
  uint32_t Count() const { return count_; }

 private:
  uint32_t count_ = 0;
};

}  // namespace ostrel
