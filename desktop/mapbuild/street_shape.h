// The shape points that carry a street line's name. The map's draw loop
// offers a line's name only along its pieces from the second point to the
// third (the fourth to the fifth, and so on; never from the first point),
// fitted about the piece's middle: a name shows whole where such a piece is
// long enough on the screen. So the line's longest stretch is made one of
// those pieces: a street's the half of it away from its start (a name long
// for its block runs on across the next crossing, clear of the one before),
// a main road's its middle half (the name in the middle of the stretch,
// clear of the crossings at both ends). Points are added on the stretch and
// on the line's first stretch only, so the line keeps its course and its
// length.
#pragma once
#include <vector>

#include "desktop/osm/osm_model.h"

namespace ostrel::desktop {

// The line's points with the name's shape points; the index of the point
// that starts the name's piece is returned in nameStart (odd: the second,
// fourth, ... point).
std::vector<LonLat> NamedStreetShape(const std::vector<LonLat>& points, bool mainRoad, size_t* nameStart = nullptr);

// A run's points with its name's pieces all along it: on every stretch
// (between two of its points) long enough, pieces of about `piece` metres
// (a stretch's last piece up to half as long again; none shorter than half
// of it), each begun at an odd-numbered point and followed by a gap of
// `gap` metres, so that the name can be written every piece's length or so.
// The points lie on the line.
std::vector<LonLat> NamePiecesAlong(const std::vector<LonLat>& points, double piece, double gap);

}  // namespace ostrel::desktop
