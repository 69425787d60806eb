// GuiDisplay: lines (with width and pixel pattern), polylines, polygons and
// circles. Lines are clipped geometrically before they are traced, so end
// points far off the screen cost nothing and never overflow.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/gui/core/display.h"
#include "platform/gui/core/display_state.h"

namespace ostrel::gui {

namespace {

// Liang-Barsky clipping of the segment p0-p1 against the box; false when the
// segment misses it.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double left, double top, double right,
                 double bottom) {
  double t0 = 0.0, t1 = 1.0;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0.0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  const double ox = x0, oy = y0;
  x0 = ox + t0 * dx;
  y0 = oy + t0 * dy;
  x1 = ox + t1 * dx;
  y1 = oy + t1 * dy;
  return true;
}

// Wider lines would only cover the screen several times over.
constexpr int kMaxLineWidth = kScreenHeight;

// Pixel i of a patterned line is drawn when bit (31 - i mod 32) is set;
// pattern 0 draws every pixel.
bool PatternBit(uint32_t pattern, int64_t i) {
  if (pattern == 0) return true;
  return (pattern >> (31 - int(i % 32))) & 1u;
}

}  // namespace

void GuiDisplay::Line(int x0, int y0, int x1, int y1, GuiColor c, int width, uint32_t pattern) {
  width = std::clamp(width, 1, kMaxLineWidth);
  const GuiRect clip = state_->clip;
  if (clip.IsEmpty()) return;
  const double margin = width;
  double fx0 = x0, fy0 = y0, fx1 = x1, fy1 = y1;
  if (!ClipSegment(fx0, fy0, fx1, fy1, clip.left - margin, clip.top - margin, clip.right + margin,
                   clip.bottom + margin)) {
    return;
  }
  const int ax = int(std::lround(fx0)), ay = int(std::lround(fy0));
  const int bx = int(std::lround(fx1)), by = int(std::lround(fy1));
  // The pattern keeps its phase from the line's true start.
  const int64_t phase = std::max(std::llabs(int64_t(ax) - x0), std::llabs(int64_t(ay) - y0));
  const int dx = std::abs(bx - ax), dy = std::abs(by - ay);
  const int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
  const bool flat = dx >= dy;
  const int below = (width - 1) / 2, above = width / 2;
  int err = dx - dy;
  int x = ax, y = ay;
  for (int64_t i = 0;; ++i) {
    if (PatternBit(pattern, phase + i)) {
      if (width == 1) {
        state_->Plot(x, y, c);
      } else if (flat) {
        for (int k = y - below; k <= y + above; ++k) state_->Plot(x, k, c);
      } else {
        state_->Span(x - below, x + above, y, c);
      }
    }
    if (x == bx && y == by) break;
    const int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
  MarkChanged();
}

void GuiDisplay::Polyline(const GuiPoint* points, int count, GuiColor c, int width) {
  if (!points) return;
  for (int i = 1; i < count; ++i) {
    Line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, c, width);
  }
}

void GuiDisplay::Polygon(const GuiPoint* points, int count, const GuiBrush& b, int width) {
  if (!points || count < 2) return;
  if ((b.flags & kBrushFill) && count >= 3) {
    int top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i) {
      top = std::min(top, int(points[i].y));
      bottom = std::max(bottom, int(points[i].y));
    }
    top = std::max(top, int(state_->clip.top));
    bottom = std::min(bottom, int(state_->clip.bottom));
    std::vector<double> xs;
    for (int y = top; y <= bottom; ++y) {
      // Even-odd fill through the pixel centres of row y.
      const double cy = y + 0.5;
      xs.clear();
      for (int i = 0; i < count; ++i) {
        const GuiPoint& p = points[i];
        const GuiPoint& q = points[(i + 1) % count];
        if ((p.y <= cy) == (q.y <= cy)) continue;
        xs.push_back(p.x + (cy - p.y) * double(q.x - p.x) / double(q.y - p.y));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t k = 0; k + 1 < xs.size(); k += 2) {
        const int from = int(std::ceil(xs[k] - 0.5)), to = int(std::floor(xs[k + 1] - 0.5));
        if (from <= to) state_->Span(from, to, y, b.fillColor);
      }
    }
    MarkChanged();
  }
  if (width > 0) {
    Polyline(points, count, b.lineColor, width);
    Line(points[count - 1].x, points[count - 1].y, points[0].x, points[0].y, b.lineColor, width);
  }
}

void GuiDisplay::Circle(int cx, int cy, int radius, const GuiBrush& b, int width) {
  if (radius < 0) return;
  const double outer = radius + 0.5;
  const int top = int(std::max(int64_t(cy) - radius, int64_t(state_->clip.top)));
  const int bottom = int(std::min(int64_t(cy) + radius, int64_t(state_->clip.bottom)));
  // Spans are cut to the clip before they reach int range limits.
  const auto span = [this](int64_t x0, int64_t x1, int y, GuiColor c) {
    x0 = std::max(x0, int64_t(state_->clip.left) - 1);
    x1 = std::min(x1, int64_t(state_->clip.right) + 1);
    if (x0 <= x1) state_->Span(int(x0), int(x1), y, c);
  };
  for (int y = top; y <= bottom; ++y) {
    const double dy = y - cy;
    const int64_t xo = int64_t(std::floor(std::sqrt(std::max(0.0, outer * outer - dy * dy))));
    if (b.flags & kBrushFill) span(cx - xo, cx + xo, y, b.fillColor);
    if (width <= 0) continue;
    // The outline is the ring between the outer circle and one of radius
    // (radius - width + 0.5); rows above the inner circle are all ring.
    const double inner = radius - width + 0.5;
    if (inner <= 0.0 || std::abs(dy) >= inner) {
      span(cx - xo, cx + xo, y, b.lineColor);
      continue;
    }
    const int64_t xi = int64_t(std::floor(std::sqrt(inner * inner - dy * dy)));
    span(cx - xo, cx - std::min(xi + 1, xo), y, b.lineColor);
    span(cx + std::min(xi + 1, xo), cx + xo, y, b.lineColor);
  }
  MarkChanged();
}

}  // namespace ostrel::gui
