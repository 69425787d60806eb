// Room on the storage roots: the host volume's sizes in 64 bits, saturated
// where 32 bits are handed out, a missing root, and the sizes of the open map
// containers beside the free space.
#include "frame/storage/storage_space.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "frame/storage/map_container_state.h"
#include "platform/storage/device_root.h"
#include "platform/storage/volume_space.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

class StorageSpaceTest : public ::testing::Test {
 protected:
  StorageSpaceTest() { storage::SetDeviceRoot(root_.Path()); }
  // The volume override and the container states live outside the fixture, so they are reset here;
  // otherwise the sizes of one test would show up in the next.
  ~StorageSpaceTest() override {
    storage::SetVolumeSpaceForTesting(std::nullopt);
    for (int i = 0; i < kMapContainerCount; ++i) GetContainerFileState(i) = {};
  }
  ostrel::testing::TestRoot root_;
};

TEST_F(StorageSpaceTest, ReportsTheHostVolume) {
  uint64_t total = 0, free = 0;
  ASSERT_TRUE(GetDiskSpace(0, total, free));
  EXPECT_EQ(total, std::filesystem::space(root_.Internal()).capacity);
  // Free space can change between two queries on a live volume, so it is bounded and not compared
  // exactly as the capacity is.
  EXPECT_GT(free, 0u);
  EXPECT_LE(free, total);
}

TEST_F(StorageSpaceTest, SpaceBeyond4GiBStaysWholeIn64BitsAndSaturatesIn32) {
  storage::SetVolumeSpaceForTesting(storage::VolumeSpace{32ull << 30, (5ull << 30) + 7});
  uint64_t total = 0, free = 0;
  ASSERT_TRUE(GetDiskSpace(5, total, free));
  EXPECT_EQ(total, 32ull << 30);
  EXPECT_EQ(free, (5ull << 30) + 7);  // not its low 32 bits (7)
  // The container sizes and the free space are separate results; the checks here look at the free
  // space alone.
  uint32_t first = 1, second = 1, free32 = 0;
  QueryStorageSpace(0, first, second, free32);
  EXPECT_EQ(free32, 0xFFFFFFFFu);
  // A value that fits in 32 bits must come through unchanged, which shows that saturation starts
  // at the limit.
  storage::SetVolumeSpaceForTesting(storage::VolumeSpace{1u << 20, 123456});
  QueryStorageSpace(0, first, second, free32);
  EXPECT_EQ(free32, 123456u);
}

TEST_F(StorageSpaceTest, MissingRootGivesZerosAndFalse) {
  // Starting from 1 shows that the zeros are written by the failing call.
  uint64_t total = 1, free = 1;
  EXPECT_FALSE(GetDiskSpace(2, total, free));
  EXPECT_EQ(total, 0u);
  EXPECT_EQ(free, 0u);
  std::filesystem::remove_all(root_.Internal());
  EXPECT_FALSE(GetDiskSpace(5, total, free));
  uint32_t first = 1, second = 1, free32 = 1;
  EXPECT_FALSE(QueryStorageSpace(5, first, second, free32));
  EXPECT_EQ(free32, 0u);
}

TEST_F(StorageSpaceTest, ContainerSizesComeFromTheOpenContainers) {
  storage::SetVolumeSpaceForTesting(storage::VolumeSpace{1000, 400});
  uint32_t first = 9, second = 9, free = 0;
  // False here means that no container is open; the free space is still filled in.
  EXPECT_FALSE(QueryStorageSpace(0, first, second, free));
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(second, 0u);
  EXPECT_EQ(free, 400u);

  // With container 0 closed, the size of container 1 moves up into the first result and the second
  // stays 0.
  GetContainerFileState(1) = {nullptr, true, 5000};  // only the detail container
  EXPECT_TRUE(QueryStorageSpace(0, first, second, free));
  EXPECT_EQ(first, 5000u);
  EXPECT_EQ(second, 0u);

  GetContainerFileState(0) = {nullptr, true, 7000};
  EXPECT_TRUE(QueryStorageSpace(0, first, second, free));
  // Once both are open the results follow the container index, so 5000 moves to the second place.
  EXPECT_EQ(first, 7000u);
  EXPECT_EQ(second, 5000u);
}

TEST(ContainerFiles, ClosedUntilOpenedAndOutOfRangeIsNeverOpen) {
  EXPECT_FALSE(GetContainerFileState(0).open);
  EXPECT_FALSE(GetContainerFileState(1).open);
  // An index out of range still yields a state that can be written to, but the next call must hand
  // it back closed.
  GetContainerFileState(7).open = true;
  EXPECT_FALSE(GetContainerFileState(7).open);
  EXPECT_FALSE(GetContainerFileState(-1).open);
}

}  // namespace
}  // namespace ostrel
