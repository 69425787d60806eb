// The operations that move the map view on the map set's transform and
// scale list: fitting a map rectangle or view corners into the map image,
// zooming one step or to a scale-list index, panning, and the start-up
// view. Three rules hold throughout: the view scale stays within the
// allowed range; after a zoom the view is re-centred and corrected for the
// latitude at the image centre; the elevation layer is told after every
// change. Built without fused multiply-adds, as the transform is.
//
// Every change that shows a position or a level ends on the view's settled
// form (FinishView below), so that zooming in and back out returns to the
// same view, bit for bit, and so to the same picture:
// - A view shown at a scale of the list is that scale's, whatever the view
//   before it was: the latitude correction starts from square pixels at the
//   scale (it reads the latitude at a row that depends on the scale it
//   starts from), and the view returns to the scale after it (the
//   correction keeps the map units a pixel spans across plus those it spans
//   down, not the view scale). Otherwise the level a zoom came from, with
//   its own latitude correction, would show in the view it ends on.
// - The matrix is settled: the lengths of the map axes on the image are
//   rounded to kSettledBits significant bits, a turned view's angle to
//   whole steps, and the centre position is put on kSettledCentre. A view
//   computed from the one before differs in the last bits with the way its
//   level was reached, and those bits would decide on which side of a pixel
//   boundary a point exactly on one falls.
// - The centre position lies in the middle of the 384-pixel image, on the
//   boundary between pixels 191 and 192 both ways, and is drawn on pixel
//   (192, 192) (rounded half away from zero), which the map window puts
//   under the marker point. kSettledCentre lies a 1/1024 pixel beyond the
//   middle, so that the last bits of the sums that project it (of the order
//   of 1e-7 pixels for the largest coefficients) cannot round it to 191.
#include <cmath>

#include "frame/settings/settings_store.h"
#include "mapdb/config/map/initial_view.h"
#include "mapview/view/elevation_hooks.h"
#include "mapview/view/map_scale_ladder.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"

namespace ostrel {
namespace {

constexpr double kCornerEpsilon = 1e-6;
constexpr double kMarginFraction = 0.05;

bool Coincide(const MapPoint& p, const MapPoint& q) {
  return std::fabs(p.X - q.X) < kCornerEpsilon && std::fabs(p.Y - q.Y) < kCornerEpsilon;
}

double SquaredLength(const MapPoint& p, const MapPoint& q) {
  const double dx = p.X - q.X, dy = p.Y - q.Y;
  return dx * dx + dy * dy;
}

// Where a settled view puts its centre position on the image (both ways).
constexpr double kSettledCentre = 191.5 + 0x1p-10;
constexpr int kSettledBits = 32;
// A turned view's angle is settled to whole steps of 2^-24 radians: its
// coefficients carry it from one view to the next, so rounding them alone
// would move it a little with every change.
constexpr double kSettledAngleStep = 0x1p-24;

// v rounded to kSettledBits significant bits (ties to even).
double RoundToSettledBits(double v) {
  if (v == 0 || !std::isfinite(v)) return v;
  int exponent = 0;
  std::frexp(v, &exponent);
  const double unit = std::ldexp(1.0, exponent - kSettledBits);
  return std::nearbyint(v / unit) * unit;
}

// The view scale of the view turned back north up, from the map units one
// pixel spans along the map's x and y axes: a turned view's own view scale,
// taken along the image's axes, changes with the angle when the axes are
// drawn at different scales, and a view turned after a zoom (Track Up)
// must return to its scale too.
double UnturnedViewScale(const MapTransform& t) {
  const double alongX = std::hypot(t.A, t.C), alongY = std::hypot(t.B, t.D);
  return ((t.MetricFactor * t.UnitFactorY) / alongY + (t.MetricFactor * t.UnitFactorX) / alongX) * 0.5;
}

// Sets the settled view with the lengths of the map's x and y axes on the
// image (pixels per map unit) and q on kSettledCentre, keeping the view's
// directions: an unturned view stays diagonal, a turned one keeps its
// settled angle and handedness. The axes are taken as perpendicular, as
// the latitude correction leaves them.
void SetSettledView(MapTransform& t, const MapPoint& q, double alongX, double alongY) {
  alongX = RoundToSettledBits(alongX);
  alongY = RoundToSettledBits(alongY);
  double a, b, c, d;
  if (t.Rotated == 0) {
    a = t.A < 0 ? -alongX : alongX, b = 0.0, c = 0.0, d = t.D < 0 ? -alongY : alongY;
  } else {
    const double angle = std::nearbyint(std::atan2(t.C, t.A) / kSettledAngleStep) * kSettledAngleStep;
    const double hand = t.A * t.D - t.C * t.B < 0 ? -1.0 : 1.0;
    const double cs = std::cos(angle), sn = std::sin(angle);
    a = alongX * cs, b = -(hand * alongY) * sn, c = alongX * sn, d = (hand * alongY) * cs;
  }
  const double rows[6] = {a, b, kSettledCentre - (b * q.Y + a * q.X), c, d, kSettledCentre - (d * q.Y + c * q.X)};
  t.SetMatrix(rows, 0);
}

// Ends a change of the view about the centre position q (see the top of
// the file): the latitude correction at the image centre and, while the set
// is open, at a list scale (none when not above 0), the settled view.
void FinishView(MapSet& set, const MapPoint& q, double scale) {
  MapTransform& t = *set.Transform;
  if (set.OpenStatus == 0 || t.Valid == 0) {
    t.CorrectLatitudeScale(kMapImageCentre, kMapImageCentre);
    return;
  }
  if (scale > 0) {
    // Square pixels: as many map units a pixel across as down.
    const double perUnit = ((t.MetricFactor * t.UnitFactorY) + (t.MetricFactor * t.UnitFactorX)) * 0.5;
    SetSettledView(t, q, perUnit / scale, perUnit / scale);
  }
  t.CorrectLatitudeScale(kMapImageCentre, kMapImageCentre);
  const double now = UnturnedViewScale(t);
  if (scale > 0 && now > 0 && std::isfinite(now)) t.ScaleBy(now / scale);
  SetSettledView(t, q, std::hypot(t.A, t.C), std::hypot(t.B, t.D));
}

}  // namespace

int MapSet::FitRect(double minX, double maxX, double minY, double maxY, const ImageRect& screen, int mode) {
  if (OpenStatus == 0 || Transform == nullptr) return 0;
  if (screen.Right == screen.Left || screen.Bottom == screen.Top) return 0;
  if (minX == maxX && minY == maxY) return 0;
  MapTransform& t = *Transform;
  const double lo = SmallestViewScale, hi = LargestViewScale, v = t.ViewScale;
  const double cx = (maxX + minX) * 0.5, cy = (maxY + minY) * 0.5;
  const MapRect r = t.ScreenRectToMapRect(screen);
  const double w0 = r.MaxX - r.MinX, h0 = r.MaxY - r.MinY;
  const double wT = maxX - minX, hT = maxY - minY;
  // Widen the rectangle to the screen's aspect.
  if (hT * w0 > wT * h0) {
    const double half = (hT * w0) / (h0 * 2);
    minX = cx - half, maxX = half + cx;
  } else {
    const double half = (wT * h0) / (w0 * 2);
    minY = cy - half, maxY = half + cy;
  }
  double k = std::fabs(h0) / std::fabs(maxY - minY);
  const double resolution = v / k;
  double h = 0.0;
  bool clamp = false;
  if (resolution < lo && !(resolution > hi)) {
    h = (std::fabs(h0) * lo) / v;
    clamp = true;
  } else if (resolution > hi) {
    h = (std::fabs(h0) * hi) / v;
    clamp = true;
  }
  if (clamp) {
    const double dy = maxY - minY, halfX = ((maxX - minX) * h) / (dy * 2);
    minX = cx - halfX, maxX = cx + halfX;
    minY = cy - h * 0.5, maxY = cy + h * 0.5;
    k = std::fabs(h0) / std::fabs(maxY - minY);
  }
  if (mode != 1) {
    const ImageRect s = t.MapRectToScreenRect(r);
    const int32_t image[6] = {s.Left, s.Top, s.Right, s.Top, s.Left, s.Bottom};
    const double map[6] = {minX, minY, maxX, minY, minX, maxY};
    t.SetFromThreePoints(image, map);
  } else {
    t.SubtractMapOffset(r.MinX - minX, r.MinY - minY);
    t.ScaleBy(k);
  }
  return 1;
}

int MapSet::FitRectInImage(double minX, double maxX, double minY, double maxY) {
  return FitRect(minX, maxX, minY, maxY, kMapImageRect, 1);
}

int MapSet::ShowCorners(ViewCorners corners, const ImageRect& screen, int mode) {
  if (OpenStatus == 0 || Transform == nullptr) return 0;
  if (screen.Right == screen.Left || screen.Bottom == screen.Top) return 0;
  if (Coincide(corners.P0, corners.P1) || Coincide(corners.P0, corners.P2)) return 0;
  MapTransform& t = *Transform;
  const double lo = SmallestViewScale, hi = LargestViewScale, v = t.ViewScale;
  const ViewCorners c = t.ScreenRectToCorners(screen);
  MatchViewAspect(corners, c);
  double k = std::sqrt(SquaredLength(c.P0, c.P2) / SquaredLength(corners.P0, corners.P2));
  const double resolution = v / k;
  double s = 0.0;
  if (resolution < lo && !(resolution > hi))
    s = lo / resolution;
  else if (resolution > hi)
    s = hi / resolution;
  if (s != 0.0) {
    ScaleViewCorners(corners, s);
    k = std::sqrt(SquaredLength(c.P0, c.P2) / SquaredLength(corners.P0, corners.P2));
  }
  if (mode != 1) {
    const int32_t image[6] = {screen.Left, screen.Top, screen.Right, screen.Top, screen.Left, screen.Bottom};
    const double map[6] = {corners.P0.X, corners.P0.Y, corners.P1.X, corners.P1.Y, corners.P2.X, corners.P2.Y};
    t.SetFromThreePoints(image, map);
  } else {
    t.SubtractMapOffset(c.P0.X - corners.P0.X, c.P0.Y - corners.P0.Y);
    t.ScaleBy(k);
  }
  return 1;
}

int MapSet::ShowCornersInImage(const ViewCorners& corners) { return ShowCorners(corners, kMapImageRect, 1); }

void MapSet::PanBy(double dx, double dy) {
  if (OpenStatus != 0 && Transform != nullptr) Transform->AddMapOffset(dx, dy);
}

namespace {

// One step of the scale list in or out about the view centre: the corners
// of the image are scaled to the scale of the next index (when there is
// one), shown, and the view is re-centred on the centre position and
// finished at that scale.
void StepZoomIndex(MapSet& set, int step, const GeoPoint& centre) {
  if (set.Transform == nullptr) return;
  MapTransform& t = *set.Transform;
  const MapPoint q{centre.Longitude, -centre.Latitude};
  ViewCorners corners = t.ScreenRectToCorners(kMapImageRect);
  const MapPoint c = corners.Centre();
  const int32_t index = set.Scales.CurrentIndex;
  const int32_t last = int32_t(set.Scales.ScaleCount) - 1;
  const int32_t n = index + step;
  const bool stepped = (step < 0 && index >= 2) || (step > 0 && index < last);
  if (stepped) {
    ScaleViewCorners(corners, set.ScaleOf(n) / t.ViewScale);
    set.Scales.SetCurrentIndex(uint32_t(n));
  }
  set.ShowCornersInImage(corners);
  set.PanBy(q.X - c.X, q.Y - c.Y);
  FinishView(set, q, stepped ? set.ScaleOf(n) : 0.0);
  set.RefreshElevationView();
}

}  // namespace

void MapSet::ZoomIn(const GeoPoint& centre) { StepZoomIndex(*this, -1, centre); }

void MapSet::ZoomOut(const GeoPoint& centre) { StepZoomIndex(*this, 1, centre); }

void MapSet::ZoomToIndex(uint8_t index) {
  if (Transform == nullptr) return;
  MapTransform& t = *Transform;
  ViewCorners corners = t.ScreenRectToCorners(kMapImageRect);
  // The centre kept is where a settled view has its centre position, so
  // that zooming a settled view keeps that position exactly.
  const MapPoint c = t.ScreenToMapD(kSettledCentre, kSettledCentre);
  if (index == 0) index = 1;
  if (index >= Scales.ScaleCount) index = uint8_t(Scales.ScaleCount - 1);
  ScaleViewCorners(corners, ScaleOf(index) / t.ViewScale);
  const int32_t image[6] = {kMapImageRect.Left, kMapImageRect.Top, kMapImageRect.Right,
                            kMapImageRect.Top,  kMapImageRect.Left, kMapImageRect.Bottom};
  const double map[6] = {corners.P0.X, corners.P0.Y, corners.P1.X, corners.P1.Y, corners.P2.X, corners.P2.Y};
  t.SetFromThreePoints(image, map);
  const MapPoint moved = t.ScreenToMapD(kSettledCentre, kSettledCentre);
  t.AddMapOffset(c.X - moved.X, c.Y - moved.Y);
  FinishView(*this, c, ScaleOf(index));
  RefreshElevationView();
  WriteSetting(setting::MapZoomLevel, int16_t(index));
  Scales.SetCurrentIndex(index);
}

void MapSet::ShowMapRect(double minX, double maxX, double minY, double maxY) {
  if (Transform == nullptr) return;
  MapTransform& t = *Transform;
  const double mx = (maxX - minX) * kMarginFraction, my = (maxY - minY) * kMarginFraction;
  const MapRect rect{minX - mx, maxX + mx, minY - my, maxY + my};
  ViewCorners corners;
  if (t.FitMapRect(kMapImageRect, rect, corners, &kFitZoomStep) != 0 && ShowCornersInImage(corners) != 0) {
    FinishView(*this, {(minX + maxX) * 0.5, (minY + maxY) * 0.5}, 0.0);
  } else {
    t.CorrectLatitudeScale(kMapImageCentre, kMapImageCentre);
  }
  RefreshElevationView();
}

void MapSet::ShowStartupView() {
  if (Transform == nullptr) return;
  MapTransform& t = *Transform;
  const InitialView& initial = InitialViewRect();
  FitRectInImage(initial.MinX, initial.MaxX, initial.MinY, initial.MaxY);
  const uint16_t n = FindZoomLevelForScale(t.ViewScale);
  const MapPoint q = t.ScreenToMap(kMapImageCentre, kMapImageCentre);
  ViewCorners corners = t.ScreenRectToCorners(kMapImageRect);
  const MapPoint c = corners.Centre();
  ScaleViewCorners(corners, ScaleOf(n) / t.ViewScale);
  ShowCornersInImage(corners);
  PanBy(q.X - c.X, q.Y - c.Y);
  FinishView(*this, q, ScaleOf(n));
  Scales.SetCurrentIndex(FindZoomLevelForScale(t.ViewScale));
  RefreshElevationView();
}

void MapSet::RefreshElevationView() {
  const ElevationLayerHooks& hooks = GetElevationLayerHooks();
  if (ElevationLayer != nullptr && ElevationLayerOn() != 0 && hooks.viewChanged != nullptr)
    hooks.viewChanged(*ElevationLayer, kMapImageRect);
}

}  // namespace ostrel
