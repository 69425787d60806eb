// The coordinate types of the map view. Map coordinates are (longitude,
// minus latitude) in degrees; map image points are pixels of the 384 x 384
// map image (0..383 both ways when on the image, (191, 191) its centre),
// not points of the 240 x 320 display.
#pragma once
#include <cstdint>

#include "mapview/canvas/canvas_types.h"

namespace ostrel {

// A point in map coordinates.
struct MapPoint {
  double X = 0, Y = 0;
};

// A map rectangle: minimum and maximum x, minimum and maximum y.
struct MapRect {
  double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
};

// A geographic position in degrees.
struct GeoPoint {
  double Longitude = 0, Latitude = 0;
};

// A point of the map image in doubles (MapImagePoint in whole pixels).
struct MapImagePointD {
  double x = 0, y = 0;
};

// An integer rectangle of the map image: left, top, right, bottom.
struct ImageRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const ImageRect&, const ImageRect&) = default;
};

// A rectangle of the map image in doubles: minimum and maximum x, minimum
// and maximum y.
struct ImageRectD {
  double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
};

// Three map points of a rectangle of the map image: P0 under its top-left
// corner, P1 under the top-right and P2 under the bottom-left. Its centre is
// the midpoint of P1 and P2.
struct ViewCorners {
  MapPoint P0, P1, P2;
  MapPoint Centre() const { return {(P1.X + P2.X) * 0.5, (P1.Y + P2.Y) * 0.5}; }
};

}  // namespace ostrel
