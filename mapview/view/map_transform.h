// The one affine transform between map coordinates (longitude, minus
// latitude) and pixels of the 384 x 384 map image, kept with its inverse:
//   image x = A x + B y + E,  image y = C x + D y + F   (map to image)
//   map x = InvA sx + InvB sy + InvE,  map y = InvC sx + InvD sy + InvF.
// Every change recomputes the inverse, the rotation terms, the scale, the
// view scale and the integer fast path together, so they always belong to
// the current matrix. While Valid is 0 (a singular or non-finite matrix,
// collinear or coincident control points, a zero scale) every conversion
// yields zeros and the view operations change nothing.
//
// The fast path projects integer map units (a grid of StepX x StepY map
// units whose unit 0 lies at OriginX, OriginY) with one 32-bit fixed-point
// coefficient per matrix term: offset = (Fix x d) >> Shift, d counted from
// the snapped view centre. It is exact to one pixel per product plus
// (|dx| + |dy|) x 2^-Shift. FastPathUsable says whether the coefficients
// fit; while it is 0 the fast path falls back to the double conversions,
// and inline users (the renderer) must do the same or draw nothing.
//
// The double results must match bit for bit on every machine: the sums keep
// their written operand order and the transform's sources are built without
// fused multiply-adds (-ffp-contract=off).
#pragma once
#include <cstdint>

#include "mapview/view/map_types.h"

namespace ostrel {

// What the elevation layer takes from the transform; the layer keeps its
// own integer mapping between map points and its elevation samples.
class ElevationMapper {
 public:
  virtual ~ElevationMapper() = default;
  // The linear part of the map-to-image matrix and the map point under
  // image point (0, 0), after every change of the transform.
  virtual void TakeTransform(double a, double b, double c, double d, double invE, double invF) = 0;
  // The view parallelogram in map units: the map point of the viewport's
  // top-left corner and the map vectors of its width and height. The layer
  // returns the three in its own units (origin, width, height pairs).
  virtual void TakeViewport(const MapPoint& origin, const MapPoint& width, const MapPoint& height,
                            int32_t grid[6]) = 0;
  // The sample point of a map point; false when the layer cannot place it.
  virtual bool MapToSamples(const MapPoint& point, int32_t sample[2]) = 0;
};

struct MapTransform {
  // Magnitudes of cos and sin of the rotation, of sin 2θ, and cos 2θ; all 0
  // when the map axes are parallel to the image axes.
  double RotCos = 0, RotSin = 0, RotSin2 = 0, RotCos2 = 0;
  uint16_t AxisAligned = 1;  // no rotation or a quarter turn
  // Factors from map units to view-scale units, and the map's metric factor.
  double UnitFactorX = 1.0, UnitFactorY = 1.0, MetricFactor = 1.0;
  // View scale along image x and y and their mean, compared with the scale
  // list.
  double ViewScaleX = 0, ViewScaleY = 0, ViewScale = 0;
  double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
  uint16_t Rotated = 0;  // B or C is not negligible
  double Scale = 0;      // pixels per map unit
  double InvA = 0, InvB = 0, InvC = 0, InvD = 0, InvE = 0, InvF = 0;
  int16_t Valid = 0;

  // The fast path: the image point of the snapped view centre, the
  // coefficients A StepX, B StepY, C StepX, D StepY scaled by 2^Shift.
  int32_t CentreScreenX = 0, CentreScreenY = 0;
  int32_t FixA = 0, FixB = 0, FixC = 0, FixD = 0;
  uint8_t Shift = 0;
  uint8_t FastPathUsable = 0;
  // The integer grid: one unit's size and the map point of unit 0 (the
  // construction moves the origin to the snapped centre), and the map extent
  // the fast path must cover.
  double StepX = 0.1, StepY = 0.1;
  double OriginX = 0, OriginY = 0;
  MapRect Extent;
  MapRect Visible;        // bounding map rectangle of the viewport
  ImageRect Viewport;     // the viewport on the map image
  int32_t CentreIndexX = 0, CentreIndexY = 0;  // snapped centre in units
  ElevationMapper* ElevationLayer = nullptr;

  // Setting. Each starts with Valid = 0 and Rotated = 1.
  // Mode 0: rows (a b e; c d f) are map to image; mode 1: image to map. The
  // other matrix becomes the inverse; non-finite rows are not stored.
  void SetMatrix(const double rows[6], uint8_t mode);
  // North up, scale pixels per map unit (mode 0) or map units per pixel
  // (mode 1), with the map point (mx, my) at the image point (sx, sy).
  void SetScaleAndCentre(int32_t sx, int32_t sy, double mx, double my, double scale, uint8_t mode);
  // Rotation and uniform scale that map m1 onto s1 and m2 onto s2.
  void SetFromTwoPoints(int32_t s1x, int32_t s1y, int32_t s2x, int32_t s2y, double m1x, double m1y, double m2x,
                        double m2y);
  // The affine map that takes the three map points onto the image points.
  void SetFromThreePoints(const int32_t screen[6], const double map[6]);
  // The least-squares affine map of count (4 or more) control points.
  void SetFromManyPoints(const int32_t* screen, const double* map, uint16_t count);
  int16_t UpdateFromForward();
  int16_t UpdateFromInverse();

  // Changing; each returns Valid afterwards.
  int16_t AddMapOffset(double dx, double dy);       // pans the view by a map offset
  int16_t SubtractMapOffset(double dx, double dy);
  int16_t ScaleBy(double k);                        // nothing (0) when |k| < 1e-15
  // Turns the image by angle radians about the image point p (clockwise as
  // seen for a positive angle); nothing (0) while not valid.
  int16_t RotateAbout(MapImagePointD p, double angle);
  // Makes one degree of longitude cos(latitude) times as wide as one degree
  // of latitude is high around the map point under (sx, sy), keeping that
  // point in place; nothing (0) while not valid.
  int16_t CorrectLatitudeScale(int32_t sx, int32_t sy);

  void DeriveRotation();
  void UpdateViewScale();

  // Converting (zeros while not valid).
  MapPoint ScreenToMap(int32_t sx, int32_t sy) const;
  MapPoint ScreenToMapD(double sx, double sy) const;
  // Rounds half away from zero and clamps to -2147483647..2147483646.
  MapImagePoint MapToScreen(double x, double y) const;
  MapImagePointD MapToScreenD(double x, double y) const;
  MapPoint PixelsToMapUnits(int32_t dx, int32_t dy) const;
  MapRect ScreenRectToMapRect(const ImageRect& rect) const;
  ImageRect MapRectToScreenRect(const MapRect& rect) const;
  ImageRectD MapRectToScreenRectD(const MapRect& rect) const;
  // The bounding map rectangle of an image rectangle and the largest
  // rectangle with sides along the map axes inside it (equal to the bounding
  // one when the view is axis-aligned). 0 while not valid; any output may be
  // null.
  int GetVisibleMapRect(const ImageRect& rect, MapRect* bound, MapRect* inner, uint16_t* axisAligned) const;

  // View corners: the map points under (l, t), (r, t) and (l, b).
  ViewCorners ScreenRectToCorners(const ImageRect& rect) const;
  // Corners that centre the map rectangle in the image rectangle, scaled so
  // that it just fits; with a step s the scale is a whole power of s. 0 while
  // not valid or for an empty image rectangle.
  int FitMapRect(const ImageRect& screen, const MapRect& map, ViewCorners& out, const double* step) const;

  // The integer fast path.
  // quant: StepX, StepY, OriginX, OriginY; extent: minX, maxX, minY, maxY.
  void SetQuantization(const double quant[4], const double extent[4]);
  void SetViewport(const ImageRect& rect);
  void BuildFixedPoint();
  void ComputeQuantViewWindow();
  MapImagePoint QuantToScreen(int32_t x, int32_t y) const;
  inline MapImagePoint QuantToScreenOffset(int32_t x, int32_t y) const;
  // Bounding image rectangle of the four corners; zeros while not valid.
  ImageRect QuantRectToScreenRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
  // The map point of an integer map unit.
  MapPoint QuantToMap(int32_t x, int32_t y) const;

  // The elevation layer link: the layer (TopoLayer::SelectScale,
  // mapview/topo/topo_layer.cpp) attaches itself while one of its scales
  // serves the zoom level and detaches when none does or it is destroyed.
  // Unattached, no layer is told and ElevationAtScreenPoint gives 0.
  void AttachElevationLayer(ElevationMapper* layer) { ElevationLayer = layer; }
  void NotifyElevationLayer() const;
  // The sample point of the elevation layer under an image point; 0 without
  // a layer or where the layer cannot place it.
  int ElevationAtScreenPoint(int32_t sx, int32_t sy, int32_t sample[2]) const;
  // Hands the viewport to the layer, which returns it in its units; 0
  // without a layer.
  int SetElevationViewport(const ImageRect& rect, int32_t grid[6]) const;

 private:
  void BeginSet();
  MapImagePoint QuantToScreenOffsetSlow(int32_t x, int32_t y) const;
};

// A new transform: axis-aligned, factors 1.0, steps 0.1, all else zero.
void ResetMapTransform(MapTransform& transform);

// Sets the transform from control points (image points as integer pairs,
// map points as real pairs): 1 point north up at scale 1, 2 a rotation and
// uniform scale, 3 the affine map through them, 4 or more the least-squares
// affine fit; 0 points change nothing.
void SetTransformFromControlPoints(MapTransform& transform, const int32_t* screen, const double* map, uint16_t count);

// Inverts the rows (m0 m1 m2; m3 m4 m5); false when |det| <= 1e-15 or the
// result is not finite.
bool InvertAffine(const double m[6], double out[6]);

// cos of y degrees rounded to a whole degree, from a 10-digit table; never
// below cos 87°.
double CosineOfDegrees(double y);

// Each corner p becomes (p - c) k + c, c the corners' centre.
void ScaleViewCorners(ViewCorners& corners, double k);
// Gives the corners t the aspect of the reference corners, keeping t's
// centre; degenerate corners are left as they are.
void MatchViewAspect(ViewCorners& t, const ViewCorners& reference);

// The fixed-point construction's pieces.
struct FixedPointSplit {
  int Sign = 0;       // -1, 0 or 1
  uint32_t I = 0;     // whole part of |v|
  uint32_t F = 0;     // fraction of |v| in 2^-shift units
};
// Leading zero bits (0..32) of trunc(|v|) as an unsigned 32-bit number;
// magnitudes of 2^32 and more, and non-finite values, count as 0.
int CountLeadingZeroBits(double v);
FixedPointSplit SplitFixedPoint(double v, int shift);
// Whether (I 2^shift + F) x R reaches 2^31 - 1.
bool FixedPointOverflows(uint32_t i, uint32_t f, uint32_t r, int shift);

// The view window of the fast path in integer map units: the snapped centre
// and the visible rectangle relative to it. Read by the renderer.
struct QuantWindow {
  int32_t CentreIndexX = 0, CentreIndexY = 0;
  int32_t Left = 0, Right = 0, Top = 0, Bottom = 0;
};
QuantWindow& QuantViewWindow();

// The map image's bounds, left, right, top, bottom (0, 383, 0, 383 once a
// map set is open); the viewport of the last SetViewport.
SurfaceRect& MapImageRect();

// One product of the fast path, (fix x d) >> shift, saturated to 32 bits.
// The renderer's inline projection uses it too, so both agree exactly.
inline int64_t FixedPointTerm(int32_t fix, int64_t d, uint8_t shift) {
  int64_t v = (int64_t(fix) * d) >> shift;
  return v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v);
}

inline int32_t SaturatePixel(int64_t v) {
  return v < -2147483647 ? -2147483647 : (v > 2147483646 ? 2147483646 : int32_t(v));
}

inline MapImagePoint MapTransform::QuantToScreenOffset(int32_t x, int32_t y) const {
  if (FastPathUsable == 0) return QuantToScreenOffsetSlow(x, y);
  int64_t dx = int64_t(x) - CentreIndexX, dy = int64_t(y) - CentreIndexY;
  int64_t ox = FixedPointTerm(FixA, dx, Shift), oy = FixedPointTerm(FixD, dy, Shift);
  if (Rotated != 0) {
    ox += FixedPointTerm(FixB, dy, Shift);
    oy += FixedPointTerm(FixC, dx, Shift);
  }
  return {SaturatePixel(ox), SaturatePixel(oy)};
}

}  // namespace ostrel
