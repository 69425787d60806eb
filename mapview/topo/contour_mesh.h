// Contour lines traced on a screen mesh. The mesh's points lie a few
// pixels apart along the image axes (its step vectors are the view's edges
// scaled to the mesh step) and keep their sample positions while the map
// pans: the mesh origin moves over the sample space only in whole steps.
// Each mesh cell is split into four triangles around its centre and every
// contour level crossing a triangle gives one straight segment.
//
// Positions are in sample space (12 fraction bits); heights in contour
// units: (height - base) / step with 12 fraction bits, so that whole levels
// are multiples of 4096 and level k lies at base + k x step.
#pragma once
#include <cstdint>
#include <vector>

#include "mapview/canvas/canvas_types.h"
#include "mapview/topo/topo_scale.h"

namespace ostrel {

class HeightGrid;

struct ContourPoint {
  int64_t X = 0, Y = 0;
  friend bool operator==(const ContourPoint&, const ContourPoint&) = default;
};

// Receives one traced segment at a level number; false stops the tracing.
using ContourEmit = bool (*)(void* context, const ContourPoint& p0, const ContourPoint& p1, int32_t level);

// Traces the levels crossing the triangle (p[0] its first point, the cell
// centre) in ascending order; false when emit stopped it.
bool TraceTriangleContours(const ContourPoint p[3], const int64_t z[3], ContourEmit emit, void* context);

// Receives one segment in map image pixels; level -2 marks the nodes
// ("show_nodes"). False stops the tracing.
using ContourSegmentSink = bool (*)(void* context, MapImagePoint p0, MapImagePoint p1, int32_t level);

// The smallest contour step (sample units with 12 fraction bits) that is
// traced: a finer one would put more levels between two samples than the
// data can tell apart, and draws nothing, as a step of 0 does.
inline constexpr int32_t kMinContourStep = 256;

// A height (sample units) in contour units, kLevel (4096) to a contour
// step from the base: floor((h - base) * 4096 / step), for a step of at
// least kMinContourStep whose inverse is given.
int64_t ContourUnitsOf(int64_t h, int32_t base, int32_t step, double inverseStep);

class ContourMesh {
 public:
  ContourMesh() = default;
  ~ContourMesh() { Free(); }
  ContourMesh(const ContourMesh&) = delete;
  ContourMesh& operator=(const ContourMesh&) = delete;

  // The value array, allocated once for meshes of up to capacity values.
  bool Init(uint32_t capacity);
  void Free();
  uint32_t Capacity() const { return capacity_; }

  // Step vectors: the view's edges times meshPixels / 383; the origin
  // becomes the view's.
  void SetView(const SampleParallelogram& view, int32_t meshPixels);
  // Moves the origin by whole steps to the near corner of the area grown by
  // margin / 512 of a step, and counts the columns and rows up to its far
  // corner (at least minimum of each); false when the mesh would not fit.
  bool Align(const SampleParallelogram& area, int32_t margin512, int32_t minimum = 1);
  // The aligned mesh as an area (its edges span all columns and rows).
  SampleParallelogram Area() const;
  // Samples the aligned mesh from the grid: a new grid set-up when the mesh
  // reaches the grid's width or height, else a scroll.
  bool Sample(HeightGrid& grid, bool centres);
  // A point's offset from the origin in 64ths of a step.
  void StepFractions(int64_t x, int64_t y, int64_t& fx, int64_t& fy) const;
  // Traces the contours of the view into the sink; false when aborted.
  bool DrawContours(HeightGrid& grid);

  int32_t StepPixels = 10;
  int32_t ContourStep = kDefaultContourStep;  // s, sample units
  int32_t ContourBase = 0;
  SampleParallelogram View;
  int64_t OriginX = 0, OriginY = 0;
  int32_t UX = 4096, UY = 0, VX = 0, VY = 4096;
  int32_t Columns = 0, Rows = 0;
  bool ShowNodes = false, RealCenter = false;
  uint16_t Multiplier = 1;
  const TopoScaleGeometry* Geometry = nullptr;
  ContourSegmentSink Sink = nullptr;
  void* SinkContext = nullptr;
  // Polled every 100th segment; true stops the tracing.
  bool (*AbortPoll)() = nullptr;
  const int32_t* Values() const { return values_; }
  // Whether the last DrawContours was stopped by the abort poll.
  bool Aborted() const { return aborted_; }

 private:
  static bool Emit(void* context, const ContourPoint& p0, const ContourPoint& p1, int32_t level);
  // A height in contour units: kLevel to a step, from the base.
  int64_t ContourUnits(int64_t h, double inverseStep) const;
  int32_t* values_ = nullptr;
  uint32_t capacity_ = 0;
  // The screen pixels of two rows of mesh nodes (the cells' corners), each
  // node projected once rather than by each of its four cells.
  std::vector<MapImagePoint> nodeScreens_;
  // The nodes' heights of the same two rows in contour units.
  std::vector<int64_t> nodeLevels_;
  uint32_t segments_ = 0;
  bool aborted_ = false;
};

}  // namespace ostrel
