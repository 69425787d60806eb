// The job state globals and their reset.
#include <gtest/gtest.h>

#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "gis/job/record_memory.h"
#include "tests/gis/job_fixture.h"

namespace ostrel::testing {
namespace {

using JobStateTest = JobFileTest;

// Slots 0 and 1 are separate objects, while index 5 is answered with slot 0, so an index that is
// too high still yields a usable reference.
TEST_F(JobStateTest, SlotsStartFreeWithFreshRecords) {
  OpenFeatureSlot& slot = GetFeatureSlot(1);
  EXPECT_NE(&slot, &GetFeatureSlot(0));
  EXPECT_EQ(&GetFeatureSlot(5), &GetFeatureSlot(0));
  EXPECT_EQ(slot.entry, nullptr);
  EXPECT_EQ(slot.lineOffset.side, LineOffsetRecord::kNotSet);
  EXPECT_EQ(slot.values.Step(), 16);
  EXPECT_EQ(slot.measure, nullptr);
}

TEST_F(JobStateTest, ResetBringsEverythingBackToTheStart) {
  JobState& state = GetJobState();
  state.jobOpen = 1;
  state.level = 1;
  state.gridCursor = 7;
  EXPECT_TRUE(IsJobOpen());
  JobDocument& document = GetJobDocument();
  document.SetName("JOB1");
  document.featureTypes.Append(std::make_unique<FeatureTypeRecord>());
  document.entries.Append(FeatureEntry{});
  OpenFeatureSlot& slot = GetFeatureSlot(0);
  // The slot only points at an entry that the document's list holds, so the entry is appended
  // first, and a reset that empties the list must clear this pointer too.
  slot.entry = &document.entries[0];
  slot.logging = 1;
  slot.lineOffset.side = LineOffsetRecord::kRight;
  slot.measure = std::make_unique<MeasureAccumulator>();
  slot.values.Append(std::make_unique<TextAttributeValue>());
  ASSERT_TRUE(GetJobStream().Open("JOB1.QVJ", kJobFileCreate));
  // The records created above are counted while they live. The same counter at 0 after the reset
  // shows that each of them was freed and not merely unlinked.
  EXPECT_GT(RecordMemoryCounter(), 0);

  ResetJobState();
  EXPECT_FALSE(IsJobOpen());
  EXPECT_EQ(state.level, 0);
  // Both indices restart at -1 because 0 is a valid position in a list.
  EXPECT_EQ(state.gridCursor, -1);
  EXPECT_EQ(state.pickedFeatureIndex, -1);
  EXPECT_EQ(document.featureTypes.Count(), 0);
  EXPECT_EQ(document.entries.Count(), 0);
  EXPECT_STREQ(document.name, "");
  EXPECT_EQ(slot.entry, nullptr);
  EXPECT_EQ(slot.logging, 0);
  EXPECT_EQ(slot.lineOffset.side, LineOffsetRecord::kNotSet);
  EXPECT_EQ(slot.measure, nullptr);
  EXPECT_EQ(slot.values.Count(), 0);
  EXPECT_FALSE(GetJobStream().IsOpen());
  EXPECT_EQ(RecordMemoryCounter(), 0);
}

}  // namespace
}  // namespace ostrel::testing
