/*
 * Keeps the boxes of an overlay and the map's own labels, names and icons from covering each
 * other. One static list holds the reserved boxes: ClearKeptRoom empties it, KeepRoom fills it,
 * and MoveLabelsOutOfKeptRoom then moves or removes the labels in the way, so a box added after
 * that call moves no label. In the other direction, MeetsMapLabels tests a box against what the
 * last label pass left behind. Labels and reserved boxes are compared through BoxesWithin, street
 * names as lines against a grown rectangle.
 */
#include "mapview/render/label_room.h"

#include <algorithm>

#include "mapview/render/icon_placement.h"
#include "mapview/render/label_manager.h"
#include "mapview/render/label_placement.h"
#include "mapview/render/render_state.h"
#include "mapview/render/street_labeler.h"

namespace ostrel {
namespace {

// Only the first count boxes are valid; clearing resets the count and leaves old boxes behind it.
struct KeptRoomBoxes {
  ImageRect boxes[kKeptRoomCapacity];
  size_t count = 0;
};

KeptRoomBoxes& Room() {
  static KeptRoomBoxes room;
  return room;
}

// Halving rounds down, so an odd size leans right and down: width 15 at centre 100 gives 93 to
// 108, the right side excluded.
ImageRect LabelBox(const LabelRecord& r) {
  const int32_t left = r.CentreX - r.BoxWidth / 2, top = r.CentreY - r.BoxHeight / 2;
  return {left, top, left + r.BoxWidth, top + r.BoxHeight};
}

// Whether the record's box comes within the placement's clearance of
// another placed label's.
bool MeetsOtherLabel(const LabelRecord& record, const ImageRect& box, const LabelManager& labels) {
  // The record is left out by its address, so the caller must pass the one in the list; a copy
  // would meet its own original.
  for (const LabelGroup* group : {&labels.Upper(), &labels.Lower()})
    for (const LabelRecord& r : *group)
      if (&r != &record && BoxesWithin(box, LabelBox(r), kOverlapClearance)) return true;
  return false;
}

// A label in the kept room moves to the first place its constraint allows
// (its rectangle's corners and sides' middles, then its middle: about its
// point for a point label) that is out of the room and clear of the other
// labels; where there is none, it is removed.
void MoveOutOfKeptRoom(LabelList& list, LabelManager& labels, int32_t gap) {
  bool removed = false;
  for (LabelRecord& r : list) {
    if (!MeetsKeptRoom(LabelBox(r), gap)) continue;
    const int32_t x1 = std::min(r.Constraint[0], r.Constraint[2]), x2 = std::max(r.Constraint[0], r.Constraint[2]);
    const int32_t y1 = std::min(r.Constraint[1], r.Constraint[3]), y2 = std::max(r.Constraint[1], r.Constraint[3]);
    const int32_t xm = x1 + (x2 - x1) / 2, ym = y1 + (y2 - y1) / 2;
    // Corners come first, beginning with the upper right, as y grows downwards.
    const MapImagePoint places[] = {{x2, y1}, {x1, y1}, {x2, y2}, {x1, y2}, {xm, y1},
                                    {xm, y2}, {x2, ym}, {x1, ym}, {xm, ym}};
    bool moved = false;
    for (const MapImagePoint wanted : places) {
      // The constraint may shift the wanted place, so the tests use the centre it returns.
      const MapImagePoint c = ConstrainLabelCentre(r, wanted);
      // The trial runs on a copy; the record keeps its old centre until a place passes both tests.
      LabelRecord at = r;
      at.CentreX = c.x;
      at.CentreY = c.y;
      const ImageRect box = LabelBox(at);
      if (MeetsKeptRoom(box, gap) || MeetsOtherLabel(r, box, labels)) continue;
      r.CentreX = c.x;
      r.CentreY = c.y;
      moved = true;
      break;
    }
    if (moved) continue;
    r.Removed = 1;
    removed = true;
  }
  if (removed) list.Compact();
}

bool MeetsLabelList(const ImageRect& box, const LabelList& labels, int32_t gap) {
  for (const LabelRecord& r : labels)
    if (BoxesWithin(box, LabelBox(r), gap)) return true;
  return false;
}

}  // namespace

bool BoxesWithin(const ImageRect& a, const ImageRect& b, int32_t gap) {
  // The compares are strict: with gap 2, a right side at 10 and a left side at 12 do not meet, but
  // 11 does.
  return a.Left < b.Right + gap && b.Left < a.Right + gap && a.Top < b.Bottom + gap && b.Top < a.Bottom + gap;
}

bool MeetsPlacedLabels(const ImageRect& box, const LabelManager& labels, int32_t gap) {
  return MeetsLabelList(box, labels.Upper(), gap) || MeetsLabelList(box, labels.Lower(), gap);
}

bool MeetsStreetNames(const ImageRect& box, const StreetLabeler& streets, int32_t gap) {
  // Text height and gap both go into the rectangle: height 12 and gap 3 grow it by 9 on every
  // side, so the line itself needs no further clearance.
  const int32_t half = streets.CharHeight() / 2 + gap;
  const ImageRect grown{box.Left - half, box.Top - half, box.Right + half, box.Bottom + half};
  for (uint32_t k = 0; k < streets.NamesUsed(); ++k) {
    const StreetName& name = streets.Name(k);
    for (uint32_t i = 0; i < name.SegmentCount; ++i) {
      const LabelSegment& s = name.Segments[i];
      if (s.State == kSegmentDropped || s.State == kSegmentEmpty) continue;
      const LabelSegment line = WrittenLine(s);
      if (SegmentHitsRect({line.X1, line.Y1}, {line.X2, line.Y2}, grown, 0)) return true;
    }
  }
  return false;
}

bool MeetsMapLabels(const ImageRect& box, int32_t gap) {
  if (MeetsPlacedLabels(box, GetLabelManager(), gap)) return true;
  if (GetRenderState().streetNamesPlaced != 0 && MeetsStreetNames(box, GetStreetLabeler(), gap)) return true;
  return GetIconPlacer().MeetsKeptIcon(box, gap);
}

void ClearKeptRoom() { Room().count = 0; }

bool KeepRoom(const ImageRect& box) {
  KeptRoomBoxes& room = Room();
  // A full list refuses the box and keeps those it has.
  if (room.count >= kKeptRoomCapacity) return false;
  room.boxes[room.count++] = box;
  return true;
}

size_t KeptRoomCount() { return Room().count; }

const ImageRect* KeptRoom() { return Room().boxes; }

bool MeetsKeptRoom(const ImageRect& box, int32_t gap) {
  const KeptRoomBoxes& room = Room();
  for (size_t i = 0; i < room.count; ++i)
    if (BoxesWithin(box, room.boxes[i], gap)) return true;
  return false;
}

void MoveLabelsOutOfKeptRoom(LabelManager& labels, int32_t gap) {
  if (Room().count == 0) return;
  // The lower list is tested against the upper labels' new places, since both lists are searched
  // for conflicts.
  MoveOutOfKeptRoom(labels.Upper(), labels, gap);
  MoveOutOfKeptRoom(labels.Lower(), labels, gap);
}

}  // namespace ostrel
