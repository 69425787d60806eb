/*
 * Checks an allocator that counts its blocks against a budget and asks registered cache owners to
 * give memory back when the limit is passed or an allocation fails. The budget, the owner list and
 * the allocator functions are global state, so the fixture sets a known budget before each of its
 * tests and puts things back afterwards. The caches in the tests record how often they were asked
 * and release real blocks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame/base/engine_alloc.h"
#include "platform/storage/device_root.h"
#include "platform/win/registry.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

// A cache owner holding blocks it gives back on request.
struct FakeCache {
  std::vector<void*> blocks;
  int purges = 0;
  // Frees blocks from the back until the budget's count has dropped by the wanted amount or none
  // are left. Progress is measured by the global count and not by the requested sizes, since a
  // block may be larger than what was asked for.
  static void Purge(void* object, uint32_t wanted, int flag) {
    auto* cache = static_cast<FakeCache*>(object);
    ++cache->purges;
    EXPECT_EQ(flag, 1);
    uint32_t start = GetEngineBudget().used;
    while (!cache->blocks.empty() && start - GetEngineBudget().used < wanted) {
      EngineFree(cache->blocks.back());
      cache->blocks.pop_back();
    }
  }
  void Fill(int count, size_t size) {
    for (int i = 0; i < count; ++i) blocks.push_back(EngineAlloc(size, 0));
  }
  ~FakeCache() {
    for (void* b : blocks) EngineFree(b);
  }
};

class EngineAllocTest : public ::testing::Test {
 protected:
  EngineAllocTest() {
    saved_ = GetEngineBudget();
    // A limit of 1 MiB with nothing used lets the tests compare the count with single block sizes,
    // whatever was allocated earlier in the process.
    GetEngineBudget() = {1 << 20, 0};
  }
  // Runs after the test's local caches have freed their blocks, so those frees are still counted
  // against the test's budget and the saved one comes back untouched. A cache the test has already
  // unregistered is passed to the unregister call a second time here.
  ~EngineAllocTest() override {
    SetEngineAllocatorOps(nullptr);
    for (FakeCache* c : registered_) UnregisterPurgeCallback(c);
    GetEngineBudget() = saved_;
  }
  void Register(FakeCache& cache) {
    ASSERT_TRUE(RegisterPurgeCallback(&cache, FakeCache::Purge));
    registered_.push_back(&cache);
  }
  EngineBudget saved_{};
  std::vector<FakeCache*> registered_;
};

TEST_F(EngineAllocTest, ZeroSizeGivesAZeroedSixteenByteBlockThatIsCounted) {
  auto* block = static_cast<uint8_t*>(EngineAlloc(0, 1));
  ASSERT_NE(block, nullptr);
  ASSERT_GE(EngineBlockSize(block), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(block[i], 0);
  // The count follows the real block size, not the requested one, which is zero here.
  EXPECT_EQ(GetEngineBudget().used, EngineBlockSize(block));
  EngineFree(block);
  EXPECT_EQ(GetEngineBudget().used, 0u);
  EXPECT_EQ(EngineBlockSize(nullptr), 0u);
  EngineFree(nullptr);
}

TEST_F(EngineAllocTest, ReallocKeepsTheCountInStepWithTheBlock) {
  void* block = EngineAlloc(100, 1);
  std::memset(block, 0x5A, 100);
  block = EngineRealloc(block, 5000);
  ASSERT_NE(block, nullptr);
  // Byte 99 is the last of the original 100, so it shows that the whole content moved along.
  EXPECT_EQ(static_cast<uint8_t*>(block)[99], 0x5A);
  EXPECT_EQ(GetEngineBudget().used, EngineBlockSize(block));
  block = EngineRealloc(block, 10);
  EXPECT_EQ(GetEngineBudget().used, EngineBlockSize(block));
  // A new size of zero frees the block and returns null, and a null block below makes the call a
  // plain allocation.
  EXPECT_EQ(EngineRealloc(block, 0), nullptr);
  EXPECT_EQ(GetEngineBudget().used, 0u);
  void* fresh = EngineRealloc(nullptr, 64);
  EXPECT_EQ(GetEngineBudget().used, EngineBlockSize(fresh));
  EngineFree(fresh);
}

TEST_F(EngineAllocTest, PassingTheLimitPurgesNewestFirstUntilEnoughIsFreed) {
  FakeCache older, newer;
  Register(older);
  Register(newer);
  older.Fill(4, 1000);
  newer.Fill(4, 1000);
  // Leaves room for 500 bytes, so the 1500 below are about 1000 over, an amount the newest owner
  // can cover alone.
  GetEngineBudget().limit = GetEngineBudget().used + 500;
  void* block = EngineAlloc(1500, 0);  // needs about 1000 bytes back
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(newer.purges, 1);
  EXPECT_EQ(older.purges, 0);  // the newest gave enough
  EXPECT_EQ(older.blocks.size(), 4u);
  EXPECT_LE(newer.blocks.size(), 3u);
  EngineFree(block);
}

TEST_F(EngineAllocTest, PurgeGoesOnToOlderOwnersAndSkipsEmptyPairs) {
  FakeCache older, gone, newer;
  Register(older);
  Register(gone);
  Register(newer);
  UnregisterPurgeCallback(&gone);
  older.Fill(3, 1000);
  newer.Fill(1, 1000);
  // The newest owner has one block of about 1000 bytes to give, so about 1500 are still wanted and
  // the older one must free two of its three.
  PurgeEngineCaches(2500, 1);
  EXPECT_EQ(newer.purges, 1);
  EXPECT_EQ(gone.purges, 0);
  EXPECT_EQ(older.purges, 1);
  EXPECT_TRUE(newer.blocks.empty());
  EXPECT_LE(older.blocks.size(), 1u);
}

TEST_F(EngineAllocTest, AccountingOffNeverPurgesBeforeAnAllocation) {
  FakeCache cache;
  Register(cache);
  GetEngineBudget() = {kEngineBudgetOff, 0};
  void* block = EngineAlloc(1 << 16, 0);
  EXPECT_EQ(GetEngineBudget().used, 0u);
  EXPECT_EQ(cache.purges, 0);
  EngineFree(block);
  EXPECT_EQ(GetEngineBudget().used, 0u);  // never below zero
}

int g_failures = 0;
void* FailingAllocate(size_t size) {
  if (g_failures > 0) {
    --g_failures;
    return nullptr;
  }
  return std::malloc(size);
}

TEST_F(EngineAllocTest, AFailedAllocationPurgesAndRetriesOnce) {
  FakeCache cache;
  Register(cache);
  cache.Fill(2, 1000);
  EngineAllocatorOps ops = DefaultEngineAllocatorOps();
  ops.allocate = FailingAllocate;
  SetEngineAllocatorOps(&ops);
  // One failure makes the first attempt fail and the retry after the purge succeed. With two
  // failures, below, the retry fails as well and the caller gets null after one more purge.
  g_failures = 1;
  void* block = EngineAlloc(100, 1);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(cache.purges, 1);
  EngineFree(block);
  g_failures = 2;
  EXPECT_EQ(EngineAlloc(100, 1), nullptr);
  EXPECT_EQ(cache.purges, 2);
}

TEST(EngineBudgetHost, TheRegistryValueSetsTheLimitElse32MiB) {
  ostrel::testing::TestRoot root;
  storage::SetDeviceRoot(root.Path());
  // Without the value the limit is 33554432 bytes. Once 4096 is written, the next call returns it
  // unscaled, so the first answer must not be kept.
  EXPECT_EQ(HostEngineBudgetLimit(), 32u << 20);
  ASSERT_TRUE(win::WriteRegistryDword(win::kDeviceKey, "EngineMemoryLimit", 4096));
  EXPECT_EQ(HostEngineBudgetLimit(), 4096u);
}

}  // namespace
}  // namespace ostrel
