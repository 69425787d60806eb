#include "platform/gdi/raster_dc.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/int128.h"

namespace ostrel::gdi {
namespace {

// The steps of a thin line from a to b. Step k lies k pixels along the major
// axis from a; its minor offset is k x minor / major rounded to the nearest
// pixel (halves away from a), so a line is a function of its end points and
// the direction it is drawn in.
struct LineSteps {
  bool xMajor = true;
  int64_t major = 0;  // |delta| along the major axis = number of steps to b
  int64_t minor = 0;
  int sMajor = 1, sMinor = 1;

  LineSteps(Point a, Point b) {
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    xMajor = std::llabs(dx) >= std::llabs(dy);
    major = xMajor ? std::llabs(dx) : std::llabs(dy);
    minor = xMajor ? std::llabs(dy) : std::llabs(dx);
    sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1;
    sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
  }

  // The range of steps whose major coordinate lies within lo..hi, cut to
  // 0..last. Empty when first > last.
  void Range(int64_t origin, int64_t lo, int64_t hi, int64_t last, int64_t& first, int64_t& end) const {
    if (sMajor > 0) {
      first = lo - origin;
      end = hi - origin;
    } else {
      first = origin - hi;
      end = origin - lo;
    }
    first = std::max<int64_t>(first, 0);
    end = std::min(end, last);
  }

  // The minor offset m of step `first`, floor((2 first minor + major) /
  // (2 major)), and its remainder r. From step 0 (the common case) that is
  // 0 and major, without the wide division.
  void Start(int64_t first, int64_t& m, int64_t& r) const {
    m = 0;
    r = major;
    if (first != 0 && major != 0) {
      const Int128 start = Int128(2) * first * minor + major;
      m = int64_t(start / (2 * major));
      r = int64_t(start % (2 * major));
    }
  }

  // Calls visit(x, y, k) for steps first..end of the line from a.
  template <typename Visit>
  void Walk(Point a, int64_t first, int64_t end, Visit&& visit) const {
    if (first > end) return;
    const int64_t twoMajor = 2 * major, twoMinor = 2 * minor;
    int64_t m = 0, r = 0;
    Start(first, m, r);
    for (int64_t k = first; k <= end; ++k) {
      const int64_t along = k * sMajor, across = m * sMinor;
      if (xMajor) {
        visit(a.x + along, a.y + across, k);
      } else {
        visit(a.x + across, a.y + along, k);
      }
      r += twoMinor;
      if (r >= twoMajor && major) {
        r -= twoMajor;
        ++m;
      }
    }
  }

  // Calls visitRun(kFirst, kLast, m) for the runs of steps first..end that
  // share minor offset m, in order: from a remainder r a run goes on for
  // ceil((2 major - r) / (2 minor)) steps, as Walk's step-by-step carry
  // gives it.
  template <typename VisitRun>
  void WalkRuns(int64_t first, int64_t end, VisitRun&& visitRun) const {
    if (first > end) return;
    const int64_t twoMajor = 2 * major, twoMinor = 2 * minor;
    int64_t m = 0, r = 0;
    Start(first, m, r);
    for (int64_t k = first; k <= end;) {
      if (minor == 0) {
        visitRun(k, end, m);
        return;
      }
      const int64_t steps = (twoMajor - r + twoMinor - 1) / twoMinor;
      const int64_t last = std::min(end, k + steps - 1);
      visitRun(k, last, m);
      r += steps * twoMinor - twoMajor;
      ++m;
      k += steps;
    }
  }

  // Steps 0..last whose major coordinate falls inside the area.
  template <typename Visit>
  void WalkInside(Point a, const Rect& area, int64_t last, Visit&& visit) const {
    int64_t first = 0, end = 0;
    if (xMajor) {
      Range(a.x, area.left, area.right, last, first, end);
    } else {
      Range(a.y, area.top, area.bottom, last, first, end);
    }
    Walk(a, first, end, visit);
  }
};

// A filled disc of a pen's diameter around a centre pixel: per row (offsets
// first .. first + count - 1 from the centre) the columns from..to. A pixel
// belongs to the disc when its centre lies within the disc; an odd diameter
// centres the disc on the pixel, an even one on its top-left corner.
struct DiscRows {
  static constexpr int kMaxWidth = 64;
  int first = 0;
  int count = 0;
  int from[kMaxWidth] = {};
  int to[kMaxWidth] = {};

  explicit DiscRows(int width) {
    width = std::clamp(width, 1, kMaxWidth);
    count = width;
    first = -(width / 2);
    // Pixel centres relative to the disc's centre, in half pixels.
    const int shift = (width % 2 == 0) ? 1 : 0;
    const int limit = width * width;
    for (int row = 0; row < count; ++row) {
      const int dy = 2 * (first + row) + shift;
      from[row] = 1;
      to[row] = 0;
      for (int col = 0; col < count; ++col) {
        const int dx = 2 * (first + col) + shift;
        if (dx * dx + dy * dy > limit) continue;
        if (from[row] > to[row]) from[row] = first + col;
        to[row] = first + col;
      }
    }
  }
};

// Stamps the disc at every pixel of the centre line from a to b (b itself
// only when withLast), inside the area. The centres come in runs along the
// major axis with one minor coordinate; a run's discs are painted together,
// each pixel of their union once. Every row of the disc that has pixels
// holds its centre column, so the union is a span per row: along x, disc
// row r over the run's columns; along y, for each pixel row the widest of
// the disc rows that reach it from the run's centres.
void StampLine(Bitmap16& bitmap, const Rect& area, Point a, Point b, const DiscRows& disc, Pixel color,
               bool withLast) {
  const int reach = disc.count / 2 + 1;
  // Centres farther than the disc's reach from the area stamp nothing.
  const Rect centres{area.left - reach, area.top - reach, area.right + reach, area.bottom + reach};
  const LineSteps steps(a, b);
  const int64_t last = withLast ? steps.major : steps.major - 1;
  auto span = [&](int64_t py, int64_t lo, int64_t hi) {
    lo = std::max<int64_t>(lo, area.left);
    hi = std::min<int64_t>(hi, area.right);
    if (lo > hi) return;
    Pixel* p = bitmap.Row(int(py));
    std::fill(p + lo, p + hi + 1, color);
  };
  // The open run: centres lo..hi along the major axis at minor coordinate at.
  bool open = false;
  int64_t runLo = 0, runHi = 0, runAt = 0;
  auto paint = [&]() {
    if (!open) return;
    if (steps.xMajor) {
      for (int row = 0; row < disc.count; ++row) {
        const int64_t py = runAt + disc.first + row;
        if (py < area.top || py > area.bottom || disc.from[row] > disc.to[row]) continue;
        span(py, runLo + disc.from[row], runHi + disc.to[row]);
      }
      return;
    }
    const int64_t top = std::max<int64_t>(runLo + disc.first, area.top);
    const int64_t bottom = std::min<int64_t>(runHi + disc.first + disc.count - 1, area.bottom);
    for (int64_t py = top; py <= bottom; ++py) {
      // Disc row r of centre y lands on py = y + first + r.
      const int64_t r0 = std::max<int64_t>(py - disc.first - runHi, 0);
      const int64_t r1 = std::min<int64_t>(py - disc.first - runLo, disc.count - 1);
      int from = INT32_MAX, to = INT32_MIN;
      for (int64_t row = r0; row <= r1; ++row) {
        if (disc.from[row] > disc.to[row]) continue;
        from = std::min(from, disc.from[row]);
        to = std::max(to, disc.to[row]);
      }
      if (from <= to) span(py, runAt + from, runAt + to);
    }
  };
  // The steps whose centre's major coordinate lies within the centres'
  // rectangle, run by run; a run whose minor coordinate lies outside it
  // stamps nothing.
  int64_t first = 0, end = 0;
  const int64_t originMajor = steps.xMajor ? a.x : a.y, originMinor = steps.xMajor ? a.y : a.x;
  if (steps.xMajor) {
    steps.Range(a.x, centres.left, centres.right, last, first, end);
  } else {
    steps.Range(a.y, centres.top, centres.bottom, last, first, end);
  }
  const int64_t minorLo = steps.xMajor ? centres.top : centres.left;
  const int64_t minorHi = steps.xMajor ? centres.bottom : centres.right;
  steps.WalkRuns(first, end, [&](int64_t k0, int64_t k1, int64_t m) {
    const int64_t at = originMinor + m * steps.sMinor;
    if (at < minorLo || at > minorHi) return;
    const int64_t p0 = originMajor + k0 * steps.sMajor, p1 = originMajor + k1 * steps.sMajor;
    paint();
    open = true;
    runLo = std::min(p0, p1);
    runHi = std::max(p0, p1);
    runAt = at;
  });
  paint();
}

}  // namespace

Pixel CombineLinePixel(LineRop rop, Pixel pen, Pixel pixel) {
  switch (rop) {
    case LineRop::kCopy: return Pixel(pen & kPixelMask);
    case LineRop::kMerge: return Pixel((pen | pixel) & kPixelMask);
    case LineRop::kMask: return Pixel((pen & pixel) & kPixelMask);
    case LineRop::kXor: return Pixel((pen ^ pixel) & kPixelMask);
    case LineRop::kMaskPenNot: return Pixel((pen & ~pixel) & kPixelMask);
  }
  return pixel;
}

void RasterDC::SetClipRect(const Rect& clip) {
  clip_ = clip;
  hasClip_ = true;
}

Rect RasterDC::DrawableRect() const {
  if (bitmap_ == nullptr || !bitmap_->IsValid()) return Rect{};
  return hasClip_ ? bitmap_->Bounds().Intersect(clip_) : bitmap_->Bounds();
}

void RasterDC::WritePixel(int64_t x, int64_t y, Pixel color) {
  if (bitmap_ == nullptr || !bitmap_->Contains(x, y)) return;
  bitmap_->Row(int(y))[x] = Pixel(color & kPixelMask);
}

void RasterDC::CombinePixel(int64_t x, int64_t y, Pixel pen, LineRop rop) {
  if (bitmap_ == nullptr || !bitmap_->Contains(x, y)) return;
  Pixel& p = bitmap_->Row(int(y))[x];
  p = CombineLinePixel(rop, pen, p);
}

void RasterDC::WriteRun(int64_t first, int64_t last, int64_t y, Pixel color, uint16_t pattern) {
  if (bitmap_ == nullptr || y < 0 || y >= bitmap_->Height()) return;
  const int64_t lo = std::max<int64_t>(std::min(first, last), 0);
  const int64_t hi = std::min<int64_t>(std::max(first, last), bitmap_->Width() - 1);
  if (lo > hi) return;
  Pixel* row = bitmap_->Row(int(y));
  color &= kPixelMask;
  if (pattern == kSolidPattern) {
    std::fill(row + lo, row + hi + 1, color);
    return;
  }
  for (int64_t x = lo; x <= hi; ++x) {
    if (IsDashOn(pattern, std::llabs(x - first))) row[x] = color;
  }
}

void RasterDC::Line(Point from, Point to, const Pen& pen) {
  const Rect area = DrawableRect();
  if (area.IsEmpty() || from == to) return;
  if (std::max(from.x, to.x) < area.left || std::min(from.x, to.x) > area.right ||
      std::max(from.y, to.y) < area.top || std::min(from.y, to.y) > area.bottom) {
    return;
  }
  const LineSteps steps(from, to);
  const Pixel color = Pixel(pen.color & kPixelMask);
  if (pen.pattern == kSolidPattern && pen.rop == LineRop::kCopy && area.Contains(from.x, from.y) &&
      area.Contains(to.x, to.y)) {
    // Every pixel lies between the two end points, inside the area.
    steps.Walk(from, 0, steps.major - 1, [&](int64_t x, int64_t y, int64_t) { bitmap_->Row(int(y))[x] = color; });
    return;
  }
  steps.WalkInside(from, area, steps.major - 1, [&](int64_t x, int64_t y, int64_t k) {
    if (!area.Contains(x, y) || !IsDashOn(pen.pattern, k)) return;
    Pixel& p = bitmap_->Row(int(y))[x];
    p = CombineLinePixel(pen.rop, color, p);
  });
}

void RasterDC::Polyline(const Point* points, int count, const Pen& pen) {
  if (points == nullptr || count < 2) return;
  if (pen.width <= 1) {
    for (int i = 1; i < count; ++i) Line(points[i - 1], points[i], pen);
    return;
  }
  const Rect area = DrawableRect();
  if (area.IsEmpty()) return;
  const DiscRows disc(pen.width);
  const Pixel color = Pixel(pen.color & kPixelMask);
  for (int i = 1; i < count; ++i) StampLine(*bitmap_, area, points[i - 1], points[i], disc, color, i == count - 1);
}

bool RasterDC::Blit(Point target, int width, int height, Point source, bool keyed, Pixel key) {
  if (bitmap_ == nullptr || !bitmap_->IsValid() || width < 0 || height < 0) return false;
  // Cut the block to the source bitmap, then the target to the drawable
  // area, moving the other corner by the same amount.
  int64_t sx = source.x, sy = source.y, tx = target.x, ty = target.y, w = width, h = height;
  auto cut = [&](int64_t& a, int64_t& b, int64_t& size, int64_t lo, int64_t hi) {
    if (a < lo) {
      size -= lo - a;
      b += lo - a;
      a = lo;
    }
    if (a + size - 1 > hi) size = hi - a + 1;
  };
  const Rect bounds = bitmap_->Bounds();
  const Rect area = DrawableRect();
  cut(sx, tx, w, bounds.left, bounds.right);
  cut(sy, ty, h, bounds.top, bounds.bottom);
  cut(tx, sx, w, area.left, area.right);
  cut(ty, sy, h, area.top, area.bottom);
  if (w <= 0 || h <= 0) return true;

  // Overlap: walk rows away from the direction of the move.
  const bool upward = ty > sy;
  for (int64_t i = 0; i < h; ++i) {
    const int64_t row = upward ? h - 1 - i : i;
    const Pixel* from = bitmap_->Row(int(sy + row)) + sx;
    Pixel* to = bitmap_->Row(int(ty + row)) + tx;
    if (!keyed) {
      std::memmove(to, from, size_t(w) * sizeof(Pixel));
    } else if (to > from) {
      for (int64_t x = w - 1; x >= 0; --x) {
        if (from[x] != key) to[x] = from[x];
      }
    } else {
      for (int64_t x = 0; x < w; ++x) {
        if (from[x] != key) to[x] = from[x];
      }
    }
  }
  return true;
}

bool RasterDC::BitBlt(Point target, int width, int height, Point source) {
  return Blit(target, width, height, source, false, 0);
}

bool RasterDC::TransparentBlt(Point target, int width, int height, Point source, Pixel key) {
  return Blit(target, width, height, source, true, key);
}

void RasterDC::FillSolidRect(int64_t x, int64_t y, int64_t width, int64_t height, Pixel color) {
  if (width <= 0 || height <= 0) return;
  const Rect area = DrawableRect();
  const int64_t left = std::max<int64_t>(x, area.left), right = std::min<int64_t>(x + width - 1, area.right);
  const int64_t top = std::max<int64_t>(y, area.top), bottom = std::min<int64_t>(y + height - 1, area.bottom);
  if (left > right || top > bottom) return;
  color &= kPixelMask;
  for (int64_t row = top; row <= bottom; ++row) {
    Pixel* p = bitmap_->Row(int(row));
    std::fill(p + left, p + right + 1, color);
  }
}

}  // namespace ostrel::gdi
