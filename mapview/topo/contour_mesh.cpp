/*
 * Traces contour lines over a mesh of parallelogram cells laid across the view. SetView fixes the
 * step vectors and origin; DrawContours then aligns the mesh to the view, samples the heights into
 * the value array, converts them to contour units and cuts each remaining cell into four
 * triangles. TraceTriangleContours passes its segments to Emit, which projects them to the screen
 * and hands them to the sink. Init has to succeed first: with a capacity of 0, Align refuses any
 * mesh and nothing is drawn.
 */
#include "mapview/topo/contour_mesh.h"

#include <algorithm>

#include "frame/base/engine_alloc.h"
#include "mapview/topo/height_grid.h"
#include "platform/gdi/int128.h"

namespace ostrel {
namespace {

// Built-in division cuts toward zero, which would round points before the origin the wrong way: -7
// / 2 gives -3 and is corrected to -4.
int64_t FloorDiv128(Int128 a, Int128 b) {
  Int128 q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return int64_t(q);
}

constexpr int64_t kLevel = 4096;
// The mask works for levels below the base too: -4096 is whole, -4095 is not.
bool IsWholeLevel(int64_t z) { return (z & (kLevel - 1)) == 0; }

// The point where the edge from a (value p) to b (value q) crosses level.
ContourPoint PointOnEdge(const ContourPoint& a, int64_t p, const ContourPoint& b, int64_t q, int64_t level) {
  // Equal ends would divide by zero. Otherwise t is the crossing in 64ths of the edge, rounded:
  // from 1000 to 5000, level 4096 gives 200144 / 4000 = 50. Callers pass the lower end first, so
  // two triangles sharing an edge get the same point and their segments meet.
  if (q == p) return a;
  const int64_t t = ((level - p) * 64 + (q - p) / 2) / (q - p);
  return {a.X + ((t * (b.X - a.X)) >> 6), a.Y + ((t * (b.Y - a.Y)) >> 6)};
}

}  // namespace

bool TraceTriangleContours(const ContourPoint p[3], const int64_t z[3], ContourEmit emit, void* context) {
  if (z[0] == z[1] && z[1] == z[2]) return true;
  // Low, middle and high: of the first two the smaller (the second when
  // equal), the third placed below, above or between them.
  const int a = z[0] < z[1] ? 0 : 1, b = 1 - a;
  int lo = a, mid = 2, hi = b;
  if (z[2] < z[a] && z[2] < z[b]) {
    lo = 2;
    mid = a;
    hi = b;
  } else if (z[2] > z[a] && z[2] > z[b]) {
    lo = a;
    mid = b;
    hi = 2;
  }
  const int64_t zl = z[lo], zm = z[mid], zh = z[hi];
  int64_t level;
  // A low edge lying exactly on a level is itself the contour; the search then goes on one level
  // higher.
  if (IsWholeLevel(zl) && zl == zm) {
    if (!emit(context, p[lo], p[mid], int32_t(zl >> 12))) return false;
    level = zl + kLevel;
  } else {
    // The shift rounds down, so 5000 starts at 8192. A single low corner exactly on a level is
    // passed over, as the level only touches the triangle there.
    level = (zl >> 12) * kLevel + kLevel;  // the first level above the low value
    // Up to the middle value a level crosses the low-middle edge, above it the middle-high edge;
    // the low-high edge is crossed in both cases. With values 1000, 5000 and 9000, level 4096
    // comes from this loop and 8192 from the next.
    for (; zm != zl && level <= zm; level += kLevel) {
      if (!emit(context, PointOnEdge(p[lo], zl, p[mid], zm, level), PointOnEdge(p[lo], zl, p[hi], zh, level),
                int32_t(level >> 12)))
        return false;
    }
  }
  if (IsWholeLevel(zh) && zh == zm) return true;  // the middle-high edge is already out
  // The level stays strictly below the high value, since a level equal to it would touch just the
  // corner.
  for (; level < zh; level += kLevel) {
    if (!emit(context, PointOnEdge(p[mid], zm, p[hi], zh, level), PointOnEdge(p[lo], zl, p[hi], zh, level),
              int32_t(level >> 12)))
      return false;
  }
  return true;
}

// Capacity is set only after the allocation succeeded, so a failed call leaves an empty mesh and
// not the former one.
bool ContourMesh::Init(uint32_t capacity) {
  Free();
  values_ = static_cast<int32_t*>(EngineAlloc(size_t(capacity) * sizeof(int32_t), 0));
  if (values_ == nullptr) return false;
  capacity_ = capacity;
  return true;
}

void ContourMesh::Free() {
  EngineFree(values_);
  values_ = nullptr;
  capacity_ = 0;
}

void ContourMesh::SetView(const SampleParallelogram& view, int32_t meshPixels) {
  View = view;
  StepPixels = meshPixels;
  // The product is taken in 64 bits before dividing: an edge of 1568768 at 10 mesh pixels gives a
  // step of 40960.
  auto scaled = [&](int32_t edge) { return int32_t(int64_t(edge) * meshPixels / 383); };
  UX = scaled(view.AX);
  UY = scaled(view.AY);
  VX = scaled(view.BX);
  VY = scaled(view.BY);
  OriginX = view.X;
  OriginY = view.Y;
}

bool ContourMesh::Align(const SampleParallelogram& area, int32_t margin512, int32_t minimum) {
  // Zero means that the step vectors are parallel or null, and no point can be expressed in steps.
  // The products below can exceed 64 bits, hence the wider type.
  const Int128 det = Int128(UX) * VY - Int128(UY) * VX;
  if (det == 0) return false;
  int64_t minA = INT64_MAX, maxA = INT64_MIN, minB = INT64_MAX, maxB = INT64_MIN;
  const int64_t xs[4] = {area.X, int64_t(area.X) + area.AX, int64_t(area.X) + area.BX,
                         int64_t(area.X) + area.AX + area.BX};
  const int64_t ys[4] = {area.Y, int64_t(area.Y) + area.AY, int64_t(area.Y) + area.BY,
                         int64_t(area.Y) + area.AY + area.BY};
  // Solves corner = origin + a U + b V for each corner, with a and b in 512ths of a step. The area
  // may be slanted against the mesh, so all four corners are needed to find its extent.
  for (int k = 0; k < 4; ++k) {
    const Int128 dx = xs[k] - OriginX, dy = ys[k] - OriginY;
    const int64_t a = FloorDiv128((dx * VY - dy * VX) * 512, det);
    const int64_t b = FloorDiv128((dy * UX - dx * UY) * 512, det);
    minA = std::min(minA, a);
    maxA = std::max(maxA, a);
    minB = std::min(minB, b);
    maxB = std::max(maxB, b);
  }
  // An area from 0 to 10 steps (5120) with a margin of 51 reaches from -51 to 5171, that is from
  // step -1 to step 11: 13 columns.
  const int64_t nearA = FloorDivide(minA - margin512, 512), farA = CeilDivide(maxA + margin512, 512);
  const int64_t nearB = FloorDivide(minB - margin512, 512), farB = CeilDivide(maxB + margin512, 512);
  const int64_t columns = std::max<int64_t>(farA - nearA + 1, minimum);
  const int64_t rows = std::max<int64_t>(farB - nearB + 1, minimum);
  // Room for two values per node is required because the cell centres are stored behind the nodes:
  // 13 by 11 nodes need 143 values and up to 120 centres, and are checked as 286. Origin and
  // counts change only after this test, so a refusal leaves the mesh as it was.
  if (columns > capacity_ || rows > capacity_ || uint64_t(columns) * uint64_t(rows) * 2 > capacity_) return false;
  OriginX += nearA * UX + nearB * VX;
  OriginY += nearA * UY + nearB * VY;
  Columns = int32_t(columns);
  Rows = int32_t(rows);
  return true;
}

SampleParallelogram ContourMesh::Area() const {
  // Saturates positions and edges that no longer fit in 32 bits, where a plain cast would wrap to
  // a distant place.
  auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {clamp(OriginX), clamp(OriginY),
          clamp(int64_t(Columns - 1) * UX), clamp(int64_t(Columns - 1) * UY),
          clamp(int64_t(Rows - 1) * VX), clamp(int64_t(Rows - 1) * VY)};
}

// The same solution as in Align, in 64ths: with steps of 4096 along the axes an offset of 2048
// gives 32. Parallel step vectors give 0.
void ContourMesh::StepFractions(int64_t x, int64_t y, int64_t& fx, int64_t& fy) const {
  const Int128 det = Int128(UX) * VY - Int128(UY) * VX;
  const Int128 dx = x - OriginX, dy = y - OriginY;
  fx = det == 0 ? 0 : FloorDiv128((dx * VY - dy * VX) * 64, det);
  fy = det == 0 ? 0 : FloorDiv128((dy * UX - dx * UY) * 64, det);
}

bool ContourMesh::Sample(HeightGrid& grid, bool centres) {
  if (!grid.Ready() || values_ == nullptr || Columns < 1 || Rows < 1) return false;
  const SampleParallelogram area = Area();
  const SampleBox box = area.Bounds();
  // The grid's bounds are scaled by kSampleOne to compare them in the units of the mesh's box.
  const int64_t gridWidth = int64_t(grid.X1 - grid.X0) * kSampleOne;
  const int64_t gridHeight = int64_t(grid.Y1 - grid.Y0) * kSampleOne;
  const bool fresh = grid.Columns == 0 || box.X1 - box.X0 >= gridWidth || box.Y1 - box.Y0 >= gridHeight;
  if (!(fresh ? grid.Setup(area) : grid.Scroll(area))) return false;
  grid.SampleMesh(area, Columns, Rows, values_, centres);
  return true;
}

int64_t ContourMesh::ContourUnits(int64_t h, double inverseStep) const {
  return ContourUnitsOf(h, ContourBase, ContourStep, inverseStep);
}

// floor((h - base) kLevel / step), one quotient: the whole steps times
// kLevel plus the step's fraction in kLevel parts. It is taken as the
// product with the step's inverse, which lies within 2^-16 of the quotient
// for any height (below 2^32 steps of 256 and more), cut toward zero (so
// within two of the floor), and then set right exactly: a multiplication
// instead of two divisions at every node of the mesh.
int64_t ContourUnitsOf(int64_t h, int32_t base, int32_t step, double inverseStep) {
  const int64_t n = (h - base) * kLevel;
  int64_t q = int64_t(double(n) * inverseStep);
  int64_t r = n - q * step;
  // A height of -1 over base 0 with step 768 gives n = -4096; the cut quotient is -5 with
  // remainder -256, so one correction leads to the floor, -6.
  for (; r < 0; r += step) --q;
  for (; r >= step; r -= step) ++q;
  return q;
}

bool ContourMesh::Emit(void* context, const ContourPoint& p0, const ContourPoint& p1, int32_t level) {
  ContourMesh& mesh = *static_cast<ContourMesh*>(context);
  if (!mesh.Sink(mesh.SinkContext, mesh.Geometry->SamplesToScreen(p0.X, p0.Y),
                 mesh.Geometry->SamplesToScreen(p1.X, p1.Y), level))
    return false;
  // Polls at segments 100, 200 and so on, node marks included. A stop by the sink leaves aborted_
  // false, which lets the caller tell the two apart.
  if (++mesh.segments_ % 100 == 0 && mesh.AbortPoll != nullptr && mesh.AbortPoll()) {
    mesh.aborted_ = true;
    return false;
  }
  return true;
}

// Nothing to draw, be it a step too fine, a missing sink or a mesh that does not fit, counts as
// success; false means that the sink or the abort poll stopped the tracing.
bool ContourMesh::DrawContours(HeightGrid& grid) {
  aborted_ = false;
  segments_ = 0;
  if (ContourStep < kMinContourStep || Geometry == nullptr || Sink == nullptr) return true;
  if (!Align(View, 51) || !Sample(grid, RealCenter)) return true;
  const int32_t* v = values_;
  const int32_t* centres = values_ + size_t(Columns) * Rows;
  const double inverseStep = 1.0 / double(ContourStep);
  nodeScreens_.resize(size_t(Columns) * 2);
  nodeLevels_.resize(size_t(Columns) * 2);
  auto projectRow = [&](int32_t j, MapImagePoint* row, int64_t* levels) {
    for (int32_t i = 0; i < Columns; ++i) {
      row[i] = Geometry->SamplesToScreen(OriginX + int64_t(i) * UX + int64_t(j) * VX,
                                         OriginY + int64_t(i) * UY + int64_t(j) * VY);
      levels[i] = ContourUnits(v[size_t(j) * Columns + i], inverseStep);
    }
  };
  MapImagePoint* upper = nodeScreens_.data();
  MapImagePoint* lower = upper + Columns;
  int64_t* upperLevels = nodeLevels_.data();
  int64_t* lowerLevels = upperLevels + Columns;
  if (Rows > 1) projectRow(0, upper, upperLevels);
  for (int32_t j = 0; j + 1 < Rows; ++j) {
    projectRow(j + 1, lower, lowerLevels);
    for (int32_t i = 0; i + 1 < Columns; ++i) {
      const ContourPoint p00{OriginX + int64_t(i) * UX + int64_t(j) * VX, OriginY + int64_t(i) * UY + int64_t(j) * VY};
      const ContourPoint p10{p00.X + UX, p00.Y + UY}, p01{p00.X + VX, p00.Y + VY};
      const ContourPoint p11{p10.X + VX, p10.Y + VY};
      // Only cells over the map image are traced.
      int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
      for (const MapImagePoint& s : {upper[i], upper[i + 1], lower[i], lower[i + 1]}) {
        left = std::min(left, s.x);
        right = std::max(right, s.x);
        top = std::min(top, s.y);
        bottom = std::max(bottom, s.y);
      }
      // Tests the box around the four corners, so a cell that reaches into the image from outside
      // is still traced.
      if (right < 0 || left > kMapRectRightLimit || bottom < 0 || top > kMapRectBottomLimit) continue;
      const int32_t h00 = v[size_t(j) * Columns + i], h10 = v[size_t(j) * Columns + i + 1];
      const int32_t h01 = v[size_t(j + 1) * Columns + i], h11 = v[size_t(j + 1) * Columns + i + 1];
      // There is one centre per cell, so a row of centres is one shorter than a row of nodes.
      const int32_t hc = RealCenter ? centres[size_t(j) * (Columns - 1) + i] : 0;
      // One missing height drops the whole cell, since interpolating with the marker value would
      // draw false contours. With ShowNodes the cell's two diagonals are drawn as a cross instead.
      if (grid.NoDataCheck && (h00 == kNoHeight || h10 == kNoHeight || h01 == kNoHeight || h11 == kNoHeight ||
                               (RealCenter && hc == kNoHeight))) {
        if (ShowNodes && (!Emit(this, p00, p11, -2) || !Emit(this, p10, p01, -2))) return false;
        continue;
      }
      const int64_t z00 = upperLevels[i], z10 = upperLevels[i + 1];
      const int64_t z01 = lowerLevels[i], z11 = lowerLevels[i + 1];
      const int64_t zc = RealCenter ? ContourUnits(hc, inverseStep) : ((z00 + z10) / 2 + (z01 + z11) / 2) / 2;
      // A cell whose values have no whole level between their lowest and
      // highest one (inclusive) gives no triangle a contour.
      const int64_t zMin = std::min({z00, z10, z01, z11, zc}), zMax = std::max({z00, z10, z01, z11, zc});
      // Values from 4200 to 8000 lie between levels 1 and 2 and are skipped; from 4096 to 8000 the
      // cell is kept, because an edge may lie exactly on level 1.
      if (!ShowNodes && (zMin >> 12) == (zMax >> 12) && !IsWholeLevel(zMin)) continue;
      const ContourPoint centre{p00.X + (int64_t(UX) + VX) / 2, p00.Y + (int64_t(UY) + VY) / 2};
      // The first corner is repeated at the end so that side k + 1 closes the ring without a wrap.
      const ContourPoint sides[5] = {p00, p10, p11, p01, p00};
      const int64_t values[5] = {z00, z10, z11, z01, z00};
      for (int k = 0; k < 4; ++k) {
        const ContourPoint tri[3] = {centre, sides[k], sides[k + 1]};
        const int64_t z[3] = {zc, values[k], values[k + 1]};
        if (!TraceTriangleContours(tri, z, &ContourMesh::Emit, this)) return false;
        if (ShowNodes && !Emit(this, tri[1], tri[1], -2)) return false;
      }
    }
    // The lower row becomes the upper row of the next cells, and the old upper row's storage is
    // filled anew.
    std::swap(upper, lower);
    std::swap(upperLevels, lowerLevels);
  }
  return true;
}

}  // namespace ostrel
