// Room on the map image between the map's labels and what is drawn over the
// finished map (the overlays' waypoint symbols and names), so that no name
// is written over another:
// - before the map is drawn, the overlay keeps room for its waypoints'
//   symbols and names where they stand (KeepRoom); the label pass leaves
//   the map's labels, street names, contour values and icons out of it;
// - after it, what the overlay draws elsewhere (a waypoint drawn at once,
//   without a new map image) is kept off the placed labels' boxes, the
//   street names and contour values along their segments and the kept
//   icons (MeetsMapLabels).
// The kept room and the labeler's and icon placer's records hold until the
// next label frame. GUI thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "mapview/view/map_types.h"

namespace ostrel {

class LabelManager;
class StreetLabeler;

// Whether two boxes (right and bottom excluded) come nearer than gap pixels.
bool BoxesWithin(const ImageRect& a, const ImageRect& b, int32_t gap);
// Whether the box comes within gap pixels of a placed label's box.
bool MeetsPlacedLabels(const ImageRect& box, const LabelManager& labels, int32_t gap);
// Whether a kept street name (or contour value) runs within gap pixels of
// the box: its text lies along its segment, half a character height to
// either side.
bool MeetsStreetNames(const ImageRect& box, const StreetLabeler& streets, int32_t gap);
// Whether the box comes within gap pixels of what the last label pass drew:
// a placed label, a street name or contour value (when that pass placed
// them), a kept icon of a point of interest.
bool MeetsMapLabels(const ImageRect& box, int32_t gap);

// The room kept for the overlay: emptied by every label frame
// (BeginLabelFrame); boxes (right and bottom excluded) added after it are
// kept from the map's labels of that frame. At most kKeptRoomCapacity.
inline constexpr size_t kKeptRoomCapacity = 2048;
// The pixels a placed label keeps from the kept room.
inline constexpr int32_t kKeptRoomClearance = 1;
void ClearKeptRoom();
bool KeepRoom(const ImageRect& box);
size_t KeptRoomCount();
const ImageRect* KeptRoom();
// Whether the box comes within gap pixels of a box of the kept room.
bool MeetsKeptRoom(const ImageRect& box, int32_t gap);
// A placed label whose box comes within gap pixels of the kept room moves
// to another place its constraint allows (for a point label, another side
// or corner about its point) out of the room and clear of the other
// labels, or where there is none is removed.
void MoveLabelsOutOfKeptRoom(LabelManager& labels, int32_t gap);

}  // namespace ostrel
