// The street-name labeler: names written along straight pieces of lines.
// The renderer (and the elevation layer, for contour labels) offers
// candidate segments per name during a frame; the label pass settles and
// draws them.
//
// So far it only collects: names and their segments are stored as offered
// (up to 96 names of 16 segments); settling conflicts, fitting segments to
// their text and drawing come with the label pass.
#pragma once
#include <cstdint>

#include "mapview/canvas/canvas_types.h"

namespace ostrel {

struct LabelSegment {
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  uint32_t State = 4;  // 0 candidate, 1 accepted, 2 dropped, 4 empty
};

struct StreetName {
  char Text[42] = {};
  uint32_t Accepted = 0, Candidates = 0, SegmentCount = 0;
  LabelSegment Segments[16];
};

class StreetLabeler {
 public:
  static constexpr uint32_t kSegmentsPerName = 16;
  static constexpr uint32_t kNameCapacity = 96;

  // Every name's segments emptied; no names.
  void Reset();
  // 1 when stored as a candidate of the name (a new name takes the next free
  // slot), 0 when the names or the name's segments are full.
  int AddSegment(MapImagePoint first, MapImagePoint second, const char* text);
  // The slot of a name, or -1.
  int FindNameSlot(const char* text) const;
  uint32_t NamesUsed() const { return namesUsed_; }
  const StreetName& Name(uint32_t slot) const { return names_[slot]; }

 private:
  StreetName names_[kNameCapacity];
  uint32_t namesUsed_ = 0;
};

// The one labeler of the program.
StreetLabeler& GetStreetLabeler();

// Orders the points left to right (top to bottom for a vertical segment)
// and, with side 1, moves both by half the current text font's height at
// right angles to the segment: above it, or to the left of a vertical one.
void OffsetLabelSegment(MapImagePoint& first, MapImagePoint& second, int side);

}  // namespace ostrel
