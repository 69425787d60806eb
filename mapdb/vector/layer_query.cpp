// The record side of a layer query: the index walk over the cells that
// touch the window, and per record the box test against the window.
#include <algorithm>

#include "mapdb/vector/block_cache.h"
#include "mapdb/vector/layer_file.h"
#include "mapdb/vector/record_block.h"
#include "mapdb/vector/spatial_index.h"

namespace ostrel {
namespace {

MapWindow Clip(const MapWindow& w, const MapWindow& e) {
  return {std::max(w.minX, e.minX), std::min(w.maxX, e.maxX), std::max(w.minY, e.minY), std::min(w.maxY, e.maxY)};
}

bool WithinWindow(const MapWindow& inner, const MapWindow& outer) {
  return inner.minX >= outer.minX && inner.maxX <= outer.maxX && inner.minY >= outer.minY && inner.maxY <= outer.maxY;
}

bool Equal(const MapWindow& a, const MapWindow& b) {
  return a.minX == b.minX && a.maxX == b.maxX && a.minY == b.minY && a.maxY == b.maxY;
}

// Works in 64 bits because the difference of two 32-bit coordinates can leave their range:
// 2000000000 minus -2000000000 is 4000000000.
void Relative(const CellRect& r, const CellRect& cell, int64_t out[4]) {
  out[0] = int64_t(r.minX) - cell.minX;
  out[1] = int64_t(r.minY) - cell.minY;
  out[2] = int64_t(r.maxX) - cell.minX;
  out[3] = int64_t(r.maxY) - cell.minY;
}

}  // namespace

// With scale 0.5 and offset 10, map x 12.3 becomes 4.6 and rounds to 5. The accepted scales are
// positive, so minimum and maximum keep their order; a window beyond the extent collapses onto its
// edge.
CellRect LayerFile::WindowToCells(const MapWindow& w) const {
  const CellRect& e = header.intExtent;
  auto x = [&](double v) { return std::clamp(MapToLayer(v, header.scaleX, header.offsetX), e.minX, e.maxX); };
  auto y = [&](double v) { return std::clamp(MapToLayer(v, header.scaleY, header.offsetY), e.minY, e.maxY); };
  return {x(w.minX), y(w.minY), x(w.maxX), y(w.maxY)};
}

bool LayerFile::BeginQuery(const MapWindow& w) {
  // A running query keeps its walk: nested queries on one layer are refused.
  if (queryActive || index == nullptr || unusable) return false;
  const CellRect cells = WindowToCells(w);
  index->StopWalk();
  if (!index->BeginWalk(cells)) return false;
  if (!EnsureOpen()) {
    index->StopWalk();
    return false;
  }
  block = nullptr;
  node = lastReturnedNode = 0;
  slot = 0;
  record = nullptr;
  cell = CellRect{};
  std::fill(relWindow, relWindow + 4, 0);
  std::fill(relSecond, relSecond + 4, 0);
  cellInside = secondInside = 0;
  queryActive = 1;
  window = w;
  windowCells = cells;
  state = QueryState{w, cells, MapWindow{}, kRelationSame, nullptr};
  SetCurrentLayerContext(this);
  return true;
}

bool LayerFile::SetQueryState(const QueryState& s) {
  if (!queryActive) return false;
  const MapWindow& extent = header.mapExtent;
  if (!Overlaps(s.window, extent)) return false;
  QueryState next = s;
  next.window = Clip(s.window, extent);
  // A relation of kRelationSame is taken from the caller as it is; other values are worked out
  // anew from the clipped window.
  if (next.relation != kRelationSame) {
    next.relation = Equal(next.window, window)          ? kRelationSame
                    : WithinWindow(next.window, window) ? kRelationInside
                                                        : kRelationBeyond;
  }
  next.cells = WindowToCells(next.window);
  const QueryState previous = state;
  // The index receives a pointer to the member, so the new state is stored before the call and put
  // back if the index refuses it.
  state = next;
  if (!index->SetQueryState(&state)) {
    state = previous;
    return false;
  }
  return true;
}

// Resumes where the last call stopped: first the remaining slots of the pinned block, then the
// next block of the walk. Slot 0 stands for the place before the first slot, and NextUsedSlot
// returns 0 when none is left.
bool LayerFile::NextRecord(const uint8_t** recordOut, uint32_t* nodeOut, uint32_t* slotOut) {
  if (!queryActive) return false;
  SetCurrentLayerContext(this);
  if (store == nullptr || index == nullptr) {
    EndQuery();
    return false;
  }
  for (;;) {
    if (block != nullptr) {
      const uint32_t next = block->NextUsedSlot(slot);
      if (next != 0) {
        slot = next;
        const uint8_t* r = block->GetRecord(next);
        if (r == nullptr) continue;
        int32_t box[4];
        RecordBox(r, box);
        // The box and the window are both relative to the cell origin. A cell marked as inside the
        // window needs no test, and touching edges count as a hit.
        const bool passes = cellInside || (box[0] <= relWindow[2] && box[2] >= relWindow[0] && box[1] <= relWindow[3] &&
                                           box[3] >= relWindow[1]);
        if (!passes) continue;
        if (state.flag != nullptr && secondInside == 0) {
          *state.flag =
              (box[0] >= relSecond[0] && box[2] <= relSecond[2] && box[1] >= relSecond[1] && box[3] <= relSecond[3])
                  ? 1
                  : 0;
        }
        record = r;
        lastReturnedNode = node;
        handedNode = node;
        if (recordOut != nullptr) *recordOut = r;
        if (nodeOut != nullptr) *nodeOut = node;
        if (slotOut != nullptr) *slotOut = next;
        return true;
      }
      --block->pins;
      block = nullptr;
    }
    // The next node of the walk that the locator lists: the walk skips the
    // cells in between, so its cost follows the blocks, not the cells.
    uint32_t n = 0;
    CellRect c{};
    uint16_t inside = 0;
    RecordBlock* found = nullptr;
    for (;;) {
      uint32_t listed = 0;
      // The query ends when the walk is over, no further node is listed, or the skip is refused. A
      // listed node below the pending one also ends it, so the walk cannot turn back.
      if (!index->active || !store->NextListedNode(index->PendingNode(), &listed) || listed < index->PendingNode() ||
          !index->SkipTo(listed)) {
        EndQuery();
        return false;
      }
      if (index->PendingNode() != listed) continue;  // that node lies outside the window
      if (!index->NextNode(&n, &c, &inside)) {
        EndQuery();
        return false;
      }
      ++busy;
      const bool fetched = store->FetchBlock(n, &found, true);
      --busy;
      // A block that cannot be fetched is passed over and the walk goes on.
      if (fetched && found != nullptr) break;
    }
    block = found;
    ++block->pins;
    node = n;
    cell = c;
    cellInside = inside;
    slot = 0;
    // For a cell starting at x 100 and a window from 120 to 150, the relative range is 20 to 50; a
    // box from 45 to 60 passes, as 45 is at most 50 and 60 at least 20.
    Relative(windowCells, cell, relWindow);
    CurrentLayerContext().cell = cell;
    // A nonzero flag here answers for the whole cell, so the per-record comparison is skipped and
    // the flag stays as it is.
    secondInside = state.flag != nullptr ? *state.flag : 0;
    if (state.relation == kRelationSame) {
      std::copy(relWindow, relWindow + 4, relSecond);
    } else {
      Relative(state.cells, cell, relSecond);
    }
  }
}

// The cache stays filled and handedNode is kept, so a DecodePin made afterwards can find the last
// record's block while it is still cached.
void LayerFile::EndQuery() {
  queryActive = 0;
  if (index != nullptr) index->StopWalk();
  if (block != nullptr && block->pins > 0) --block->pins;
  block = nullptr;
}

}  // namespace ostrel
