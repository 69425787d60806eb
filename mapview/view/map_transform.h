// The affine transform between map coordinates and map-image pixels, kept
// with its inverse. This holds only what the configuration reader needs to
// build the map set's transform from its control points: the matrix pair,
// the valid flag and the two- and three-point set-ups.
#pragma once
#include <cstdint>

namespace ostrel {

struct MapTransform {
  // Map to screen: sx = A x + B y + E, sy = C x + D y + F.
  double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
  // Screen to map, the inverse of the above.
  double InvA = 0, InvB = 0, InvC = 0, InvD = 0, InvE = 0, InvF = 0;
  int16_t Valid = 0;

  // Mode 0: the rows (a b e; c d f) are map to screen; mode 1: screen to
  // map. The other matrix becomes its inverse; Valid tells the outcome.
  void SetMatrix(const double rows[6], uint8_t mode);
  // Rotation and uniform scale that map m1 onto s1 and m2 onto s2.
  void SetFromTwoPoints(int32_t s1x, int32_t s1y, int32_t s2x, int32_t s2y, double m1x, double m1y, double m2x,
                        double m2y);
  // The affine map that takes the three map points onto the screen points.
  void SetFromThreePoints(const int32_t screen[6], const double map[6]);
};

// Sets the transform from 2 or 3 control points (screen points as integer
// pairs, map points as real pairs); other counts leave it unchanged.
void SetTransformFromControlPoints(MapTransform& transform, const int32_t* screen, const double* map, uint16_t count);

}  // namespace ostrel
