// What part of the map a rectangle of the map image shows: its bounding and
// inscribed map rectangles, its view corners, and fitting a map rectangle
// into it.
#include <algorithm>
#include <cmath>

#include "mapview/view/map_numbers.h"
#include "mapview/view/map_transform.h"

namespace ostrel {
namespace {

double SquaredDistance(const MapPoint& p, const MapPoint& q) {
  double dx = p.X - q.X, dy = p.Y - q.Y;
  return dx * dx + dy * dy;
}

// Moves the three corners by (dx, dy).
void MoveCorners(ViewCorners& v, double dx, double dy) {
  for (MapPoint* p : {&v.P0, &v.P1, &v.P2}) {
    p->X = p->X + dx;
    p->Y = p->Y + dy;
  }
}

// Below this |cos 2θ| the inscribed rectangle of a square viewport is taken
// from its touching sides rather than by dividing by cos 2θ.
constexpr double kNearFortyFive = 1e-9;

// An unsigned whole number of zoom steps, saturated.
double WholeSteps(double v) { return double(TruncToUint32(v)); }

}  // namespace

int MapTransform::GetVisibleMapRect(const ImageRect& rect, MapRect* bound, MapRect* inner,
                                    uint16_t* axisAligned) const {
  if (Valid == 0) return 0;
  MapRect outer = ScreenRectToMapRect(rect);
  if (bound != nullptr) *bound = outer;
  if (axisAligned != nullptr) *axisAligned = AxisAligned != 0 ? 1 : 0;
  if (inner == nullptr) return 1;
  if (AxisAligned != 0) {
    *inner = outer;
    return 1;
  }
  double cs = RotCos, sn = RotSin, s2 = RotSin2, c2 = RotCos2;
  double cx = (double(rect.Left) + rect.Right) * 0.5, cy = (double(rect.Bottom) + rect.Top) * 0.5;
  double w = double(rect.Right) - rect.Left, h = double(rect.Bottom) - rect.Top;
  if (!(w > 0 && h > 0)) {
    // An empty viewport holds no rectangle but its centre.
    MapPoint c = ScreenToMapD(cx, cy);
    *inner = {c.X, c.X, c.Y, c.Y};
    return 1;
  }
  double l, halfX, halfY;
  if (w / h <= s2 || (h / w > s2 && std::fabs(c2) < kNearFortyFive)) {
    // Near 45 degrees only a square viewport gets past the first two tests,
    // and the general form would divide its rounding errors by cos 2θ ≈ 0;
    // this form gives the same rectangle there.
    l = w / (sn * 2);
    halfX = w * 0.5;
    halfY = (w / s2) * 0.5;
  } else if (h / w <= s2) {
    l = h / (cs * 2);
    halfX = (h / s2) * 0.5;
    halfY = h * 0.5;
  } else {
    l = (cs * h - sn * w) / c2;
    halfX = w * 0.5;
    halfY = h * 0.5;
  }
  double x0 = cx - halfX, x1 = halfX + cx, y0 = cy - halfY, y1 = halfY + cy;
  // The rectangle's corners touch the top, right and left sides when the
  // map's x axis runs down to the right on the image; when it runs up to
  // the right the picture is mirrored left to right.
  MapPoint p[3];
  if (A * C >= 0) {
    p[0] = ScreenToMapD(sn * l + x0, y0);
    p[1] = ScreenToMapD(x1, y1 - cs * l);
    p[2] = ScreenToMapD(x0, cs * l + y0);
  } else {
    p[0] = ScreenToMapD(x1 - sn * l, y0);
    p[1] = ScreenToMapD(x0, y1 - cs * l);
    p[2] = ScreenToMapD(x1, cs * l + y0);
  }
  auto b = BoundsOf(p, 3);
  *inner = {b.MinX, b.MaxX, b.MinY, b.MaxY};
  return 1;
}

ViewCorners MapTransform::ScreenRectToCorners(const ImageRect& rect) const {
  return {ScreenToMap(rect.Left, rect.Top), ScreenToMap(rect.Right, rect.Top), ScreenToMap(rect.Left, rect.Bottom)};
}

void ScaleViewCorners(ViewCorners& corners, double k) {
  MapPoint c = corners.Centre();
  for (MapPoint* p : {&corners.P0, &corners.P1, &corners.P2}) {
    p->X = (p->X - c.X) * k + c.X;
    p->Y = (p->Y - c.Y) * k + c.Y;
  }
}

void MatchViewAspect(ViewCorners& t, const ViewCorners& reference) {
  MapPoint c = t.Centre();
  double tW = SquaredDistance(t.P0, t.P1), tH = SquaredDistance(t.P0, t.P2);
  double rW = SquaredDistance(reference.P0, reference.P1), rH = SquaredDistance(reference.P0, reference.P2);
  if (!(tW > 0 && tH > 0 && rW > 0 && rH > 0)) return;
  if (rW * tH > rH * tW) {
    double k = std::sqrt((rW / rH) * tH / tW);
    t.P1 = {(t.P1.X - t.P0.X) * k + t.P0.X, (t.P1.Y - t.P0.Y) * k + t.P0.Y};
  } else {
    double k = std::sqrt((rH / rW) * tW / tH);
    t.P2 = {(t.P2.X - t.P0.X) * k + t.P0.X, (t.P2.Y - t.P0.Y) * k + t.P0.Y};
  }
  MapPoint moved = t.Centre();
  MoveCorners(t, c.X - moved.X, c.Y - moved.Y);
}

int MapTransform::FitMapRect(const ImageRect& screen, const MapRect& map, ViewCorners& out,
                             const double* step) const {
  if (Valid == 0) return 0;
  double w = double(screen.Right) - screen.Left, h = double(screen.Bottom) - screen.Top;
  if (!(w > 0 && h > 0)) return 0;
  ViewCorners v = ScreenRectToCorners(screen);
  MapPoint from = v.Centre();
  MoveCorners(v, (map.MinX + map.MaxX) * 0.5 - from.X, (map.MinY + map.MaxY) * 0.5 - from.Y);
  ImageRectD extent = MapRectToScreenRectD(map);
  double ew = extent.MaxX - extent.MinX, eh = extent.MaxY - extent.MinY;
  // A step is a factor above 1; anything else fits without steps.
  bool stepped = step != nullptr && *step > 1.0 && std::isfinite(*step);
  double k = 1.0;
  if (ew < w && eh < h) {
    if (!(ew <= kMapEpsilon && eh <= kMapEpsilon)) {
      k = std::max(ew / w, eh / h);
      if (stepped) k = std::exp(-std::log(*step) * WholeSteps(std::floor(-(std::log(k) / std::log(*step)))));
    }
  } else {
    k = std::max(ew / w, eh / h);
    if (stepped) k = std::exp(WholeSteps(std::ceil(std::log(k) / std::log(*step))) * std::log(*step));
  }
  if (!(std::isfinite(k) && k > 0)) return 0;
  ScaleViewCorners(v, k);
  out = v;
  return 1;
}

}  // namespace ostrel
