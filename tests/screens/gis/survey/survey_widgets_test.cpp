// The survey status widgets, drawn headless through the kit (nothing in the
// program opens them yet) and judged by the colours of their pixels and the
// texts they show.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frame/settings/settings_store.h"
#include "screens/gis/survey/battery_gauge.h"
#include "screens/gis/survey/observation_range_bar.h"
#include "screens/gis/survey/storage_gauge.h"
#include "screens/gis/survey/survey_field_box.h"
#include "platform/gui/controls/gui_text_part.h"
#include "tests/screens/gis/survey_fixture.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

// Puts survey gauges on a headless desktop under a chosen power status, volume space, set of files
// or status byte, then counts pixels of one colour in small rectangles to find where bar, frame
// and label lie. Power status, volume space and settings are process-wide state, so a test sets
// them before it builds the widget that reads them. Show() hands the widget to the desktop, and
// CloseTop() takes it off again when a test needs a second one at the same origin.
constexpr int kX = 10;
constexpr int kY = 50;
constexpr gui::GuiColor kBar = gui::kColorBlack;
constexpr gui::GuiColor kBackground = gui::kColorDarkGray;

// A rectangle relative to the widgets' origin.
gui::GuiRect At(int left, int top, int right, int bottom) {
  // Both corners belong to the rectangle, so columns 4 to 13 are 10 pixels wide and rows 4 to 28
  // are 25 high; the pixel counts below rely on this.
  return gui::GuiRect(kX + left, kY + top, kX + right, kY + bottom);
}

// The flag stays at high whatever the percentage, so a red bar in these tests can only come from
// the percentage itself. The value must fit a uint8_t.
void OnBattery(int percent) {
  win::PowerStatus status;
  status.acLineStatus = win::kAcLineOffline;
  status.batteryFlag = win::kBatteryFlagHigh;
  status.batteryLifePercent = uint8_t(percent);
  win::OverridePowerStatus(status);
}

class SurveyWidgetTest : public testing::SurveyTest {
 protected:
  template <typename Widget>
  Widget* Show(Widget* widget) {
    desktop_->Add(widget, true);
    return widget;
  }
  void Ticks(gui::GuiWidget* widget, int n) {
    // The periodic messages go straight to the widget through the queue, so a test decides exactly
    // how many ticks it gets, with no real time involved.
    for (int i = 0; i < n; ++i) queue_.Push(gui::GuiMessage(gui::kMsgPeriodic, 0, widget));
    RunLoop();
  }
  // The bar's pixels in a row of the bar area clear of the label, from x = 4 on.
  int BarLength(int right) { return CountIn(At(4, 5, right, 5), kBar); }
  // Remove() only detaches the window, so it has to be deleted here.
  void CloseTop() { delete desktop_->Remove(desktop_->TopWindow()); }
  void Space(uint64_t total, uint64_t free) { storage::SetVolumeSpaceForTesting(storage::VolumeSpace{total, free}); }
};

TEST_F(SurveyWidgetTest, BatteryBarIsRedBelowTenPercent) {
  OnBattery(9);
  Show(new BatteryGauge(gui::GuiPoint{kX, kY}));
  // At 9 percent the bar is 10 columns wide, and its 25 rows cover the frame's own rows 4 and 28,
  // so the red count is exactly 250.
  EXPECT_EQ(CountIn(At(0, 0, 118, 32), gui::kColorRed), 10 * 25) << "bar (4, 4)-(13, 28)";
  CloseTop();
  OnBattery(10);
  Show(new BatteryGauge(gui::GuiPoint{kX, kY}));
  EXPECT_EQ(CountIn(At(0, 0, 118, 32), gui::kColorRed), 0);
  EXPECT_EQ(CountIn(At(4, 4, 14, 28), kBar), 11 * 25);
  // Starts at row 5 and stops at row 27 and column 105, which keeps the black frame lines out of
  // the count.
  EXPECT_EQ(CountIn(At(15, 5, 105, 27), kBar), 0);
}

TEST_F(SurveyWidgetTest, BatteryFrameTerminalAndFullBar) {
  OnBattery(100);
  Show(new BatteryGauge(gui::GuiPoint{kX, kY}));
  // Frame and full bar merge into one solid block from column 4 to 106, 103 columns by 25 rows.
  EXPECT_EQ(CountIn(At(4, 4, 106, 28), kBar), 103 * 25);
  EXPECT_EQ(CountIn(At(107, 14, 113, 14), kBar), 7) << "terminal";
  EXPECT_EQ(CountIn(At(114, 0, 118, 32), kBar), 0);
}

TEST_F(SurveyWidgetTest, AnUnknownBatteryShowsNoBar) {
  win::PowerStatus status;
  status.acLineStatus = win::kAcLineOffline;
  status.batteryFlag = win::kBatteryFlagUnknown;
  win::OverridePowerStatus(status);
  Show(new BatteryGauge(gui::GuiPoint{kX, kY}));
  EXPECT_EQ(CountIn(At(0, 0, 118, 32), gui::kColorRed), 0);
  // Looks only inside the frame, because the frame is drawn in the same black as a bar would be.
  EXPECT_EQ(CountIn(At(5, 5, 105, 27), kBar), 0);
  EXPECT_EQ(CountIn(At(4, 4, 106, 4), kBar), 103) << "the frame stands";
}

TEST_F(SurveyWidgetTest, ExternalPowerShowsThePlug) {
  win::PowerStatus status;
  status.acLineStatus = win::kAcLineOnline;
  status.batteryFlag = win::kBatteryFlagHigh;
  status.batteryLifePercent = 50;
  win::OverridePowerStatus(status);
  auto* gauge = Show(new BatteryGauge(gui::GuiPoint{kX, kY}));
  EXPECT_TRUE(gauge->OnExternalPower());
  // The plug is checked piece by piece: a solid body of 10 by 13 pixels, a piece of 4 by 2 on its
  // right, then two stretches of the line on its left.
  EXPECT_EQ(CountIn(At(24, 2, 33, 14), kBar), 10 * 13);
  EXPECT_EQ(CountIn(At(34, 5, 37, 6), kBar), 8);
  EXPECT_EQ(CountIn(At(13, 8, 21, 8), kBar), 9);
  EXPECT_EQ(CountIn(At(9, 14, 13, 14), kBar), 5);
  EXPECT_EQ(CountIn(At(40, 4, 106, 28), kBar), 0) << "no frame, no bar";
}

TEST_F(SurveyWidgetTest, BatteryRedrawsOnEveryEleventhTick) {
  OnBattery(50);
  auto* gauge = Show(new BatteryGauge(gui::GuiPoint{kX, kY}));
  OnBattery(5);
  // The power status has already dropped to 5 percent, but ten ticks leave the old picture
  // standing. The eleventh redraws it, 6 red columns wide, and sets the count back to 0.
  Ticks(gauge, 10);
  EXPECT_EQ(CountIn(At(0, 0, 118, 32), gui::kColorRed), 0);
  Ticks(gauge, 1);
  EXPECT_EQ(CountIn(At(4, 4, 9, 28), gui::kColorRed), 6 * 25);
  EXPECT_EQ(gauge->TickCount(), 0);
}

TEST_F(SurveyWidgetTest, StorageOnInternalMemoryCountsRawFilesAndTheSecondMap) {
  WriteInternal("RSITEA24.123", std::string(100, 'r'));
  WriteInternal("SURVEY.R07", std::string(100, 'j'));
  WriteInternal("secndmap.dat", std::string(100, 'm'));
  WriteInternal("other.txt", std::string(500, 'o'));
  // Not counted although it begins with a small r, so 300 bytes are recorded in all. With 300 free
  // the capacity is 600, not the volume's 1000, and half of it is free.
  WriteInternal("rlower.dat", std::string(500, 'o'));
  Space(1000, 300);
  auto* gauge = Show(new StorageGauge(gui::GuiPoint{kX, kY}));
  EXPECT_EQ(gauge->FreePercent(), 50);
  EXPECT_DOUBLE_EQ(gauge->Capacity(), 600.0);
  // Integer division drops the fraction: 50 * 109 / 100 is 54, plus 1 gives 55 columns, 4 to 58.
  EXPECT_EQ(BarLength(112), 1 + 50 * 109 / 100) << "bar (4, 4)-(58, 28)";
  EXPECT_EQ(CountIn(At(59, 5, 112, 27), kBar), 0);
  EXPECT_FALSE(Shows(At(0, 0, 118, 32), "SD Card", ListRowFont()));
}

TEST_F(SurveyWidgetTest, AFreeStoreFillsTheWholeFrame) {
  Space(1000, 1000);
  Show(new StorageGauge(gui::GuiPoint{kX, kY}));
  // With nothing recorded the capacity equals the free space, so 1 + 100 * 109 / 100 = 110 columns
  // reach the frame's right edge at 113.
  EXPECT_EQ(BarLength(113), 110);
  EXPECT_EQ(CountIn(At(4, 4, 113, 28), kBar), 110 * 25);
}

TEST_F(SurveyWidgetTest, NoSpaceNoCapacityOrAFailedQueryGiveNoBar) {
  Space(1000, 0);
  auto* full = Show(new StorageGauge(gui::GuiPoint{kX, kY}));
  EXPECT_EQ(full->FreePercent(), 0) << "0 free and nothing recorded: no 0/0";
  EXPECT_EQ(CountIn(At(5, 5, 112, 27), kBar), 0);
  WriteInternal("RSITEA24.123", std::string(100, 'r'));
  // Now the capacity is 100 rather than 0, and 0 of 100 is still 0 percent. The gauge is a
  // temporary that is never shown, so the figure does not depend on drawing.
  EXPECT_EQ(StorageGauge(gui::GuiPoint{kX, kY}).FreePercent(), 0);
  storage::SetVolumeSpaceForTesting(std::nullopt);
  // The directory goes as well, so neither the volume query nor the search for recorded files has
  // anything to work with.
  std::filesystem::remove_all(root_.Internal());
  EXPECT_EQ(StorageGauge(gui::GuiPoint{kX, kY}).FreePercent(), 0);
}

TEST_F(SurveyWidgetTest, StorageOnTheCardShowsItsLabel) {
  root_.AddCard();
  WriteSetting(setting::DataStorage, int32_t{1});
  WriteInternal("RSITEA24.123", std::string(100, 'r'));
  Space(1000, 250);
  auto* gauge = Show(new StorageGauge(gui::GuiPoint{kX, kY}));
  EXPECT_EQ(gauge->FreePercent(), 25);
  // On the card the capacity is the volume's total and the 100 recorded bytes play no part: 250 of
  // 1000 is 25 percent, which gives 1 + 27 = 28 columns.
  EXPECT_DOUBLE_EQ(gauge->Capacity(), 1000.0);
  EXPECT_TRUE(Shows(At(0, 0, 118, 32), "SD Card", ListRowFont()));
  EXPECT_EQ(BarLength(112), 1 + 25 * 109 / 100);
}

// Replaces the status source with a fixed byte, so a bar can be drawn at a chosen level without a
// monitor behind it.
class TestRangeBar : public ObservationRangeBar {
 public:
  TestRangeBar(int8_t status) : ObservationRangeBar(gui::GuiPoint{kX, kY}), status_(status) {}

 protected:
  int8_t StatusByte() const override { return status_; }

 private:
  int8_t status_;
};

TEST_F(SurveyWidgetTest, ObservationLevelsAndLabels) {
  struct Case {
    int8_t status;
    int level;
    const char* miles;
    const char* kilometres;
  };
  // The byte is signed, hence the -128 case: a negative status must fall to level 0 and not count
  // as a large value.
  const Case cases[] = {{0x0A, 100, "12+ MI", "20+ KM"}, {0x04, 75, "9 MI", "15 KM"}, {0x03, 50, "6 MI", "10 KM"},
                        {0x01, 25, "3 MI", "5 KM"},      {0x00, 0, "0 MI", "0 KM"},    {-128, 0, "0 MI", "0 KM"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ObservationRangeLevel(c.status), c.level) << int(c.status);
    WriteSetting(setting::AntennaHeightUnit, int16_t{2});
    EXPECT_STREQ(ObservationRangeLabel(c.level), c.miles);
    WriteSetting(setting::AntennaHeightUnit, int16_t{3});
    EXPECT_STREQ(ObservationRangeLabel(c.level), c.kilometres);
  }
}

TEST_F(SurveyWidgetTest, ObservationBarAtLevel100) {
  Show(new TestRangeBar(0x0A));
  EXPECT_EQ(CountIn(At(0, 0, 111, 0), kBar), 112);
  EXPECT_EQ(CountIn(At(0, 0, 0, 30), kBar), 31);
  EXPECT_EQ(CountIn(At(4, 4, 48, 4), kBar), 45) << "bar (4, 4)-(48, 28)";
  // Even at level 100 the bar ends at column 48, well short of the frame's 112 columns.
  EXPECT_EQ(CountIn(At(49, 4, 116, 4), kBar), 0);
  EXPECT_TRUE(InkIn(At(0, 0, 116, 32), gui::kColorWhite, "12+ MI", ListRowFont()));
  CloseTop();
  WriteSetting(setting::AntennaHeightUnit, int16_t{3});
  Show(new TestRangeBar(0x0A));
  EXPECT_TRUE(InkIn(At(0, 0, 116, 32), gui::kColorWhite, "20+ KM", ListRowFont()));
  EXPECT_FALSE(InkIn(At(0, 0, 116, 32), gui::kColorWhite, "12+ MI", ListRowFont()));
}

TEST_F(SurveyWidgetTest, ObservationLevelZeroDrawsNoBar) {
  Show(new TestRangeBar(0));
  // Leaves out row 0 and column 0, where the frame's black lines run; nothing else in the widget
  // may be black.
  EXPECT_EQ(CountIn(At(1, 1, 116, 32), kBar), 0);
  EXPECT_TRUE(Shows(At(0, 0, 116, 32), "0 MI", ListRowFont()));
}

TEST_F(SurveyWidgetTest, TheRealBarShowsTheMonitorsUntouchedStatus) {
  Show(new ObservationRangeBar(gui::GuiPoint{kX, kY}));
  EXPECT_EQ(CountIn(At(1, 1, 116, 32), kBar), 0);
  EXPECT_TRUE(Shows(At(0, 0, 116, 32), "0 MI", ListRowFont()));
}

TEST_F(SurveyWidgetTest, FieldBoxHeaderAndCentredValue) {
  auto* screen = new gui::GuiWindow(gui::GuiRect(0, 0, 239, 319));
  screen->SetColor(gui::GuiWidget::kColorNormalBack, kBackground);
  const gui::GuiRect rect(121, 100, 237, 150);
  char value[20] = "1.8";
  auto* box = new SurveyFieldBox(rect, value, screen);
  screen->Add(box, false);
  box->HeaderPrompt()->SetText("PDOP");
  Show(screen);
  const int headerRows = gui::FontHeight(ListRowFont());
  EXPECT_EQ(box->HeaderPrompt()->Rect(), gui::GuiRect(121, 100, 237, 100 + headerRows - 1));
  EXPECT_TRUE(Shows(box->HeaderPrompt()->Rect(), "PDOP", ListRowFont()));
  const gui::GuiRect valueArea = box->ValuePrompt()->Rect();
  EXPECT_EQ(valueArea, gui::GuiRect(121, 100 + headerRows, 237, 150));
  // Expected left edge of a centred text. A text 31 pixels wide would start at (121 + 237 + 1 -
  // 31) / 2 = 164 and end at 194, with 43 columns free on either side.
  const int width = display_.TextWidth(value, DataFieldValueFont());
  const int left = (valueArea.left + valueArea.right + 1 - width) / 2;
  EXPECT_TRUE(Shows(gui::GuiRect(left - 1, valueArea.top, left + width, valueArea.bottom), value, DataFieldValueFont()));
  EXPECT_EQ(CountIn(gui::GuiRect(121, valueArea.top, 237, valueArea.top), gui::kColorGray), 117) << "rule on top";
  EXPECT_EQ(CountIn(gui::GuiRect(121, valueArea.top, 121, 150), gui::kColorGray), valueArea.Height());
}

}  // namespace
}  // namespace ostrel
