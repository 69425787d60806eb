/*
 * Finds, reads and keeps decoded record blocks by node number. A fetch first searches the sorted
 * array; on a miss it asks the locator for offset and size, reads the block, lists it in the array
 * and, when touched, links it at the head of the cache's ring after making room. Array and ring
 * share the same block pointers, so removal has to update both before the block is freed. A cache
 * must be destroyed before its store, because emptying it edits the store's array.
 */
#include "mapdb/vector/block_cache.h"

#include <algorithm>

#include "frame/base/engine_alloc.h"
#include "mapdb/vector/record_block.h"
#include "mapdb/vector/record_locator.h"
#include "mapdb/vector/sorted_array.h"

namespace ostrel {
namespace {

// The node must stay the first member: EntryHasNode reads the start of a key as a node number,
// while CompareEntries reads the same key as a whole entry.
struct BlockEntry {
  uint32_t node;
  RecordBlock* block;
};

int EntryHasNode(const void* element, const void* key) {
  return static_cast<const BlockEntry*>(element)->node == *static_cast<const uint32_t*>(key);
}

int CompareEntries(const void* a, const void* b) {
  uint32_t x = static_cast<const BlockEntry*>(a)->node, y = static_cast<const BlockEntry*>(b)->node;
  return x < y ? -1 : x > y ? 1 : 0;
}

// The key handed to Find is compared by the ordering as an element too, so it
// is laid out as one.
int32_t FindNode(const SortedArray* blocks, uint32_t node) {
  BlockEntry key{node, nullptr};
  return blocks->Find(&key);
}

// A count rather than a flag, so guards can nest; the destructor lowers it on early returns too.
struct ChangeGuard {
  explicit ChangeGuard(BlockStore* s) : store(s) { ++store->changing; }
  ~ChangeGuard() { --store->changing; }
  BlockStore* store;
};

void Unlink(BlockCache* cache, RecordBlock* block) {
  if (block->next == block) {
    cache->mru = nullptr;
  } else {
    block->prev->next = block->next;
    block->next->prev = block->prev;
    if (cache->mru == block) cache->mru = block->next;
  }
  // Null links mark a block as outside the ring, which FetchBlock tests before moving one.
  block->prev = block->next = nullptr;
}

void LinkAtHead(BlockCache* cache, RecordBlock* block) {
  if (cache->mru == nullptr) {
    block->prev = block->next = block;
  } else {
    RecordBlock* head = cache->mru;
    block->next = head;
    // The new block goes between the oldest block and the head; moving mru afterwards makes it the
    // newest and leaves the oldest in place.
    block->prev = head->prev;
    head->prev->next = block;
    head->prev = block;
  }
  cache->mru = block;
  cache->mruNode = block->node;
}

void MoveToHead(BlockCache* cache, RecordBlock* block) {
  if (cache->mru == block) return;
  // With two blocks the links are the same in either order, so only the head changes.
  if (cache->count == 2) {
    cache->mru = block;  // in a ring of two the other block becomes the oldest
    cache->mruNode = block->node;
    return;
  }
  Unlink(cache, block);
  LinkAtHead(cache, block);
}

// Takes a cached block out of the ring and the store and frees it.
uint32_t RemoveBlock(BlockCache* cache, RecordBlock* block) {
  Unlink(cache, block);
  --cache->count;
  uint32_t bytes = block->memorySize;
  // Limited to the current total so that the unsigned count cannot wrap.
  cache->bytes -= std::min(bytes, cache->bytes);
  if (cache->mru != nullptr) cache->mruNode = cache->mru->node;
  SortedArray* blocks = cache->store->blocks;
  int32_t index = FindNode(blocks, block->node);
  // The entry goes before the block is freed; otherwise a later lookup would return a dangling
  // pointer. The block's node is still needed to find it.
  if (index >= 0) blocks->RemoveAt(uint32_t(index));
  DestroyRecordBlock(block);
  return bytes;
}

}  // namespace

BlockStore* CreateBlockStore(SubfileStream* lay, SubfileStream* clt, uint32_t firstNode, uint32_t lastNode,
                             bool sorted) {
  auto* store = static_cast<BlockStore*>(EngineAlloc(sizeof(BlockStore), 1));
  if (store == nullptr) return nullptr;
  store->stream = lay;
  // Stays set when the array or the locator cannot be created; otherwise the locator's own flag
  // replaces it.
  store->error = 1;
  store->blocks = CreateSortedArray(sizeof(BlockEntry), 10, 2, EntryHasNode, CompareEntries);
  if (store->blocks == nullptr) return store;
  store->locator = CreateRecordLocator(firstNode - 1, lastNode, clt, sorted);
  if (store->locator != nullptr) store->error = store->locator->error;
  return store;
}

void DestroyBlockStore(BlockStore* store) {
  if (store == nullptr) return;
  if (store->blocks != nullptr) {
    for (uint16_t i = 0; i < store->blocks->count; ++i) {
      DestroyRecordBlock(static_cast<BlockEntry*>(store->blocks->At(i))->block);
    }
    DestroySortedArray(store->blocks);
  }
  DestroyRecordLocator(store->locator);
  EngineFree(store);
}

bool BlockStore::NextListedNode(uint32_t from, uint32_t* node) {
  ChangeGuard guard(this);
  return locator != nullptr && locator->NextKey(from, node);
}

RecordBlock* BlockStore::CachedBlock(uint32_t node) const {
  if (blocks == nullptr) return nullptr;
  int32_t index = FindNode(blocks, node);
  return index < 0 ? nullptr : static_cast<const BlockEntry*>(blocks->At(uint16_t(index)))->block;
}

// The block is returned without a pin being added, so a later touching fetch may evict it unless
// the caller pins it.
bool BlockStore::FetchBlock(uint32_t node, RecordBlock** out, bool touch) {
  int32_t index = FindNode(blocks, node);
  if (index >= 0) {
    RecordBlock* block = static_cast<BlockEntry*>(blocks->At(uint16_t(index)))->block;
    *out = block;
    if (touch && cache != nullptr && block->next != nullptr) MoveToHead(cache, block);
    return true;
  }
  uint32_t offset = 0, size = 0;
  {
    ChangeGuard guard(this);
    if (locator == nullptr || !locator->Find(node, &offset, &size)) return false;
  }
  // A size below the block's fixed words means no block; one beyond the file
  // or the largest block the header announces is refused before the shared
  // read buffer grows for it.
  if (size < 4) return false;
  // The sum is formed in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits
  // and pass.
  if ((largestBlock != 0 && size > largestBlock) || uint64_t(offset) + size > fileSize) return false;
  RecordBlock* block = ReadRecordBlock(stream, offset, size, node);
  if (block == nullptr) return false;
  if (block->error != 0) {
    DestroyRecordBlock(block);
    return false;
  }
  {
    ChangeGuard guard(this);
    BlockEntry entry{node, block};
    // Until the insertion succeeds the block belongs to this call, which must free it on failure.
    if (!blocks->InsertSorted(&entry, nullptr)) {
      DestroyRecordBlock(block);
      return false;
    }
  }
  *out = block;
  if (touch && cache != nullptr) {
    // Room is made before the new block is linked, so it cannot be chosen itself. A result of 0
    // ends the loop when all blocks are pinned, and the ring then grows past its limit.
    while (cache->count >= cache->limit && cache->EvictOldest() != 0) {
    }
    LinkAtHead(cache, block);
    ++cache->count;
    cache->bytes += block->memorySize;
  }
  return true;
}

BlockCache* CreateBlockCache(BlockStore* store, uint16_t limit) {
  auto* cache = static_cast<BlockCache*>(EngineAlloc(sizeof(BlockCache), 1));
  if (cache == nullptr) return nullptr;
  cache->limit = std::max<uint16_t>(limit, 1);
  cache->store = store;
  if (store != nullptr) store->cache = cache;
  return cache;
}

void DestroyBlockCache(BlockCache* cache) {
  if (cache == nullptr) return;
  while (cache->mru != nullptr) RemoveBlock(cache, cache->mru);
  // The store may have been given another cache since, whose pointer must stay.
  if (cache->store != nullptr && cache->store->cache == cache) cache->store->cache = nullptr;
  EngineFree(cache);
}

bool BlockCache::HasEvictable() const {
  if (mru == nullptr) return false;
  RecordBlock* b = mru;
  // The body runs before the test because the walk starts at the block where it also ends.
  do {
    if (b->pins == 0) return true;
    b = b->next;
  } while (b != mru);
  return false;
}

uint32_t BlockCache::EvictOldest() {
  if (mru == nullptr) return 0;
  RecordBlock* b = mru->prev;
  // Walks from the oldest block towards the newest; the count ends the walk, since the ring has no
  // end. Returning at once matters, as b is freed by then.
  for (uint16_t seen = 0; seen < count; ++seen, b = b->prev) {
    if (b->pins == 0) return RemoveBlock(this, b);
  }
  return 0;
}

void BlockCache::SetLimit(uint16_t n) {
  const uint16_t old = limit;
  limit = std::max<uint16_t>(n, 1);
  // Only a lower limit calls for evictions, and pinned blocks may still keep the count above it.
  if (limit < old) {
    while (count > limit && EvictOldest() != 0) {
    }
  }
}

}  // namespace ostrel
