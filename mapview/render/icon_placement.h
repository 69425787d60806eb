// The points of interest's icons (valued points) are collected while the
// objects are drawn and drawn after the labels are placed: an icon that
// would cover a placed label, a street name (or contour value) written
// along its line, or an icon kept before it (with a clear ring around
// each) is left out, so that the names of a city centre stay readable and
// no icon lies on another. Icons are kept by rank (their map's order of
// categories, poi_icon_tables.h) over the whole view, whichever part of
// the map's index they come from; within a rank in the order they were
// drawn, which is the map's. All storage is this one static object. GUI
// thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "mapview/canvas/canvas_types.h"
#include "mapview/render/label_room.h"
#include "mapview/view/map_types.h"

namespace ostrel {

struct MapSymbol;
class LabelManager;
class StreetLabeler;

struct QueuedIcon {
  MapImagePoint at;
  const MapSymbol* symbol = nullptr;
  uint16_t index = 0;  // the style index the symbol is drawn with (the value byte)
  ImageRect box{};     // the pixels the icon covers (right and bottom excluded)
  uint8_t rank = 0;    // higher goes first
  bool kept = false;
};

class IconPlacer {
 public:
  // The icons a render collects at most; more are left out, the lowest
  // ranked first (a view that offers more has no room for them anyway).
  static constexpr size_t kCapacity = 1024;
  // Pixels kept free between two icons' boxes, and between an icon and a
  // label's box.
  static constexpr int32_t kIconClearance = 6, kLabelClearance = 1;

  // A render begins: no icons.
  void Clear() { count_ = 0; }
  // Collects an icon (its box from the symbol's size, as the symbol
  // primitive places it); false when the symbol has no image, or when full
  // and no icon collected ranks lower (else the last collected of the
  // lowest rank gives way).
  bool Add(const MapSymbol* symbol, MapImagePoint at, uint16_t index, uint8_t rank = 0);
  // Keeps each icon, the higher ranks first and within a rank in the order
  // collected, that touches no placed label, no kept street name, no room
  // kept for the overlay (label_room.h) and no icon kept before it.
  void Place(const LabelManager& labels, const StreetLabeler& streets);
  // Keeps, in the same order, every icon that touches no room kept for the
  // overlay and no icon kept before it (labels are not placed in this
  // render).
  void PlaceAlone();
  // Draws the kept icons (grouped by symbol, which changes the sprite
  // least); stops at once on the map's stop flag.
  void Draw() const;

  // Whether a kept icon's box comes within gap pixels of the box.
  bool MeetsKeptIcon(const ImageRect& box, int32_t gap) const;

  size_t Count() const { return count_; }
  const QueuedIcon& Icon(size_t n) const { return icons_[n]; }

 private:
  // The icons' indexes in the order they are placed in.
  void RankOrder();

  QueuedIcon icons_[kCapacity];
  uint16_t order_[kCapacity];
  size_t count_ = 0;
};

// The one icon placer of the program.
IconPlacer& GetIconPlacer();

}  // namespace ostrel
