// The budgeted allocator of the map code. It counts the bytes it has handed
// out; before an allocation that would pass the limit, and after one that
// failed, it asks the registered cache owners to release memory (newest
// registrant first) and tries once more. The limit is not a hard cap: when
// the caches cannot give enough back the allocation still goes ahead.
//
// Used from the GUI thread only.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

struct EngineBudget {
  uint32_t limit;  // bytes; kEngineBudgetOff switches the accounting off
  uint32_t used;   // sum of the block sizes handed out
};

inline constexpr uint32_t kEngineBudgetOff = 0xFFFFFFFF;
inline constexpr uint32_t kDefaultEngineBudget = 32u << 20;

EngineBudget& GetEngineBudget();
// The limit the host layer sets: the dword "EngineMemoryLimit" under the
// device key of the registry, else kDefaultEngineBudget.
uint32_t HostEngineBudgetLimit();
// Sets the budget's limit (used stays).
void SetEngineBudgetLimit(uint32_t limit);

// A cache owner's purge function: frees what it can (through EngineFree) of
// the object's caches; wanted is the number of bytes asked for. The owners
// above register theirs when they are made and withdraw them when they go:
// the map collections (CreateMapCollection and DestroyMapCollection,
// mapdb/vector/map_collection.cpp). With none registered a purge frees
// nothing.
using PurgeFunction = void (*)(void* object, uint32_t wanted, int flag);

struct PurgeCallbackPair {
  void* object;  // null: the pair is empty
  PurgeFunction purge;
};

inline constexpr uint16_t kPurgeCallbackCapacity = 32;

struct PurgeCallbackRegistry {
  PurgeCallbackPair pairs[kPurgeCallbackCapacity];
  uint16_t capacity;
};

PurgeCallbackRegistry& GetPurgeCallbackRegistry();
// Takes the first empty pair; false when every pair is taken.
bool RegisterPurgeCallback(void* object, PurgeFunction purge);
// Empties the pair of the object (nothing when it has none).
void UnregisterPurgeCallback(void* object);

// The runtime functions the allocator works through.
struct EngineAllocatorOps {
  size_t (*blockSize)(void* block);
  void* (*reallocate)(void* block, size_t size);
  void* (*allocate)(size_t size);
  void (*release)(void* block);
};

const EngineAllocatorOps& DefaultEngineAllocatorOps();
// Replaces the runtime functions (tests inject failures); null restores
// the defaults.
void SetEngineAllocatorOps(const EngineAllocatorOps* ops);

// A block of at least size bytes (16 when size is 0), zeroed when zero is
// non-zero; null when even the retry after a purge fails.
void* EngineAlloc(size_t size, int zero);
void* EngineRealloc(void* block, size_t size);
void EngineFree(void* block);
size_t EngineBlockSize(void* block);
void* EngineAllocForward(size_t size, int zero);
void EngineFreeForward(void* block);

// Calls the purge functions of the registered pairs from the last to the
// first until used has dropped by wanted bytes or every pair was called.
void PurgeEngineCaches(uint32_t wanted, int flag);

// strlen cut to 16 bits; strcmp.
uint16_t StringLength16(const char* text);
int StringCompare(const char* a, const char* b);

}  // namespace ostrel
