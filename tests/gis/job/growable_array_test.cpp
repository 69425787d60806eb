// The job model's growable arrays and their charges to the record memory
// counter.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gis/job/geometry_records.h"
#include "gis/job/growable_array.h"
#include "gis/job/job_document.h"
#include "gis/job/record_memory.h"

namespace ostrel {
namespace {

// Checks how the growable arrays grow, shrink and refuse elements, and what each reservation adds
// to the record memory counter. The counter is one shared total, so the fixture resets it before
// and after a test; the tests can then compare it with absolute figures such as 16 * 8. An array
// takes its growth step in the constructor, Append reserves by that step when the array is full,
// and Reserve with a count above zero sets the capacity exactly.
class GrowableArrayTest : public ::testing::Test {
 protected:
  GrowableArrayTest() { ResetRecordMemoryCounter(); }
  ~GrowableArrayTest() override { ResetRecordMemoryCounter(); }
};

TEST_F(GrowableArrayTest, AppendingToAnEmptyArrayReservesOneStep) {
  VertexArray vertices(16);
  EXPECT_EQ(vertices.Append(Vertex{1, 2}), 0);
  EXPECT_EQ(vertices.Capacity(), 16);
  EXPECT_EQ(RecordMemoryCounter(), 16 * 8);
  // The seventeenth element, i = 16, finds the 16 slots full and brings a second reservation of
  // 32, so 128 + 256 = 384 has been charged by then.
  for (int i = 1; i < 17; ++i) EXPECT_EQ(vertices.Append(Vertex{i, i}), i);
  EXPECT_EQ(vertices.Capacity(), 32);
  // Every reallocation is charged in full; nothing is credited back.
  EXPECT_EQ(RecordMemoryCounter(), 16 * 8 + 32 * 8);
  EXPECT_EQ(vertices[16], (Vertex{16, 16}));
  EXPECT_EQ(vertices[0], (Vertex{1, 2}));
}

TEST_F(GrowableArrayTest, ReservingToTheCapacityOrZeroChangesNothing) {
  RecordArray<JobRecord> records(100);
  EXPECT_TRUE(records.Reserve(10));
  EXPECT_EQ(RecordMemoryCounter(), 40);
  EXPECT_TRUE(records.Reserve(10));
  EXPECT_TRUE(records.Reserve(0));
  EXPECT_EQ(records.Capacity(), 10);
  EXPECT_EQ(RecordMemoryCounter(), 40);
}

TEST_F(GrowableArrayTest, ReservingBelowTheCountKeepsTheFirstElementsAndFreesTheRest) {
  RecordArray<GeometryRecord> records(4);
  for (int i = 0; i < 6; ++i) records.Append(std::make_unique<VertexRecord>(i, -i));
  // Three is below the count of six, so records 0 to 2 stay and 3 to 5 are destroyed; x == 2 in
  // the last slot tells the first elements from the last.
  EXPECT_TRUE(records.Reserve(3));
  EXPECT_EQ(records.Count(), 3);
  EXPECT_EQ(records.Capacity(), 3);
  EXPECT_EQ(static_cast<VertexRecord&>(*records[2]).x, 2);
  // Under LeakSanitizer: the dropped records were freed.
}

TEST_F(GrowableArrayTest, EntryArraysStartWithZeroEntriesAndRemoveMovesDown) {
  FeatureEntryArray entries(1000);
  EXPECT_TRUE(entries.Reserve(3));
  EXPECT_EQ(RecordMemoryCounter(), 3 * 12);
  for (uint16_t i = 0; i < 3; ++i) {
    FeatureEntry entry;
    entry.typeField = i;
    entry.geometry = std::make_unique<VertexRecord>(i, i);
    entries.Append(std::move(entry));
  }
  entries.RemoveAt(0);
  ASSERT_EQ(entries.Count(), 2);
  EXPECT_EQ(entries[0].typeField, 1);
  EXPECT_EQ(entries[1].typeField, 2);
  EXPECT_TRUE(entries.Reserve(5));
  // Slots past the count but within the capacity may be read, and hold a zero entry.
  EXPECT_EQ(entries[4].typeField, 0);
  EXPECT_EQ(entries[4].geometry, nullptr);
  EXPECT_EQ(entries[4].valueOffset, 0u);
}

TEST_F(GrowableArrayTest, GrowthStopsAt65535ElementsInsteadOfWrapping) {
  GrowableArray<uint8_t, 1> bytes(1000);
  EXPECT_TRUE(bytes.Reserve(65000));
  for (int i = 0; i < 65000; ++i) bytes.Append(uint8_t(i));
  // 65000 + 1000 would wrap a u16 to 464 and drop data: the array grows to
  // 65535 instead, and refuses the next element.
  EXPECT_EQ(bytes.Append(1), 65000);
  EXPECT_EQ(bytes.Capacity(), 65535);
  for (int i = 65001; i < 65535; ++i) EXPECT_EQ(bytes.Append(2), i);
  EXPECT_EQ(bytes.Append(3), -1);
  EXPECT_EQ(bytes.Count(), 65535);
  EXPECT_EQ(bytes[64999], uint8_t(64999));
}

TEST_F(GrowableArrayTest, TheCounterSaturatesInsteadOfWrapping) {
  ChargeRecordMemory(int64_t(1) << 40);
  EXPECT_EQ(RecordMemoryCounter(), INT32_MAX);
  // Added plainly, another 100 would carry a signed 32-bit total past INT32_MAX.
  ChargeRecordMemory(100);
  EXPECT_EQ(RecordMemoryCounter(), INT32_MAX);
  EXPECT_TRUE(IsRecordMemoryExhausted());
}

}  // namespace
}  // namespace ostrel
