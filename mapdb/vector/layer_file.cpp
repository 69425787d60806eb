/*
 * Reads a vector layer's header, opens its block store and cache on demand, and hands out raw
 * records by node and slot. Creation closes the streams again once the header is accepted; a later
 * fetch or query reopens them through EnsureOpen, which skips that work while the cache, store and
 * data stream are in place. A failure marks the layer unusable, and later opens carry the mark
 * along. Handing out a record also updates the shared layer context with the grid and the record's
 * cell. Purging evicts blocks and locator pages, while pins and the busy count hold back what is
 * in use.
 */
#include "mapdb/vector/layer_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/base/byte_order.h"
#include "frame/device/device_hooks.h"
#include "mapdb/containers/data_file_stream.h"
#include "mapdb/vector/block_cache.h"
#include "mapdb/vector/engine_object.h"
#include "mapdb/vector/map_collection.h"
#include "mapdb/vector/record_block.h"
#include "mapdb/vector/record_locator.h"
#include "mapdb/vector/spatial_index.h"

namespace ostrel {
namespace {

MapWindow LoadMapExtent(const uint8_t* p) {
  return {LoadF32Le(p), LoadF32Le(p + 4), LoadF32Le(p + 8), LoadF32Le(p + 12)};
}

CellRect LoadIntExtent(const uint8_t* p) {
  return {LoadI32Le(p), LoadI32Le(p + 4), LoadI32Le(p + 8), LoadI32Le(p + 12)};
}

bool UsableStream(const SubfileStream* s) { return s != nullptr && s->error == 0; }

void Unpin(RecordBlock* block) {
  if (block != nullptr && block->pins > 0) --block->pins;
}

}  // namespace

LayerContext& CurrentLayerContext() {
  static LayerContext context{};
  return context;
}

void SetCurrentLayerContext(LayerFile* file) {
  LayerContext& c = CurrentLayerContext();
  c.scaleX = file->header.scaleX;
  c.scaleY = file->header.scaleY;
  c.offsetX = file->header.offsetX;
  c.offsetY = file->header.offsetY;
  c.typeCode = file->header.typeCode;
  c.version = file->header.version;
  c.cell = file->cell;
  c.file = file;
}

// Both layouts fit in the 88 header bytes: layout A ends at offset 86 and layout B at 85. The
// version stored here is the raw one, and ReadHeader replaces it once the layout bit is stripped.
void LayerFile::ParseHeader(const uint8_t* b, bool layoutB) {
  LayerFileHeader& h = header;
  std::memcpy(h.magic, b, 4);
  h.version = LoadU32Le(b + 4);
  if (layoutB) {
    h.scaleX = LoadF64Le(b + 8);
    h.scaleY = LoadF64Le(b + 16);
    h.offsetX = LoadF32Le(b + 24);
    h.offsetY = LoadF32Le(b + 28);
    h.intExtent = LoadIntExtent(b + 32);
    h.mapExtent = LoadMapExtent(b + 48);
    h.contentCount = LoadU32Le(b + 64);
    h.largestBlock = LoadU32Le(b + 68);
    h.firstNode = LoadU32Le(b + 72);
    h.lastNode = LoadU32Le(b + 76);
    h.depth = LoadU16Le(b + 80);
    h.layerId = LoadU16Le(b + 82);
    h.typeCode = b[84];
  } else {
    h.layerId = LoadU16Le(b + 8);
    h.mapExtent = LoadMapExtent(b + 10);
    h.depth = LoadU16Le(b + 26);
    h.contentCount = LoadU32Le(b + 28);
    h.scaleX = LoadF64Le(b + 32);
    h.scaleY = LoadF64Le(b + 40);
    h.offsetX = LoadF32Le(b + 48);
    h.offsetY = LoadF32Le(b + 52);
    h.intExtent = LoadIntExtent(b + 56);
    h.typeCode = b[72];
    h.largestBlock = LoadU32Le(b + 74);
    h.firstNode = LoadU32Le(b + 78);
    h.lastNode = LoadU32Le(b + 82);
  }
}

LayerFile* LayerFile::Create(SubfileStream* lay, SubfileStream* clt, MapLayer* owner) {
  auto* file = EngineNew<LayerFile>();
  if (file == nullptr) return nullptr;
  file->lay = lay;
  file->clt = clt;
  file->owner = owner;
  file->cacheLimit = kDefaultBlockCacheLimit;
  file->unusable = 1;
  file->ReadHeader();
  if (!file->unusable) file->CloseFiles();
  return file;
}

void LayerFile::Destroy(LayerFile* file) {
  if (file == nullptr) return;
  file->CloseFiles();
  DestroySpatialIndex(file->index);
  // The shared context outlives the layer, so its pointer to this file is cleared before the
  // memory goes.
  if (CurrentLayerContext().file == file) CurrentLayerContext().file = nullptr;
  EngineDelete(file);
}

void LayerFile::ReadHeader() {
  header = LayerFileHeader{};
  header.lastNode = 0xFFFFFFFF;
  header.typeCode = 255;
  unusable = 1;
  if (lay == nullptr) return;
  if (!lay->IsOpen()) SubfileStream::Open(lay);
  if (lay->error != 0) return;
  uint8_t bytes[kLayerHeaderSize];
  if (SubfileStream::Read(lay, 0, 0, sizeof bytes, bytes) != int64_t(sizeof bytes)) return;
  if (std::memcmp(bytes, kLayerMagic, 4) != 0) return;
  uint32_t version = LoadU32Le(bytes + 4);
  // Layout B needs both the map flag and bit 31. With the flag off, a version that has the bit set
  // keeps it and is then rejected by the test for versions above 1.
  const bool layoutB = GetMapLayoutFlag() != 0 && (version & kLayoutBFlag) != 0;
  ParseHeader(bytes, layoutB);
  if (layoutB) version &= ~kLayoutBFlag;
  header.version = version;
  if (version > 1) return;
  // The grid must map integers to finite map units.
  if (!(header.scaleX > 0.0) || !(header.scaleY > 0.0) || !std::isfinite(header.scaleX) ||
      !std::isfinite(header.scaleY) || !std::isfinite(header.offsetX) || !std::isfinite(header.offsetY)) {
    return;
  }
  const CellRect& e = header.intExtent;
  index = CreateSpatialIndex(e.minX, e.minY, e.maxX, e.maxY, header.depth);
  if (index == nullptr) return;
  // A node range that the index refuses is replaced by the full range from 1 to the node count, so
  // a bad range alone does not reject the layer.
  if (!index->SetNodeRange(header.firstNode, header.lastNode)) {
    header.firstNode = 1;
    header.lastNode = index->nodeCount;
    index->SetNodeRange(1, index->nodeCount);
  }
  int64_t size = SubfileStream::Seek(lay, 2, 0);
  if (size < 0 || size >= kSubfileStreamUnusable) return;
  layFileSize = uint64_t(size);
  if (header.contentCount == 0) header.largestBlock = 0;
  // No block can be larger than the file holds after its header.
  header.largestBlock = uint32_t(std::min<uint64_t>(header.largestBlock, layFileSize - kLayerHeaderSize));
  unusable = 0;
}

bool LayerFile::EnsureOpen() {
  if (owner != nullptr) owner->MarkUsed();
  if (cache != nullptr && store != nullptr && lay != nullptr && lay->IsOpen()) return !unusable;
  // Allocations made while opening can start a purge; the busy count makes CanRelease false, so
  // the purge does not close this layer halfway through.
  ++busy;
  OpenFiles();
  --busy;
  return !unusable;
}

void LayerFile::OpenFiles() {
  if (lay != nullptr && !lay->IsOpen()) SubfileStream::Open(lay);
  if (clt != nullptr && !clt->IsOpen()) SubfileStream::Open(clt);
  if (UsableStream(lay) && UsableStream(clt)) {
    if (store == nullptr) {
      store = CreateBlockStore(lay, clt, header.firstNode, header.lastNode, true);
      if (store != nullptr) {
        store->fileSize = layFileSize;
        store->largestBlock = header.largestBlock;
      }
    }
    if (store != nullptr && cache == nullptr) {
      cache = CreateBlockCache(store, cacheLimit);
      if (cache != nullptr) cacheLimit = std::max<uint16_t>(cache->limit, 1);
    }
  }
  const bool failed = unusable || !UsableStream(lay) || !UsableStream(clt) || cache == nullptr || cache->error != 0 ||
                      store == nullptr || store->locator == nullptr || store->error != 0;
  unusable = failed ? 1 : 0;
  // The locator stream is closed after success and failure alike, which is why EnsureOpen tests
  // just the data stream.
  if (clt != nullptr) SubfileStream::Close(clt);
}

void LayerFile::CloseFiles() {
  // The pin is released while the block still exists; after that the cache goes before the store
  // it was created on. The header and index stay, so the layer can be opened again.
  if (block != nullptr) Unpin(block);
  block = nullptr;
  handedNode = 0;
  record = nullptr;
  DestroyBlockCache(cache);
  cache = nullptr;
  DestroyBlockStore(store);
  store = nullptr;
  SubfileStream::Close(lay);
  SubfileStream::Close(clt);
}

void LayerFile::ReleaseIfIdle() {
  if (!queryActive) CloseFiles();
}

// Zero leaves the stored limit alone while no cache is open, and asks an open cache for a limit of
// 1.
void LayerFile::SetCacheLimit(uint16_t n) {
  if (n != cacheLimit && n > 0) cacheLimit = n;
  if (cache != nullptr) {
    cache->SetLimit(n == 0 ? 1 : n);
    cacheLimit = cache->limit;
  }
}

const uint8_t* LayerFile::FetchRecord(uint32_t n, uint32_t s) {
  if (unusable || n < header.firstNode || n > header.lastNode || !EnsureOpen()) return nullptr;
  RecordBlock* b = nullptr;
  ++busy;
  const bool fetched = store->FetchBlock(n, &b, true);
  --busy;
  if (!fetched) return nullptr;
  // A failed fetch just means no record, while a successful one without a block marks the layer
  // unusable.
  if (b == nullptr) {
    unusable = 1;
    return nullptr;
  }
  const uint8_t* r = b->GetRecord(s);
  if (r == nullptr) return nullptr;
  SetCurrentLayerContext(this);
  CellRect c;
  if (!index->NodeCell(n, &c)) {
    unusable = 1;
    return nullptr;
  }
  // This must follow SetCurrentLayerContext, which has just stored the query's cell; the record
  // belongs to the cell of its own node.
  CurrentLayerContext().cell = c;
  handedNode = n;
  return r;
}

uint32_t LayerFile::CacheBytes() const {
  uint32_t bytes = cache != nullptr ? cache->bytes : 0;
  if (store != nullptr && store->locator != nullptr) bytes += store->locator->Bytes();
  return bytes;
}

uint32_t LayerFile::Purge(uint32_t wanted, uint16_t keep) {
  if (cache == nullptr || store == nullptr || store->changing != 0) return 0;
  RecordLocator* locator = store->locator;
  uint32_t freed = 0;
  auto evictBlock = [&]() {
    uint32_t bytes = cache->EvictOldest();
    freed += bytes;
    return bytes != 0;
  };
  if (locator == nullptr || locator->form != kLocatorPaged || locator->LoadedPages() <= keep) {
    if (cache->bytes < wanted && keep == 0) {
      while (evictBlock()) {
      }
    } else {
      while (freed < wanted && cache->count > keep && evictBlock()) {
      }
    }
    return freed;
  }
  // Blocks and locator pages in turn, the larger holder first.
  while (freed < wanted) {
    bool progress = false;
    auto pagesCanGo = [&] { return locator->LoadedPages() > keep; };
    auto blocksCanGo = [&] { return cache->count > keep && cache->HasEvictable(); };
    // With 300 bytes of blocks and 200 of pages, blocks go until they hold less than the pages,
    // and then the page loop takes over. On a tie blocks go first.
    if (blocksCanGo() && (cache->bytes >= locator->Bytes() || !pagesCanGo())) {
      while (freed < wanted && cache->count > keep) {
        if (pagesCanGo() && cache->bytes < locator->Bytes()) break;
        if (!evictBlock()) break;
        progress = true;
      }
    }
    if (freed < wanted && pagesCanGo() && (locator->Bytes() > cache->bytes || !blocksCanGo())) {
      while (freed < wanted && pagesCanGo()) {
        if (blocksCanGo() && locator->Bytes() <= cache->bytes) break;
        freed += locator->EvictPage();
        progress = true;
      }
    }
    // Neither side could give anything, so another round would loop forever.
    if (!progress) break;
  }
  return freed;
}

// Pins the block of the last node handed out, if it is still cached, so that a purge leaves the
// record's bytes in place during decoding. The layer's own count also holds back closing the
// files. A null file makes the pin do nothing.
DecodePin::DecodePin(LayerFile* file) : file_(file), block_(nullptr) {
  if (file_ == nullptr) return;
  ++file_->decodePins;
  if (file_->store != nullptr && file_->handedNode != 0) block_ = file_->store->CachedBlock(file_->handedNode);
  if (block_ != nullptr) ++block_->pins;
}

DecodePin::~DecodePin() {
  if (file_ == nullptr) return;
  --file_->decodePins;
  Unpin(block_);
}

}  // namespace ostrel
