// The spatial index of a layer: a quadtree of cells over the layer's
// integer extent (X0, Y0, X1, Y1), with a second grid shifted by half a cell
// at every level, so that an object straddling a cell border still fits one
// cell of its size.
//
// Level 0 is node 1, the whole extent. Level k (1..D) has a primary grid of
// 2^k x 2^k cells of size (W >> k, H >> k) from (X0, Y0) and a shifted grid
// of (2^k + 1)^2 cells from half a cell lower left, clipped to the extent.
// Node numbers run level by level, primary before shifted, row by row from
// the lowest row, column by column from the left: P(1) = 2,
// S(k) = P(k) + 4^k, P(k + 1) = S(k) + (2^k + 1)^2.
//
// The walk visits, in increasing node order, every cell that touches a
// window (borders included) and tells for each whether it lies wholly
// inside the window.
#pragma once
#include <cstdint>

#include "mapdb/vector/layer_types.h"

namespace ostrel {

// The deepest index any layer may have: deeper ones number more nodes than
// 32 bits hold.
inline constexpr uint16_t kMaxIndexDepth = 15;

// The node count of an index of depth d (0 when d is above the maximum).
uint32_t IndexNodeCount(uint16_t depth);

struct SpatialIndex {
  CellRect extent;
  uint32_t nodeCount;
  uint16_t depth;
  uint32_t levelPrimary[kMaxIndexDepth + 1];  // first primary node of each level (level 0: 1)
  uint32_t levelShifted[kMaxIndexDepth + 1];  // first shifted node of each level (level 0: 1)

  // The walk.
  uint16_t active;
  uint16_t level;
  uint8_t shifted;   // current grid: 0 primary, 1 shifted
  uint8_t endsHere;  // the current node is the walk's last
  CellRect window;   // in layer integers, within the extent
  uint32_t node;     // the node the next step returns
  int32_t cellW, cellH;
  uint32_t perSide;
  int64_t originX, originY;
  uint32_t col, row, firstCol, lastCol, firstRow, lastRow;

  uint32_t firstNode, lastNode;  // the nodes present in the layer
  uint16_t firstLevel;

  // The second window of the running query and its fully-inside range in
  // the current grid.
  const QueryState* state;
  uint32_t insideFirstCol, insideLastCol, insideFirstRow, insideLastRow;

  // False when first > last or last is beyond the node count.
  bool SetNodeRange(uint32_t first, uint32_t last);
  // False when a walk is running. The window must lie within the extent.
  bool BeginWalk(const CellRect& cells);
  // The next node that touches the window; each output may be null.
  bool NextNode(uint32_t* nodeOut, CellRect* cell, uint16_t* inside);
  // Moves the walk on, without visiting, to the first cell of the window
  // whose node is at least target; false when the walk ended.
  bool SkipTo(uint32_t target);
  // The node the walk returns next (while it runs).
  uint32_t PendingNode() const { return node; }
  void StopWalk() { active = 0; }
  // The (clipped) cell of a present node.
  bool NodeCell(uint32_t node, CellRect* cell) const;
  // False when no walk is running.
  bool SetQueryState(const QueryState* s);
};

// Null when the extent is empty or inverted, wider or taller than 2^31 - 1,
// or too small for the depth (a cell must be at least one integer wide and
// high), or when the depth numbers more nodes than 32 bits hold.
SpatialIndex* CreateSpatialIndex(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t depth);
void DestroySpatialIndex(SpatialIndex* index);

}  // namespace ostrel
