// The operations that move the map view on the map set's transform and
// scale list: fitting a map rectangle or view corners into the map image,
// zooming one step or to a scale-list index, panning, and the start-up
// view. Three rules hold throughout: the view scale stays within the
// allowed range; after a zoom the view is re-centred and corrected for the
// latitude at the image centre; the elevation layer is told after every
// change. Built without fused multiply-adds, as the transform is.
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
// one), shown, and the view is re-centred on the centre position.
void StepZoomIndex(MapSet& set, int step, const GeoPoint& centre) {
  if (set.Transform == nullptr) return;
  MapTransform& t = *set.Transform;
  const MapPoint q{centre.Longitude, -centre.Latitude};
  ViewCorners corners = t.ScreenRectToCorners(kMapImageRect);
  const MapPoint c = corners.Centre();
  const int32_t index = set.Scales.CurrentIndex;
  const int32_t last = int32_t(set.Scales.ScaleCount) - 1;
  const int32_t n = index + step;
  if ((step < 0 && index >= 2) || (step > 0 && index < last)) {
    ScaleViewCorners(corners, set.ScaleOf(n) / t.ViewScale);
    set.Scales.SetCurrentIndex(uint32_t(n));
  }
  set.ShowCornersInImage(corners);
  set.PanBy(q.X - c.X, q.Y - c.Y);
  t.CorrectLatitudeScale(kMapImageCentre, kMapImageCentre);
  set.RefreshElevationView();
}

}  // namespace

void MapSet::ZoomIn(const GeoPoint& centre) { StepZoomIndex(*this, -1, centre); }

void MapSet::ZoomOut(const GeoPoint& centre) { StepZoomIndex(*this, 1, centre); }

void MapSet::ZoomToIndex(uint8_t index) {
  if (Transform == nullptr) return;
  MapTransform& t = *Transform;
  ViewCorners corners = t.ScreenRectToCorners(kMapImageRect);
  const MapPoint c = corners.Centre();
  if (index == 0) index = 1;
  if (index >= Scales.ScaleCount) index = uint8_t(Scales.ScaleCount - 1);
  ScaleViewCorners(corners, ScaleOf(index) / t.ViewScale);
  const int32_t image[6] = {kMapImageRect.Left, kMapImageRect.Top, kMapImageRect.Right,
                            kMapImageRect.Top,  kMapImageRect.Left, kMapImageRect.Bottom};
  const double map[6] = {corners.P0.X, corners.P0.Y, corners.P1.X, corners.P1.Y, corners.P2.X, corners.P2.Y};
  t.SetFromThreePoints(image, map);
  const MapPoint moved = t.ScreenRectToCorners(kMapImageRect).Centre();
  t.AddMapOffset(c.X - moved.X, c.Y - moved.Y);
  t.CorrectLatitudeScale(kMapImageCentre, kMapImageCentre);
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
  if (t.FitMapRect(kMapImageRect, rect, corners, &kFitZoomStep) != 0) ShowCornersInImage(corners);
  t.CorrectLatitudeScale(kMapImageCentre, kMapImageCentre);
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
  t.CorrectLatitudeScale(kMapImageCentre, kMapImageCentre);
  Scales.SetCurrentIndex(FindZoomLevelForScale(t.ViewScale));
  RefreshElevationView();
}

void MapSet::RefreshElevationView() {
  const ElevationLayerHooks& hooks = GetElevationLayerHooks();
  if (ElevationLayer != nullptr && ElevationLayerOn() != 0 && hooks.viewChanged != nullptr)
    hooks.viewChanged(*ElevationLayer, kMapImageRect);
}

}  // namespace ostrel
