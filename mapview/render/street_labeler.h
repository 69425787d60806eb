// The street-name labeler: names written along straight pieces of lines.
// The renderer (and the elevation layer, for contour labels) offers
// candidate segments per name during a frame; the label pass settles and
// draws them.
//
// So far it only collects: names and their segments are stored as offered
// (up to 96 names of 16 segments); settling conflicts, fitting segments to
// their text and drawing come with the label pass. A name is its text, or a
// deferred text part (label_manager.h) that names an attribute record.
#pragma once
#include <cstdint>

#include "mapview/canvas/canvas_types.h"
#include "mapview/view/map_types.h"

namespace ostrel {

class LabelManager;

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
  // A name's candidates along one line lie at least the view width and
  // height over these apart; a segment is long enough for a text when
  // (|dx| + |dy|) x kLengthFactor > text width x kTextFactor.
  static constexpr int32_t kColumnDivisor = 10, kRowDivisor = 10;
  static constexpr int32_t kTextFactor = 1, kLengthFactor = 2;

  // Every name's segments emptied; no names.
  void Reset();
  // The label frame's rectangle.
  void SetRect(const ImageRect& rect) { rect_ = rect; }
  const ImageRect& Rect() const { return rect_; }
  // Takes the character size of the current text font.
  void SetMetrics();
  int32_t CharWidth() const { return charWidth_; }
  int32_t CharHeight() const { return charHeight_; }
  // 1 when stored as a candidate of the name (a new name takes the next free
  // slot), 0 when the names or the name's segments are full.
  int AddSegment(MapImagePoint first, MapImagePoint second, const char* text);
  // The slot of a name, or -1: a deferred text matches on its reference.
  int FindNameSlot(const char* text) const;
  bool HasRoom() const { return namesUsed_ < kNameCapacity; }
  uint32_t NamesUsed() const { return namesUsed_; }
  const StreetName& Name(uint32_t slot) const { return names_[slot]; }
  // Set when a candidate's text was a placeholder; cleared per render.
  bool DeferredWidth() const { return deferredWidth_; }
  void ClearDeferredWidth() { deferredWidth_ = false; }
  // Settling the candidates against the placed labels, and drawing them
  // (not built yet: nothing happens).
  void Place(LabelManager& labels);
  void Draw(const ImageRect& rect);

 private:
  StreetName names_[kNameCapacity];
  uint32_t namesUsed_ = 0;
  ImageRect rect_{};
  int32_t charWidth_ = 0, charHeight_ = 0;
  bool deferredWidth_ = false;
};

// The one labeler of the program.
StreetLabeler& GetStreetLabeler();

// Orders the points left to right (top to bottom for a vertical segment)
// and, with side 1, moves both by half the current text font's height at
// right angles to the segment: above it, or to the left of a vertical one.
void OffsetLabelSegment(MapImagePoint& first, MapImagePoint& second, int side);

}  // namespace ostrel
