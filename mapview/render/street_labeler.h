// The street-name labeler: names written along straight pieces of lines,
// character by character. The renderer (and the elevation layer, for
// contour labels) offers candidate segments per name during a frame, each
// fitted to its text's length about its midpoint; the label pass settles
// them (every street gets a chance before any gets a second name, no two
// names cross or come near each other, no name runs under a placed label)
// and draws them. A name is its text, or a deferred text part
// (label_manager.h) that names an attribute record; such names are read
// when the segments are settled, and their segments fitted again to the
// real text. Where the settling leaves a choice (which of a name's
// candidates comes first, which of two conflicting segments stays on a full
// tie), a name written whole inside the part of the image the screen shows
// goes before one the screen does not show at all, and that before one cut
// by the screen's edge. All storage is this one static object. GUI thread
// only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "mapview/canvas/canvas_types.h"
#include "mapview/render/label_manager.h"
#include "mapview/view/map_types.h"

namespace ostrel {

enum LabelSegmentState : uint32_t { kSegmentCandidate = 0, kSegmentAccepted = 1, kSegmentDropped = 2, kSegmentEmpty = 4 };

// How much of the name written along a segment the screen shows, in the
// order of preference.
enum LabelSegmentShown : uint8_t { kShownCut = 0, kShownNone = 1, kShownWhole = 2 };

struct LabelSegment {
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  uint32_t State = kSegmentEmpty;
  uint8_t Shown = kShownWhole;  // taken anew whenever the segments are settled
};

struct StreetName {
  char Text[kLabelTextSize] = {};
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
  // The shown part that prefers nothing: every name counts as shown whole.
  static constexpr ImageRect kShownEverywhere{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};

  // The label frame's rectangle; the shown part stays as it was set.
  void SetRect(const ImageRect& rect) { rect_ = rect; }
  const ImageRect& Rect() const { return rect_; }
  // The part of the image the screen shows (edges included): names written
  // whole inside it are preferred where the settling leaves a choice.
  // kShownEverywhere (the start) prefers nothing; each label frame sets it
  // (BeginLabelFrame).
  void SetShownRect(const ImageRect& rect) { shown_ = rect; }
  const ImageRect& ShownRect() const { return shown_; }
  // Takes the character size of the current text font: the average lower-
  // case width and the font height.
  void SetMetrics();
  int32_t CharWidth() const { return charWidth_; }
  int32_t CharHeight() const { return charHeight_; }
  // The squared distance below which a segment is too near a placed
  // label's box.
  int64_t ProximityThreshold() const { return proximity_; }
  // The squared distance across which two names side by side conflict: a
  // text's height and its halo (NamesSideBySide).
  int64_t NameClearance() const { return nameClearance_; }
  // 1 when stored as a candidate of the name (a new name takes the next free
  // slot), fitted to the text; 0 when the names or the name's segments are
  // full, or the fitted segment is shorter than a pixel.
  int AddSegment(MapImagePoint first, MapImagePoint second, const char* text);
  // The slot of a name, or -1: a deferred text matches on its reference.
  int FindNameSlot(const char* text) const;
  bool HasRoom() const { return namesUsed_ < kNameCapacity; }
  uint32_t NamesUsed() const { return namesUsed_; }
  const StreetName& Name(uint32_t slot) const { return names_[slot]; }
  // Set when a candidate's text was a placeholder; cleared per render.
  bool DeferredWidth() const { return deferredWidth_; }
  void ClearDeferredWidth() { deferredWidth_ = false; }
  // Segments that run under a placed label are dropped (on by default).
  void SetDropUnderLabels(bool on) { dropUnderLabels_ = on ? 1 : 0; }
  // Drops every segment (not dropped) that runs through one of the boxes or
  // comes nearer to it than two names may come to each other; Compact
  // squeezes them out.
  void DropAtBoxes(const ImageRect* boxes, size_t count);
  // Settles the candidates against each other and the placed labels: once,
  // or twice when placeholders stood in for deferred names.
  void Place(LabelManager& labels);
  // Squeezes out dropped segments and names without segments.
  void Compact();
  // Draws every kept segment's name along it (rectangle all zeros: the
  // label rectangle); stops at once on the map's stop flag.
  void Draw(const ImageRect& rect);
  // Where each character of the text stands when written along the
  // segment (its text position, at most capacity of them), and whether it
  // is written rotated; the count, 0 when the segment gives no direction.
  int LayOut(const char* text, const LabelSegment& segment, SurfacePoint* at, int capacity, bool& rotated) const;

 private:
  void Settle(LabelManager& labels);
  void ReadNamesAndRefit();
  // How much of the name written along the segment the shown part holds,
  // its halo included (a deferred name by its placeholder).
  LabelSegmentShown ShownPart(const char* text, const LabelSegment& segment) const;
  void RankByShownPart();
  void ResolveConflicts();
  void DropAtBox(const ImageRect& box);
  void DropUnderLabels(const LabelList& labels);
  void Drop(StreetName& name, LabelSegment& segment);
  void DrawName(const char* text, const LabelSegment& segment, const ImageRect& test);

  StreetName names_[kNameCapacity];
  uint32_t namesUsed_ = 0;
  int32_t tieToggle_ = 1;
  ImageRect rect_{};
  ImageRect shown_ = kShownEverywhere;
  uint16_t dropUnderLabels_ = 1;
  int32_t charWidth_ = 0, charHeight_ = 0;
  int64_t proximity_ = 0;
  int64_t nameClearance_ = 0;
  bool deferredWidth_ = false;
};

// The one labeler of the program.
StreetLabeler& GetStreetLabeler();

// Whether two segments cross, overlap along one line, or come nearer than
// the square root of the squared threshold.
bool SegmentsConflict(MapImagePoint p1, MapImagePoint p2, MapImagePoint q1, MapImagePoint q2, int64_t threshold);
// The line a name's text lies along on its segment: the segment itself,
// but for a name written level (a segment from 30 to 60 degrees) the level
// line through its middle, as wide: that is where its letters are, and
// what other names, labels and icons must keep off.
LabelSegment WrittenLine(const LabelSegment& s);
// Whether a segment runs through (or near, by the threshold) a rectangle.
bool SegmentHitsRect(MapImagePoint p1, MapImagePoint p2, const ImageRect& rect, int64_t threshold);
// Whether two names written along their segments would lie side by side
// nearer than the clearance (a squared distance: a text's height and its
// halo): segments within 45 degrees of each other, part of one beside the
// other, that close across it. SegmentsConflict's threshold (the end
// points' distance) keeps names in a row along a line apart; this keeps
// names of parallel streets from being written over each other.
bool NamesSideBySide(MapImagePoint p1, MapImagePoint p2, MapImagePoint q1, MapImagePoint q2, int64_t clearance);

// Orders the points left to right (top to bottom for a vertical segment)
// and, with side 1, moves both by half the current text font's height at
// right angles to the segment: above it, or to the left of a vertical one.
void OffsetLabelSegment(MapImagePoint& first, MapImagePoint& second, int side);

}  // namespace ostrel
