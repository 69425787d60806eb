// A grid of 16-bit height cells over the view, sampling the tiles of the
// current scale every Step samples: cell (c, r) holds the sample at
// (X0 + c x Step, Y0 + r x Step). The grid is set up for a view (its step
// chosen so that it fits its memory and covers the view with a margin) and
// scrolled in whole steps while the view pans: the cells are reused through
// wrap-around offsets and only the newly exposed strips are read.
//
// Heights are raw tile samples; -16192 means no data. Interpolated heights
// and positions in cells carry 12 fraction bits. Positions outside the grid
// give no data. GUI thread only; the cells and the list of cached tile keys
// are allocated once, in one block of the configured grid memory, the key
// list at its end.
#pragma once
#include <cstddef>
#include <cstdint>

#include "mapview/topo/elevation_tile_cache.h"
#include "mapview/topo/topo_scale.h"

namespace ostrel {

inline constexpr int32_t kNoHeight = int32_t(kNoElevation) * 4096;
inline constexpr uint32_t kMinGridCells = 100;

class HeightGrid {
 public:
  HeightGrid() = default;
  ~HeightGrid() { Free(); }
  HeightGrid(const HeightGrid&) = delete;
  HeightGrid& operator=(const HeightGrid&) = delete;

  // Allocates the cells (grid memory less the key list of the first two
  // caches, at least 100 cells) and the tile cache; false when either fails.
  bool Init(TopoScaleSet& set);
  void Free();
  void SetTileSize(int32_t width, int32_t height);
  // A grid centred on the view's whole-sample bounding box, filled when the
  // current scale's files overlap the view.
  bool Setup(const SampleParallelogram& view);
  // Moves the grid in whole steps until it covers the view's bounding box
  // and fills the new strips (everything when the old grid and the view did
  // not overlap).
  bool Scroll(const SampleParallelogram& view);
  // Fills the lattice cells inside a rectangle of samples (clipped to the
  // grid): tiles in the caches first, then the others row by row. False when
  // no scale is selected.
  bool FillRequest(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  bool CopyTile(int32_t column, int32_t row);
  // Heights with 12 fraction bits at the columns x rows points of a mesh
  // area (its edges span all columns and all rows), row by row; with
  // centres, the (columns - 1) x (rows - 1) cell centres follow.
  void SampleMesh(const SampleParallelogram& area, int32_t columns, int32_t rows, int32_t* values,
                  bool centres) const;
  // The height at a position in cells (12 fraction bits), bilinear; no data
  // (kNoHeight) outside the grid or, while the check is on, next to a cell
  // without data.
  int32_t Interpolate(int64_t x, int64_t y) const;
  int16_t CellAt(int32_t column, int32_t row) const;         // plain accessor
  int16_t WrappedCellAt(int32_t column, int32_t row) const;  // with the offsets
  int16_t Cell(int32_t column, int32_t row) const { return Wrapped ? WrappedCellAt(column, row) : CellAt(column, row); }
  void SetCell(int32_t column, int32_t row, int16_t height);

  ElevationTileCache& Cache() { return cache_; }
  const TopoScaleSet* Set() const { return set_; }
  bool Ready() const { return cells_ != nullptr; }

  // The grid rectangle in samples, its lattice and wrap-around state.
  int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  int32_t Columns = 0, Rows = 0, Step = 1;
  int32_t TileWidth = kElevationTileSide, TileHeight = kElevationTileSide;
  int32_t ColumnOffset = 0, RowOffset = 0;
  bool Wrapped = false;
  bool NoDataCheck = true;
  bool Cleared = false;
  uint32_t CellsAvailable = 0;
  // Cells covered by fill requests so far (tests and benchmarks).
  uint64_t CellsFilled = 0;

 private:
  size_t Index(int32_t column, int32_t row) const;
  void FillNoData();
  TopoScaleSet* set_ = nullptr;
  int16_t* cells_ = nullptr;
  uint32_t* keys_ = nullptr;
  size_t keyCapacity_ = 0;
  void* block_ = nullptr;
  int32_t request_[4] = {};
  ElevationTileCache cache_;
};

}  // namespace ostrel
