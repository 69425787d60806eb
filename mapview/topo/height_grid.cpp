/*
 * Keeps a lattice of heights around a view, every Step-th sample in each direction, and
 * interpolates between them. Init takes one block for cells and tile keys; Setup then picks Step
 * and the lattice for a view, and Scroll moves it while reusing the cells that stay inside. Both
 * load cells through FillRequest, which clears them and copies heights in tile by tile from the
 * cache. Cells are stored as a ring in both directions, so after a scroll a cell's place depends
 * on ColumnOffset and RowOffset.
 */
#include "mapview/topo/height_grid.h"

#include <algorithm>
#include <cmath>

#include "frame/base/engine_alloc.h"

namespace ostrel {
namespace {


// The whole-sample bounding box of a view parallelogram.
struct WholeBox {
  int64_t X0, Y0, X1, Y1;
};
WholeBox WholeSamples(const SampleParallelogram& view) {
  const SampleBox b = view.Bounds();
  return {b.X0 >> 12, b.Y0 >> 12, CeilDivide(b.X1, kSampleOne), CeilDivide(b.Y1, kSampleOne)};
}

// A mesh increment: dividend / divisor, through 1/64 steps while the
// dividend is small enough.
int64_t Increment(int64_t dividend, int64_t divisor) {
  if (dividend > -33554431 && dividend < 33554431) return ((dividend * 64) / divisor) >> 6;
  return dividend / divisor;
}

// The first lattice point at or after start (lattice origin, step).
int64_t LatticeAtOrAfter(int64_t start, int64_t origin, int64_t step) {
  return origin + std::max<int64_t>(0, CeilDivide(start - origin, step)) * step;
}

}  // namespace

bool HeightGrid::Init(TopoScaleSet& set) {
  Free();
  const uint64_t bytes = uint64_t(std::clamp<int>(set.Memory[kMemoryGridKb], 1, kMaxGridMemoryKb)) * 1024;
  keyCapacity_ = size_t(set.Memory[kMemoryTiles]) + set.Memory[kMemoryStreams];
  const uint64_t keyBytes = keyCapacity_ * sizeof(uint32_t);
  // The first test comes first because the subtraction is unsigned and would wrap. A 64 KB block
  // with 100 keys leaves (65536 - 400) / 2 = 32568 cells.
  if (bytes < keyBytes || (bytes - keyBytes) / 2 < kMinGridCells) return false;
  CellsAvailable = uint32_t((bytes - keyBytes) / 2);
  block_ = EngineAlloc(size_t(bytes), 0);
  if (block_ == nullptr || !cache_.Init(set)) {
    Free();
    return false;
  }
  cells_ = static_cast<int16_t*>(block_);
  // The key list lies behind the last cell, never over it.
  keys_ = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(block_) + bytes - keyBytes);
  // Only the pointer is kept, so the set must stay alive while the grid uses it.
  set_ = &set;
  Columns = Rows = 0;
  Step = 1;
  ColumnOffset = RowOffset = 0;
  Wrapped = false;
  NoDataCheck = true;
  FillNoData();
  Cleared = true;
  return true;
}

void HeightGrid::Free() {
  cache_.Free();
  EngineFree(block_);
  block_ = nullptr;
  cells_ = nullptr;
  keys_ = nullptr;
  keyCapacity_ = 0;
  CellsAvailable = 0;
  set_ = nullptr;
}

void HeightGrid::SetTileSize(int32_t width, int32_t height) {
  TileWidth = std::max(width, 1);
  TileHeight = std::max(height, 1);
}

// Fills the whole budget, not just Columns x Rows, so the next Setup may choose any shape without
// clearing again.
void HeightGrid::FillNoData() { std::fill(cells_, cells_ + CellsAvailable, kNoElevation); }

// One subtraction is enough because column and offset are both below Columns: with 10 columns and
// offset 7, column 5 is stored at 2.
size_t HeightGrid::Index(int32_t column, int32_t row) const {
  if (!Wrapped) return size_t(column) + size_t(Columns) * row;
  int32_t c = column + ColumnOffset, r = row + RowOffset;
  if (c >= Columns) c -= Columns;
  if (r >= Rows) r -= Rows;
  return size_t(c) + size_t(Columns) * r;
}

int16_t HeightGrid::CellAt(int32_t column, int32_t row) const { return cells_[size_t(column) + size_t(Columns) * row]; }

int16_t HeightGrid::WrappedCellAt(int32_t column, int32_t row) const {
  const int32_t c = (column + ColumnOffset) % Columns, r = (row + RowOffset) % Rows;
  return cells_[size_t(c) + size_t(Columns) * r];
}

void HeightGrid::SetCell(int32_t column, int32_t row, int16_t height) { cells_[Index(column, row)] = height; }

bool HeightGrid::Setup(const SampleParallelogram& view) {
  if (cells_ == nullptr) return false;
  const WholeBox v = WholeSamples(view);
  const int64_t w = v.X1 - v.X0 + 1, h = v.Y1 - v.Y0 + 1;
  const uint64_t q = uint64_t(h + 1) * uint64_t(w + 1) / CellsAvailable;
  int64_t step = 1;
  // The step is the rounded-up root of q, and the loops correct the floating-point result. A view
  // of 1000 x 1000 samples with 32568 cells has q = 1001 * 1001 / 32568 = 30 and gets step 6.
  if (q > 1) {
    step = int64_t(std::sqrt(double(q)));
    while (uint64_t(step) * uint64_t(step) < q) ++step;
    while (step > 1 && uint64_t(step - 1) * uint64_t(step - 1) >= q) --step;
  }
  // Three points more than whole steps let the lattice reach past the view: 1000 / 6 + 3 = 169
  // points span 1008 samples. If that exceeds the budget, the step grows.
  int64_t columns = w / step + 3, rows = h / step + 3;
  while (uint64_t(columns) * uint64_t(rows) > CellsAvailable) {
    ++step;
    columns = w / step + 3;
    rows = h / step + 3;
  }
  Step = int32_t(step);
  Columns = int32_t(columns);
  Rows = int32_t(rows);
  // Centres the lattice on the view: for samples 0 to 999 it runs from -5 to 1003.
  X0 = int32_t(FloorDivide(v.X0 + v.X1 - (columns - 1) * step, 2));
  Y0 = int32_t(FloorDivide(v.Y0 + v.Y1 - (rows - 1) * step, 2));
  X1 = int32_t(X0 + (columns - 1) * step);
  Y1 = int32_t(Y0 + (rows - 1) * step);
  ColumnOffset = RowOffset = 0;
  Wrapped = false;
  if (!Cleared) {
    FillNoData();
    Cleared = true;
  }
  // Without a scale, or with the view off it, Setup still succeeds and leaves the cells without
  // data.
  const TopoScale* scale = set_->CurrentScale();
  if (scale != nullptr && scale->Overlaps(view.Bounds())) return FillRequest(X0, Y0, X1, Y1);
  return true;
}

// Step, Columns and Rows stay as Setup chose them, so a larger view needs Setup instead.
bool HeightGrid::Scroll(const SampleParallelogram& view) {
  if (cells_ == nullptr || Columns == 0 || Rows == 0) return false;
  const WholeBox v = WholeSamples(view);
  const bool overlapped = X0 <= v.X1 && v.X0 <= X1 && Y0 <= v.Y1 && v.Y0 <= Y1;
  // Whole steps along one axis: positive towards higher samples.
  auto steps = [&](int64_t r0, int64_t r1, int64_t v0, int64_t v1) -> int64_t {
    // Moves the lagging edge just past the view: edge 1003, view end 1010 and step 6 give 7 / 6 +
    // 1 = 2 steps, to 1015. An edge level with the view's also moves.
    if (r0 < v0 && r1 <= v1) return (v1 - r1) / Step + 1;
    if (r0 >= v0) return -((r0 - v0) / Step + 1);
    return 0;
  };
  const int64_t kx = steps(X0, X1, v.X0, v.X1), ky = steps(Y0, Y1, v.Y0, v.Y1);
  if (kx == 0 && ky == 0) return true;
  const int32_t oldX0 = X0, oldX1 = X1, oldY0 = Y0, oldY1 = Y1;
  auto move = [](int32_t value, int64_t k, int32_t step) {
    return int32_t(std::clamp<int64_t>(value + k * step, -kSampleLimit, kSampleLimit));
  };
  X0 = move(X0, kx, Step);
  X1 = move(X1, kx, Step);
  Y0 = move(Y0, ky, Step);
  Y1 = move(Y1, ky, Step);
  if (!overlapped) {
    ColumnOffset = RowOffset = 0;
    Wrapped = false;
    return FillRequest(X0, Y0, X1, Y1);
  }
  // Turning the ring start by kx lets kept cells stay where they are. The second % handles
  // negative moves: -2 with 169 columns becomes 167.
  ColumnOffset = int32_t(((ColumnOffset + kx) % Columns + Columns) % Columns);
  RowOffset = int32_t(((RowOffset + ky) % Rows + Rows) % Rows);
  Wrapped = true;
  bool ok = true;
  if (ky > 0) ok = FillRequest(X0, oldY1 + Step, X1, Y1);
  if (ky < 0) ok = FillRequest(X0, Y0, X1, oldY0 - Step);
  // The row strips span the full new width, so the column strips take only rows that old and new
  // share, and corners are not loaded twice.
  const int32_t shared0 = std::max(oldY0, Y0), shared1 = std::min(oldY1, Y1);
  if (ok && shared0 <= shared1) {
    if (kx > 0) ok = FillRequest(oldX1 + Step, shared0, X1, shared1);
    if (kx < 0) ok = FillRequest(X0, shared0, oldX0 - Step, shared1);
  }
  return ok;
}

bool HeightGrid::FillRequest(int32_t rx0, int32_t ry0, int32_t rx1, int32_t ry1) {
  if (cells_ == nullptr || set_ == nullptr) return false;
  Cleared = false;
  // The lattice points of the request inside the grid.
  const int64_t x0 = LatticeAtOrAfter(std::max(rx0, X0), X0, Step);
  const int64_t y0 = LatticeAtOrAfter(std::max(ry0, Y0), Y0, Step);
  const int64_t x1 = std::min(rx1, X1), y1 = std::min(ry1, Y1);
  if (x0 > x1 || y0 > y1) return true;
  request_[0] = int32_t(x0);
  request_[1] = int32_t(y0);
  request_[2] = int32_t(x1);
  request_[3] = int32_t(y1);
  // Cleared first, because reused ring cells still hold heights of samples that scrolled out, and
  // points outside the scale's tiles get no other write.
  for (int64_t y = y0; y <= y1; y += Step) {
    for (int64_t x = x0; x <= x1; x += Step) {
      SetCell(int32_t((x - X0) / Step), int32_t((y - Y0) / Step), kNoElevation);
      ++CellsFilled;
    }
  }
  const TopoScale* scale = set_->CurrentScale();
  if (scale == nullptr) return false;
  // The tiles of the scale that hold lattice points of the request.
  auto firstTile = [&](int64_t from, int64_t origin, int64_t last, int32_t size, int32_t lastTile) -> int64_t {
    const int64_t p = LatticeAtOrAfter(from, origin, Step);
    if (p > last) return -1;
    const int64_t t = FloorDivide(p, size);
    return t > lastTile ? -1 : t;
  };
  const int32_t lastColumn = scale->Tiles.LastColumn, lastRow = scale->Tiles.LastRow;
  auto nextColumn = [&](int64_t t) { return firstTile(std::max<int64_t>(t * TileWidth, x0), x0, x1, TileWidth, lastColumn); };
  auto nextRow = [&](int64_t t) { return firstTile(std::max<int64_t>(t * TileHeight, y0), y0, y1, TileHeight, lastRow); };
  auto inRequest = [&](int64_t c, int64_t r) {
    const int64_t cx = LatticeAtOrAfter(std::max<int64_t>(c * TileWidth, x0), x0, Step);
    const int64_t ry = LatticeAtOrAfter(std::max<int64_t>(r * TileHeight, y0), y0, Step);
    return c >= 1 && r >= 1 && c <= lastColumn && r <= lastRow && cx <= std::min<int64_t>(x1, (c + 1) * TileWidth - 1) &&
           ry <= std::min<int64_t>(y1, (r + 1) * TileHeight - 1);
  };
  // Cached tiles first, so that the reads that follow cannot push them out.
  size_t cached = cache_.ListCachedTiles(keys_, keyCapacity_);
  // Sorted for the binary_search below, with repeats dropped so that no tile is copied twice. The
  // row is in the high half: row 2, column 5 is 131077.
  std::sort(keys_, keys_ + cached);
  cached = size_t(std::unique(keys_, keys_ + cached) - keys_);
  for (size_t i = 0; i < cached; ++i) {
    const int32_t c = int32_t(keys_[i] & 0xFFFF), r = int32_t(keys_[i] >> 16);
    if (inRequest(c, r) && !CopyTile(c, r)) return false;
  }
  for (int64_t r = nextRow(1); r >= 0; r = nextRow(r + 1)) {
    for (int64_t c = nextColumn(1); c >= 0; c = nextColumn(c + 1)) {
      if (std::binary_search(keys_, keys_ + cached, TileKey(int32_t(c), int32_t(r)))) continue;
      if (!CopyTile(int32_t(c), int32_t(r))) return false;
    }
  }
  return true;
}

// Relies on request_, set by FillRequest, to stay inside the grid. Only kTileNoScale fails; with
// other results but kTileLoaded the cells get kNoElevation and the filling goes on.
bool HeightGrid::CopyTile(int32_t column, int32_t row) {
  const int16_t* tile = nullptr;
  const int result = cache_.LoadTile(column, row, &tile);
  if (result == kTileNoScale) return false;
  const int64_t tx0 = int64_t(column) * TileWidth, ty0 = int64_t(row) * TileHeight;
  const int64_t xs = LatticeAtOrAfter(std::max<int64_t>(tx0, request_[0]), X0, Step);
  const int64_t ys = LatticeAtOrAfter(std::max<int64_t>(ty0, request_[1]), Y0, Step);
  const int64_t xe = std::min<int64_t>(tx0 + TileWidth - 1, request_[2]);
  const int64_t ye = std::min<int64_t>(ty0 + TileHeight - 1, request_[3]);
  for (int64_t y = ys; y <= ye; y += Step) {
    for (int64_t x = xs; x <= xe; x += Step) {
      const int16_t h = result == kTileLoaded ? tile[(x - tx0) + (y - ty0) * TileWidth] : kNoElevation;
      SetCell(int32_t((x - X0) / Step), int32_t((y - Y0) / Step), h);
    }
  }
  return true;
}

// x and y count cells from the first lattice point in steps of 1/4096, and the result is the cell
// height times 4096.
int32_t HeightGrid::Interpolate(int64_t x, int64_t y) const {
  if (cells_ == nullptr || x < 0 || y < 0) return kNoHeight;
  const int64_t c = x >> 12, r = y >> 12;
  const int64_t fx = x & 4095, fy = y & 4095;
  if (c >= Columns || r >= Rows) return kNoHeight;
  // The next cell is needed only with a fraction towards it.
  const int64_t c1 = c + 1 < Columns ? c + 1 : (fx == 0 ? c : -1);
  const int64_t r1 = r + 1 < Rows ? r + 1 : (fy == 0 ? r : -1);
  if (c1 < 0 || r1 < 0) return kNoHeight;
  const int64_t h00 = Cell(int32_t(c), int32_t(r)), h10 = Cell(int32_t(c1), int32_t(r));
  const int64_t h01 = Cell(int32_t(c), int32_t(r1)), h11 = Cell(int32_t(c1), int32_t(r1));
  // All four corners count, even one whose weight is 0. Without the check, -16192 would be blended
  // in as a height.
  if (NoDataCheck && (h00 == kNoElevation || h10 == kNoElevation || h01 == kNoElevation || h11 == kNoElevation))
    return kNoHeight;
  // The first shift leaves 5 fraction bits and the last one 12: with 100 at all corners, 3200 and
  // then 409600.
  const int64_t left = (h00 * (4096 - fy) + h01 * fy) >> 7;
  const int64_t right = (h10 * (4096 - fy) + h11 * fy) >> 7;
  return int32_t((left * (4096 - fx) + right * fx) >> 5);
}

// values needs room for columns x rows results and, with centres, (columns - 1) x (rows - 1) more
// behind them: 5 x 4 writes 20 and then 12.
void HeightGrid::SampleMesh(const SampleParallelogram& area, int32_t columns, int32_t rows, int32_t* values,
                            bool centres) const {
  const int64_t step = Step;
  const int64_t ox = (int64_t(area.X) - int64_t(X0) * kSampleOne) / step;
  const int64_t oy = (int64_t(area.Y) - int64_t(Y0) * kSampleOne) / step;
  // The edge vectors are split over the gaps between points. A single column or row has no gap,
  // and the 1 avoids a division by zero.
  const int64_t across = columns > 1 ? (columns - 1) * step : 1, down = rows > 1 ? (rows - 1) * step : 1;
  const int64_t ax = Increment(area.AX, across), ay = Increment(area.AY, across);
  const int64_t bx = Increment(area.BX, down), by = Increment(area.BY, down);
  int32_t* out = values;
  for (int32_t j = 0; j < rows; ++j) {
    for (int32_t i = 0; i < columns; ++i) *out++ = Interpolate(ox + i * ax + j * bx, oy + i * ay + j * by);
  }
  if (!centres) return;
  const int64_t cx = ox + ax / 2 + bx / 2, cy = oy + ay / 2 + by / 2;
  for (int32_t j = 0; j + 1 < rows; ++j) {
    for (int32_t i = 0; i + 1 < columns; ++i) *out++ = Interpolate(cx + i * ax + j * bx, cy + i * ay + j * by);
  }
}

}  // namespace ostrel
