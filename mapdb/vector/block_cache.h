// The decoded record blocks of one layer: the store finds a node's block
// (among the cached ones by binary search over their node numbers, else
// through the record locator and a read of the layer data file), the cache
// keeps the blocks in most-recently-used order up to a count limit.
//
// Every cached block is listed in the store's sorted array and linked in
// the cache's ring; taking it out of the ring frees it. A pinned block (one
// a query iterates or an object decodes from) is never evicted: the cache
// then holds more blocks than its limit until the pin goes.
#pragma once
#include <cstdint>

namespace ostrel {

struct BlockCache;
struct RecordBlock;
struct RecordLocator;
struct SortedArray;
struct SubfileStream;

struct BlockStore {
  BlockCache* cache;
  SubfileStream* stream;  // ".lay"
  RecordLocator* locator;
  SortedArray* blocks;  // (node, block) by node number
  uint16_t error;       // the locator's error flag
  // Non-zero while the sorted array or the locator is being changed: a purge
  // that runs inside an allocation made meanwhile leaves this layer alone.
  uint16_t changing;
  // Limits a locator entry must respect before a block is read: the size of
  // the ".lay" file and the header's largest block size (0: none).
  uint64_t fileSize;
  uint32_t largestBlock;

  // The node's decoded block; with touch it becomes the most recently used
  // one. False when the node has no block or it cannot be read.
  bool FetchBlock(uint32_t node, RecordBlock** out, bool touch);
  // The first node from `from` on that the locator lists; false when none.
  bool NextListedNode(uint32_t from, uint32_t* node);
  // The node's block when it is decoded already, else null; nothing moves.
  RecordBlock* CachedBlock(uint32_t node) const;
};

struct BlockCache {
  uint16_t count;
  uint16_t limit;  // at least 1
  uint32_t mruNode;
  RecordBlock* mru;  // ring head; its prev is the least recently used block
  BlockStore* store;
  uint16_t error;
  uint32_t bytes;  // memory sizes of the cached blocks

  // Frees the least recently used block that is not pinned; the bytes freed
  // (0 when every block is pinned or the cache is empty).
  uint32_t EvictOldest();
  // True when some cached block is not pinned.
  bool HasEvictable() const;
  void SetLimit(uint16_t n);
};

// Null only when the store record cannot be allocated; otherwise its error
// flag tells whether the locator was built.
BlockStore* CreateBlockStore(SubfileStream* lay, SubfileStream* clt, uint32_t firstNode, uint32_t lastNode,
                             bool sorted);
// Frees the sorted array, the blocks still listed there and the locator.
void DestroyBlockStore(BlockStore* store);
BlockCache* CreateBlockCache(BlockStore* store, uint16_t limit);
// Frees every cached block.
void DestroyBlockCache(BlockCache* cache);

}  // namespace ostrel
