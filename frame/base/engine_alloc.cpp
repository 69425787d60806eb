/*
 * Wraps the runtime's heap functions in a byte budget. An allocation first purges the registered
 * caches if its growth would pass the limit, purges and retries once if the heap fails, and then
 * adds the block's real size to the count. Purge functions give memory back through EngineFree,
 * which lowers that same count, and this is how the purge loop measures its progress. The budget,
 * the registry and the function table are shared state without a lock.
 */
#include "frame/base/engine_alloc.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/win/registry.h"

namespace ostrel {
namespace {

constexpr char kEngineBudgetValue[] = "EngineMemoryLimit";
constexpr size_t kEmptyBlockSize = 16;

// The usable size can exceed the size asked for, so the count follows what the heap really gave,
// and the same measure is taken off on release.
size_t RuntimeBlockSize(void* block) { return malloc_usable_size(block); }

const EngineAllocatorOps kRuntimeOps = {RuntimeBlockSize, std::realloc, std::malloc, std::free};
const EngineAllocatorOps* g_ops = &kRuntimeOps;

bool AccountingOff() { return GetEngineBudget().limit == kEngineBudgetOff; }

void AddUsed(size_t bytes) {
  uint32_t& used = GetEngineBudget().used;
  uint64_t sum = uint64_t(used) + bytes;
  used = sum > UINT32_MAX ? UINT32_MAX : uint32_t(sum);
}

// A block handed out while the accounting was off was never added, yet its release still comes
// here, so the count stops at 0 instead of wrapping.
void SubtractUsed(size_t bytes) {
  uint32_t& used = GetEngineBudget().used;
  used = bytes >= used ? 0 : uint32_t(used - bytes);
}

// Step 1 of an allocation: make room for growth bytes within the limit.
void PurgeForGrowth(size_t growth) {
  const EngineBudget& budget = GetEngineBudget();
  if (AccountingOff() || growth == 0) return;
  // The sum needs 64 bits to keep from wrapping. With limit 100, used 90 and growth 30, the caches
  // are asked for 20.
  uint64_t wanted = uint64_t(budget.used) + growth;
  if (wanted <= budget.limit) return;
  wanted -= budget.limit;
  PurgeEngineCaches(wanted > UINT32_MAX ? UINT32_MAX : uint32_t(wanted), 1);
}

// After a failed allocation: ask for half of what is in use (or everything
// with the accounting off), at least the size wanted.
void PurgeAfterFailure(size_t size) {
  // With 10 MB in use, a failed request for 1 MB asks the caches for 5 MB.
  uint64_t base = AccountingOff() ? 0x7FFFFFFFu : GetEngineBudget().used / 2;
  uint64_t wanted = std::max<uint64_t>(base, size);
  PurgeEngineCaches(wanted > UINT32_MAX ? UINT32_MAX : uint32_t(wanted), 1);
}

}  // namespace

EngineBudget& GetEngineBudget() {
  static EngineBudget budget{HostEngineBudgetLimit(), 0};
  return budget;
}

uint32_t HostEngineBudgetLimit() {
  std::optional<uint32_t> limit = win::ReadRegistryDword(win::kDeviceKey, kEngineBudgetValue);
  return limit.value_or(kDefaultEngineBudget);
}

void SetEngineBudgetLimit(uint32_t limit) { GetEngineBudget().limit = limit; }

PurgeCallbackRegistry& GetPurgeCallbackRegistry() {
  static PurgeCallbackRegistry registry{{}, kPurgeCallbackCapacity};
  return registry;
}

bool RegisterPurgeCallback(void* object, PurgeFunction purge) {
  if (object == nullptr || purge == nullptr) return false;
  PurgeCallbackRegistry& registry = GetPurgeCallbackRegistry();
  for (uint16_t i = 0; i < registry.capacity; ++i) {
    if (registry.pairs[i].object == nullptr) {
      registry.pairs[i] = {object, purge};
      return true;
    }
  }
  return false;
}

void UnregisterPurgeCallback(void* object) {
  PurgeCallbackRegistry& registry = GetPurgeCallbackRegistry();
  for (uint16_t i = 0; i < registry.capacity; ++i) {
    // The loop runs on after a match because an object registered twice holds two pairs.
    if (registry.pairs[i].object == object) registry.pairs[i] = {nullptr, nullptr};
  }
}

const EngineAllocatorOps& DefaultEngineAllocatorOps() { return kRuntimeOps; }

void SetEngineAllocatorOps(const EngineAllocatorOps* ops) { g_ops = ops ? ops : &kRuntimeOps; }

void PurgeEngineCaches(uint32_t wanted, int flag) {
  PurgeCallbackRegistry& registry = GetPurgeCallbackRegistry();
  const uint32_t start = GetEngineBudget().used;
  for (int i = registry.capacity - 1; i >= 0; --i) {
    // The pair is copied, so a purge function may empty its own entry while it runs.
    PurgeCallbackPair pair = registry.pairs[i];
    if (pair.object == nullptr || pair.purge == nullptr) continue;
    pair.purge(pair.object, wanted, flag);
    uint32_t now = GetEngineBudget().used;
    // A purge function may also allocate; the first test keeps start - now from wrapping when used
    // has grown.
    if (now <= start && start - now >= wanted) break;
  }
}

void* EngineAlloc(size_t size, int zero) {
  PurgeForGrowth(size);
  // malloc(0) may return null, which would look like a failure here.
  size_t bytes = size == 0 ? kEmptyBlockSize : size;
  void* block = g_ops->allocate(bytes);
  if (block == nullptr) {
    PurgeAfterFailure(size);
    block = g_ops->allocate(bytes);
    if (block == nullptr) return nullptr;
  }
  if (zero) std::memset(block, 0, bytes);
  if (!AccountingOff()) AddUsed(g_ops->blockSize(block));
  return block;
}

void* EngineRealloc(void* block, size_t size) {
  if (size == 0 && block != nullptr) {  // realloc to nothing frees the block
    EngineFree(block);
    return nullptr;
  }
  const bool off = AccountingOff();
  // The old size must be read before the call, since reallocation may release the old block.
  size_t old = (block == nullptr || off) ? 0 : g_ops->blockSize(block);
  if (size > old) PurgeForGrowth(size - old);
  void* result = g_ops->reallocate(block, size);
  if (result == nullptr) {
    PurgeAfterFailure(size);
    result = g_ops->reallocate(block, size);
  }
  // When both tries fail, the old block stays valid and counted, and the caller still owns it.
  if (!off && result != nullptr) {
    AddUsed(g_ops->blockSize(result));
    SubtractUsed(old);
  }
  return result;
}

void EngineFree(void* block) {
  if (block == nullptr) return;
  // The size has to be read while the block still exists.
  SubtractUsed(g_ops->blockSize(block));
  g_ops->release(block);
}

size_t EngineBlockSize(void* block) { return block == nullptr ? 0 : g_ops->blockSize(block); }

void* EngineAllocForward(size_t size, int zero) { return EngineAlloc(size, zero); }

void EngineFreeForward(void* block) { EngineFree(block); }

// A text of 65537 characters gives 1.
uint16_t StringLength16(const char* text) { return uint16_t(std::strlen(text)); }

int StringCompare(const char* a, const char* b) { return std::strcmp(a, b); }

}  // namespace ostrel
