/*
 * Numbers the cells of a two-grid quadtree and walks those that touch a window, one grid after
 * another. BeginWalk places the walk on node 1 or the first present node, NextNode reports the
 * pending cell and then advances, and SkipTo jumps ahead by arithmetic instead of stepping. All
 * walk state sits in the index itself, so one index carries one walk at a time. Entering a grid
 * recomputes the cell size, origin and column ranges that later steps depend on. NodeCell needs
 * none of this and works from a node number alone.
 */
#include "mapdb/vector/spatial_index.h"

#include <algorithm>

#include "frame/base/engine_alloc.h"

namespace ostrel {
namespace {

// First and last column (1-based) of the cells of size w from origin that
// touch [lo, hi], at most perSide.
void ColumnRange(int64_t lo, int64_t hi, int64_t origin, int32_t w, uint32_t perSide, uint32_t* first, uint32_t* last) {
  // Borders count as touching. With w = 10 and origin 0, the range [20, 30] gives f = 29 / 10 = 2,
  // the cell [10, 20], and l = 30 / 10 + 1 = 4, the cell [30, 40]. The differences must not be
  // negative: as unsigned values they would turn huge and select the last column.
  uint64_t dMin = uint64_t(lo - origin), dMax = uint64_t(hi - origin);
  uint64_t f = (dMin + uint64_t(w) - 1) / uint64_t(w);
  uint64_t l = dMax / uint64_t(w) + 1;
  if (f < 1) f = 1;
  if (l > perSide) l = perSide;
  // Cell sizes are rounded down, so a strip at the far edge of the extent may lie past the last
  // cell; a window there is given the last column rather than an empty range.
  if (f > l) f = l;
  *first = uint32_t(f);
  *last = uint32_t(l);
}

// The columns lying wholly within [lo, hi] (first > last when none).
void InsideRange(int64_t lo, int64_t hi, int64_t origin, int32_t w, uint32_t* first, uint32_t* last) {
  // With w = 10 and origin 0, [5, 35] gives columns 2 to 3, while [12, 18] gives 3 to 1, which is
  // empty. Unlike the query window, this one may start before the origin, and the sign is handled
  // first because a negative quotient would become a huge unsigned column.
  int64_t dMin = lo - origin, dMax = hi - origin;
  if (dMin < 0) dMin = 0;
  if (dMax < 0) {
    *first = 1;
    *last = 0;
    return;
  }
  *first = uint32_t((dMin + w - 1) / w + 1);
  *last = uint32_t(dMax / w);
}

bool Within(const CellRect& inner, const CellRect& outer) {
  return inner.minX >= outer.minX && inner.maxX <= outer.maxX && inner.minY >= outer.minY && inner.maxY <= outer.maxY;
}

int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

uint32_t IndexNodeCount(uint16_t depth) {
  if (depth == 0) return 1;
  if (depth > kMaxIndexDepth) return 0;
  // p runs over the first primary node of each level. For depth 2 it goes from 2 to 2 + 4 + 9 =
  // 15, then s = 31 and the count is 31 + 25 - 1 = 55. The sums are 64-bit so that the final range
  // test sees the true value.
  uint64_t p = 2;
  for (uint16_t k = 1; k < depth; ++k)
    p += (uint64_t(1) << (2 * k)) + ((uint64_t(1) << k) + 1) * ((uint64_t(1) << k) + 1);
  uint64_t s = p + (uint64_t(1) << (2 * depth));
  uint64_t count = s + ((uint64_t(1) << depth) + 1) * ((uint64_t(1) << depth) + 1) - 1;
  return count > UINT32_MAX ? 0 : uint32_t(count);
}

SpatialIndex* CreateSpatialIndex(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t depth) {
  const int64_t w = int64_t(x1) - x0, h = int64_t(y1) - y0;
  // Cell sizes are held in int32_t, so an extent from -2^31 to 2^31 - 1 is refused although its
  // corners are valid.
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return nullptr;
  const uint32_t count = IndexNodeCount(depth);
  if (count == 0 || (w >> depth) < 1 || (h >> depth) < 1) return nullptr;
  auto* index = static_cast<SpatialIndex*>(EngineAlloc(sizeof(SpatialIndex), 1));
  if (index == nullptr) return nullptr;
  index->extent = {x0, y0, x1, y1};
  index->depth = depth;
  index->nodeCount = count;
  index->levelPrimary[0] = index->levelShifted[0] = 1;
  uint32_t p = 2;
  // Depth 2 yields primary 2 and shifted 6 for level 1, then 15 and 31 for level 2. The 32-bit
  // sums cannot overflow because IndexNodeCount has already accepted the depth.
  for (uint16_t k = 1; k <= depth; ++k) {
    index->levelPrimary[k] = p;
    index->levelShifted[k] = p + (uint32_t(1) << (2 * k));
    p = index->levelShifted[k] + ((uint32_t(1) << k) + 1) * ((uint32_t(1) << k) + 1);
  }
  index->firstNode = 1;
  index->lastNode = count;
  return index;
}

void DestroySpatialIndex(SpatialIndex* index) { EngineFree(index); }

bool SpatialIndex::SetNodeRange(uint32_t first, uint32_t last) {
  if (first > last || last > nodeCount) return false;
  firstNode = first;
  lastNode = last;
  // Finds the deepest level whose primary grid starts at or before first, so that a walk can enter
  // there directly: with level starts 2 and 15, first = 7 gives level 1.
  firstLevel = 0;
  for (uint16_t k = 1; k <= depth; ++k) {
    if (levelPrimary[k] <= first) firstLevel = k;
  }
  return true;
}

namespace {

// Enters the primary (shifted = 0) or shifted grid of a level: cell size,
// origin, the window's column and row ranges, the first node, and the fully
// inside range of the second window.
void EnterGrid(SpatialIndex& x, uint16_t level, uint8_t shifted) {
  x.level = level;
  x.shifted = shifted;
  x.cellW = int32_t((int64_t(x.extent.maxX) - x.extent.minX) >> level);
  x.cellH = int32_t((int64_t(x.extent.maxY) - x.extent.minY) >> level);
  x.perSide = (uint32_t(1) << level) + shifted;
  // For an extent from 0 to 100, level 1 has cells of 50; its shifted grid starts at -25 and needs
  // three columns, -25 to 25, 25 to 75 and 75 to 125, to cover the same width.
  x.originX = int64_t(x.extent.minX) - (shifted ? x.cellW >> 1 : 0);
  x.originY = int64_t(x.extent.minY) - (shifted ? x.cellH >> 1 : 0);
  ColumnRange(x.window.minX, x.window.maxX, x.originX, x.cellW, x.perSide, &x.firstCol, &x.lastCol);
  ColumnRange(x.window.minY, x.window.maxY, x.originY, x.cellH, x.perSide, &x.firstRow, &x.lastRow);
  x.col = x.firstCol;
  x.row = x.firstRow;
  const uint32_t base = shifted ? x.levelShifted[level] : x.levelPrimary[level];
  x.node = base + (x.row - 1) * x.perSide + (x.col - 1);
  // The inside ranges are in columns and rows of the current grid, so the old ones mean nothing
  // after a change of grid.
  if (x.state != nullptr && x.state->flag != nullptr && x.state->relation != kRelationSame) {
    InsideRange(x.state->cells.minX, x.state->cells.maxX, x.originX, x.cellW, &x.insideFirstCol, &x.insideLastCol);
    InsideRange(x.state->cells.minY, x.state->cells.maxY, x.originY, x.cellH, &x.insideFirstRow, &x.insideLastRow);
  }
}

uint32_t GridBase(const SpatialIndex& x) { return x.shifted ? x.levelShifted[x.level] : x.levelPrimary[x.level]; }

// From the last cell of a grid to the first of the next one (the shifted
// grid of the level, else the primary grid of the next level); the walk
// ends after the shifted grid of the deepest level.
void NextGrid(SpatialIndex& x) {
  if (x.level > 0 && !x.shifted) {
    EnterGrid(x, x.level, 1);
  } else if (x.level == x.depth) {
    // node keeps the number of the last cell here, so callers must test endsHere before they use
    // it again.
    x.endsHere = 1;
  } else {
    EnterGrid(x, uint16_t(x.level + 1), 0);
  }
}

// One cell on: right along the row, then the next row, then the next grid.
void Advance(SpatialIndex& x) {
  if (x.col < x.lastCol) {
    ++x.col;
    ++x.node;
  } else if (x.row < x.lastRow) {
    ++x.row;
    x.col = x.firstCol;
    x.node = GridBase(x) + (x.row - 1) * x.perSide + (x.col - 1);
  } else {
    NextGrid(x);
  }
}

CellRect CurrentCell(const SpatialIndex& x) {
  if (x.level == 0) return x.extent;
  int64_t minX = x.originX + int64_t(x.col - 1) * x.cellW, minY = x.originY + int64_t(x.row - 1) * x.cellH;
  int64_t maxX = minX + x.cellW, maxY = minY + x.cellH;
  // Primary cells need no clipping: their size is rounded down, so together they never reach past
  // the extent.
  if (x.shifted) {
    minX = std::max<int64_t>(minX, x.extent.minX);
    minY = std::max<int64_t>(minY, x.extent.minY);
    maxX = std::min<int64_t>(maxX, x.extent.maxX);
    maxY = std::min<int64_t>(maxY, x.extent.maxY);
  }
  return {Clamp32(minX), Clamp32(minY), Clamp32(maxX), Clamp32(maxY)};
}

}  // namespace

bool SpatialIndex::BeginWalk(const CellRect& cells) {
  if (active) return false;
  window = cells;
  // A second window does not carry over from one walk to the next; SetQueryState has to follow
  // BeginWalk.
  state = nullptr;
  insideFirstCol = insideFirstRow = 1;
  insideLastCol = insideLastRow = 0;
  level = 0;
  // Level 0 has a single cell and no shifted twin. Marking it as shifted makes NextGrid go
  // straight to level 1, or end the walk when the depth is 0.
  shifted = 1;
  endsHere = 0;
  node = 1;
  cellW = int32_t(int64_t(extent.maxX) - extent.minX);
  cellH = int32_t(int64_t(extent.maxY) - extent.minY);
  perSide = 1;
  originX = extent.minX;
  originY = extent.minY;
  col = row = firstCol = lastCol = firstRow = lastRow = 1;
  active = 1;
  // Node 1 is absent when the present nodes start later. If no present cell touches the window,
  // SkipTo clears active, yet the result is still true and the first NextNode returns false.
  if (node < firstNode) {
    EnterGrid(*this, firstLevel, 0);
    SkipTo(firstNode);
  }
  return true;
}

// Cells strictly between the first and last touching columns and rows are inside the window
// without a coordinate test: for [15, 45] and cells of 10, columns 2 to 5 touch, and 3 and 4 lie
// between 20 and 40. Edge cells still need Within, since a window over the whole extent has them
// inside too. Running off the end clears active, which lets BeginWalk start again.
bool SpatialIndex::NextNode(uint32_t* nodeOut, CellRect* cellOut, uint16_t* insideOut) {
  if (!active || node > lastNode || endsHere) {
    active = 0;
    return false;
  }
  const CellRect cell = CurrentCell(*this);
  if (nodeOut != nullptr) *nodeOut = node;
  if (cellOut != nullptr) *cellOut = cell;

  // Inside flags: the second window's, then the query window's.
  const bool interior = col > firstCol && col < lastCol && row > firstRow && row < lastRow;
  uint16_t second = 0;
  const bool haveSecond = state != nullptr && (state->flag != nullptr || state->relation == kRelationSame);
  if (haveSecond) {
    if (state->relation == kRelationSame) {
      second = interior || Within(cell, window);
    } else {
      bool inRange = col >= insideFirstCol && col <= insideLastCol && row >= insideFirstRow && row <= insideLastRow;
      // The range counts unclipped cells, so it misses a border cell of the shifted grid that is
      // inside only after clipping; Within catches that one.
      second = inRange || Within(cell, state->cells);
    }
    if (state->flag != nullptr) *state->flag = second;
  }
  if (insideOut != nullptr) {
    // Being inside the second window is enough to report the cell as inside, except under
    // kRelationBeyond, where only the query window decides.
    const bool viaSecond = second == 1 && (state == nullptr || state->relation != kRelationBeyond);
    *insideOut = (viaSecond || interior || Within(cell, window)) ? 1 : 0;
  }

  Advance(*this);
  return true;
}

bool SpatialIndex::SkipTo(uint32_t target) {
  while (active && !endsHere && node <= lastNode && node < target) {
    const uint32_t base = GridBase(*this);
    const uint32_t lastInWindow = base + (lastRow - 1) * perSide + (lastCol - 1);
    if (target > lastInWindow) {
      NextGrid(*this);
      continue;
    }
    // The target's row and column in this grid; the walk resumes at the
    // first cell of the window at or after it.
    const uint32_t i = target - base, targetRow = i / perSide + 1, targetCol = i % perSide + 1;
    if (targetRow > row) {
      row = targetRow;
      col = firstCol;
    }
    // Suppose base 15, four cells per side and a window of columns 2 to 3 and rows 1 to 3. Target
    // 22 is row 2, column 4, right of the window, so the walk resumes at row 3, column 2, which is
    // node 24.
    if (targetCol > col) {
      if (targetCol <= lastCol) {
        col = targetCol;
      } else if (row < lastRow) {
        ++row;
        col = firstCol;
      } else {
        NextGrid(*this);
        continue;
      }
    }
    node = base + (row - 1) * perSide + (col - 1);
  }
  if (node > lastNode || endsHere) active = 0;
  return active != 0;
}

bool SpatialIndex::NodeCell(uint32_t n, CellRect* cell) const {
  if (n < firstNode || n > lastNode || n < 1 || n > nodeCount) return false;
  if (n == 1) {
    *cell = extent;
    return true;
  }
  // The level is searched from the deepest up. In an index of depth 2 over 0 to 100, node 9 lies
  // below 15, so it is on level 1; it is at least 6, so it is shifted, and offset 3 with three
  // cells per row means column 0, row 1. The clipped cell is x 0 to 25, y 25 to 75.
  uint16_t k = depth;
  while (k > 1 && k > firstLevel && n < levelPrimary[k]) --k;
  if (n < levelPrimary[k]) return false;
  const bool isShifted = n >= levelShifted[k];
  const uint32_t perRow = (uint32_t(1) << k) + (isShifted ? 1 : 0);
  const uint32_t i = n - (isShifted ? levelShifted[k] : levelPrimary[k]);
  const uint32_t c = i % perRow, r = i / perRow;
  if (r >= perRow) return false;
  const int32_t w = int32_t((int64_t(extent.maxX) - extent.minX) >> k);
  const int32_t h = int32_t((int64_t(extent.maxY) - extent.minY) >> k);
  int64_t minX = int64_t(extent.minX) - (isShifted ? w >> 1 : 0) + int64_t(c) * w;
  int64_t minY = int64_t(extent.minY) - (isShifted ? h >> 1 : 0) + int64_t(r) * h;
  int64_t maxX = minX + w, maxY = minY + h;
  if (isShifted) {
    minX = std::max<int64_t>(minX, extent.minX);
    minY = std::max<int64_t>(minY, extent.minY);
    maxX = std::min<int64_t>(maxX, extent.maxX);
    maxY = std::min<int64_t>(maxY, extent.maxY);
  }
  *cell = {Clamp32(minX), Clamp32(minY), Clamp32(maxX), Clamp32(maxY)};
  return true;
}

// Keeps the pointer, not a copy, so the state must outlive its use by the walk; NextNode writes
// through its flag at each step. The ranges are computed here for the grid already entered, and
// EnterGrid does so for the later ones.
bool SpatialIndex::SetQueryState(const QueryState* s) {
  if (!active) return false;
  state = s;
  if (s != nullptr && s->flag != nullptr && s->relation != kRelationSame) {
    InsideRange(s->cells.minX, s->cells.maxX, originX, cellW, &insideFirstCol, &insideLastCol);
    InsideRange(s->cells.minY, s->cells.maxY, originY, cellH, &insideFirstRow, &insideLastRow);
  }
  return true;
}

}  // namespace ostrel
