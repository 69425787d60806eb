// The refresh request word: the masking rule of overlay and abort requests,
// clearing, and requests from several threads at once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "frame/device/map_refresh_flags.h"

namespace ostrel {
namespace {

class MapRefreshFlagsTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearMapRefresh(~0u); }
  void TearDown() override { ClearMapRefresh(~0u); }
};

TEST_F(MapRefreshFlagsTest, OverlayAndAbortRequestsDropThePendingWork) {
  struct Case {
    std::vector<uint32_t> requests;
    uint32_t word;
  } cases[] = {
      {{0x800, 0x10}, 0x10},
      {{0x30100, 0x10}, 0x30110},
      {{0x800, 0x2000, 0x8000, 0x80}, 0xA880},
      {{0x20, 0x40, 0x200, 0x400, 0x1000, 0x100}, 0x100},
      {{0x80, 0x800, 0x10}, 0x90},
      {{0x800, 0x110}, 0x110},
  };
  for (const Case& c : cases) {
    ClearMapRefresh(~0u);
    for (uint32_t bits : c.requests) RequestMapRefresh(bits);
    EXPECT_EQ(GetMapRefresh(), c.word) << std::hex << c.word;
  }
}

TEST_F(MapRefreshFlagsTest, ClearAndAbortQuery) {
  RequestMapRefresh(0x30100);
  EXPECT_TRUE(IsMapRefreshAborted());
  ClearMapRefresh(kMapRefreshAbort | kMapRefreshRecentre);
  EXPECT_EQ(GetMapRefresh(), 0x20000u);
  EXPECT_FALSE(IsMapRefreshAborted());
}

TEST_F(MapRefreshFlagsTest, BitsRequestedFromSeveralThreadsAtOnceAreNeverLost) {
  const uint32_t work[] = {0x20, 0x40, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x8000};
  uint32_t all = 0;
  for (uint32_t bit : work) all |= bit;
  for (int round = 0; round < 50; ++round) {
    ClearMapRefresh(~0u);
    RequestMapRefresh(kMapRefreshRecentre);
    std::vector<std::thread> threads;
    for (uint32_t bit : work) {
      threads.emplace_back([bit] {
        for (int i = 0; i < 200; ++i) RequestMapRefresh(bit);
      });
    }
    // Meanwhile another thread posts and consumes a bit of its own, and one
    // posts abort requests after the work is in: neither may lose the bits
    // they do not own.
    threads.emplace_back([] {
      for (int i = 0; i < 200; ++i) {
        RequestMapRefresh(kMapRefreshPositionView);
        ClearMapRefresh(kMapRefreshPositionView);
      }
    });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(GetMapRefresh(), all | kMapRefreshRecentre);
    std::thread abort([] { RequestMapRefresh(kMapRefreshAbort); });
    RequestMapRefresh(kMapRefreshScrolledOut);
    abort.join();
    EXPECT_EQ(GetMapRefresh() & (kMapRefreshRecentre | kMapRefreshAbort | kMapRefreshScrolledOut),
              kMapRefreshRecentre | kMapRefreshAbort | kMapRefreshScrolledOut);
  }
}

}  // namespace
}  // namespace ostrel
