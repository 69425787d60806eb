// The site-ID counter: single steps, the wraps, the kind taken from the
// SurveySiteId setting, the steps of one occupation, and the whole cycle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/settings/settings_store.h"
#include "gis/raw/raw_recording.h"
#include "gis/survey/site_id_counter.h"
#include "tests/gis/raw_session_fixture.h"

namespace ostrel {
namespace {

class SiteIdCounterTest : public ::testing::Test {
 protected:
  SiteIdCounterTest() {
    ResetSettingsToFactory();
    SetSiteStepsTaken(1);
    SetOccupationEpochBase(int32_t(GetRawEpochCount()));
  }
  ~SiteIdCounterTest() override {
    ResetSettingsToFactory();
    SetSiteStepsTaken(0);
    SetOccupationEpochBase(0);
  }
  // One step of AdvanceSiteId with the setting holding the kind's example.
  static std::string Advanced(const char* id, const char* setting) {
    WriteSettingText(setting::SurveySiteId, setting);
    char text[16] = {};
    std::strcpy(text, id);
    SetSiteStepsTaken(1);
    EXPECT_EQ(AdvanceSiteId(text, 1), 1);
    return text;
  }
};

TEST_F(SiteIdCounterTest, OneStep) {
  struct Case {
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {"0009", "0010"}, {"0099", "0100"}, {"9999", "A000"}, {"A009", "A00A"}, {"A00Z", "A010"},
      {"AZZZ", "B000"}, {"ZZZZ", "0001"}, {"ABCZ", "ABD0"}, {"99", "00"},     {"0001", "0002"},
  };
  for (const Case& c : cases) EXPECT_EQ(Advanced(c.from, c.from), c.to) << c.from;
}

TEST_F(SiteIdCounterTest, TheKindComesFromTheSettingNotFromTheText) {
  EXPECT_EQ(Advanced("0009", "A000"), "000A");
  EXPECT_EQ(Advanced("A009", "0001"), "A010") << "digits only: the 9 carries";
}

TEST_F(SiteIdCounterTest, ClassifyPassesOverBlanks) {
  struct Case {
    const char* text;
    int32_t kind;
  };
  const Case cases[] = {{"0001", 1}, {" 12 ", 1}, {"ABCD", 0}, {"A001", 2}, {"", 2}, {"--", 2}, {"12-3", 2}};
  for (const Case& c : cases) {
    SiteIdCounter counter;
    EXPECT_EQ(counter.Classify(c.text), c.kind) << c.text;
    EXPECT_EQ(counter.kind, c.kind);
  }
}

TEST_F(SiteIdCounterTest, AssignCutsTo31Characters) {
  SiteIdCounter counter;
  const std::string longText(40, '7');
  counter.Assign(longText.c_str());
  EXPECT_EQ(std::string(counter.text), std::string(31, '7'));
  counter.Assign(counter.text);
  EXPECT_EQ(std::strlen(counter.text), 31u);
  char buffer[6] = "0009";
  counter.Next(buffer);
  EXPECT_STREQ(buffer, "0010");
}

TEST_F(SiteIdCounterTest, TwoSingleStepsInOneOccupation) {
  char text[16] = "0001";
  SetSiteStepsTaken(1);
  EXPECT_EQ(AdvanceSiteId(text, 1), 1);
  EXPECT_STREQ(text, "0002");
  EXPECT_EQ(SiteStepsTaken(), 2);
  EXPECT_EQ(AdvanceSiteId(text, 1), 1);
  EXPECT_STREQ(text, "0003");
  EXPECT_EQ(SiteStepsTaken(), 3);
  EXPECT_EQ(AdvanceSiteId(text, 0), 0) << "no step asked";
  EXPECT_STREQ(text, "0003");
  EXPECT_EQ(SiteStepsTaken(), 3);
}

TEST_F(SiteIdCounterTest, ToTheEpochsFollowsTheRecordedCount) {
  char text[16] = "0001";
  EXPECT_EQ(AdvanceSiteIdToEpochs(text, GetRawEpochCount()), 0) << "no epoch since the occupation began";
  EXPECT_STREQ(text, "0001");
  // Four epochs recorded since the occupation began: three steps beyond the
  // one counted at its start.
  SetOccupationEpochBase(int32_t(GetRawEpochCount()) - 4);
  EXPECT_EQ(AdvanceSiteIdToEpochs(text, GetRawEpochCount()), 3);
  EXPECT_STREQ(text, "0004");
  EXPECT_EQ(SiteStepsTaken(), 4);
  EXPECT_EQ(AdvanceSiteIdToEpochs(text, GetRawEpochCount()), 0);
  EXPECT_STREQ(text, "0004");
}

// From "0001" through every digit ID, the wrap, every ID of a letter and
// three digits or capitals, and the wrap back: each ID once.
TEST_F(SiteIdCounterTest, TheWholeCycleReturnsToTheStart) {
  SiteIdCounter counter;
  counter.Assign("0001");
  counter.kind = SiteIdCounter::kDigits;
  counter.wrap = 1;
  const long digitSteps = 9999 - 1;
  const long letterIds = 26L * 36 * 36 * 36;
  const long cycle = digitSteps + 1 + (letterIds - 1) + 1;
  long steps = 0;
  do {
    counter.Step();
    ++steps;
    for (const char* c = counter.text; *c; ++c) {
      ASSERT_TRUE((*c >= '0' && *c <= '9') || (*c >= 'A' && *c <= 'Z')) << counter.text;
    }
    ASSERT_EQ(std::strlen(counter.text), 4u);
  } while (std::strcmp(counter.text, "0001") != 0 && steps <= cycle);
  EXPECT_EQ(steps, cycle);
}

// A kinematic occupation with the real recorder: one step per epoch written
// to the raw-data file since the occupation began, the first counted at its
// start.
class SiteIdEpochTest : public testing::RawSessionTest {
 protected:
  ~SiteIdEpochTest() override {
    SetSiteStepsTaken(0);
    SetOccupationEpochBase(0);
  }
};

TEST_F(SiteIdEpochTest, AKinematicSiteIdFollowsTheRecordedEpochs) {
  const std::vector<int> four = {1, 2, 3, 4};
  EnterReferenceStationMode();
  Step(302400, four);
  WriteSettingText(setting::SurveySiteId, "0001");
  char text[16] = "0001";
  SetSiteStepsTaken(1);
  SetOccupationEpochBase(int32_t(GetRawEpochCount()));
  Step(302401, {1, 2, 3});
  EXPECT_EQ(AdvanceSiteIdToEpochs(text, GetRawEpochCount()), 0) << "an epoch of three satellites is not recorded";
  for (int32_t second = 302402; second < 302412; ++second) {
    Step(second, four);
    EXPECT_EQ(AdvanceSiteIdToEpochs(text, GetRawEpochCount()), second == 302402 ? 0 : 1);
  }
  EXPECT_STREQ(text, "0010") << "10 epochs: 9 steps beyond the first";
  EXPECT_EQ(SiteStepsTaken(), 10);
  StopRawRecording();
}

}  // namespace
}  // namespace ostrel
