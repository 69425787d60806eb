// The map setup notebook through the real kit, with the program's English
// fonts and texts: the drop-down tables by unit system, the redraw requests
// of the format choices, the display switches written on closing (before
// MEMORY.DAT is saved), and a category shared by two map groups.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/language/ui_messages.h"
#include "frame/device/memory_dat.h"
#include "frame/settings/settings_store.h"
#include "frame/settings/warm_start.h"
#include "gis/job/builtin_libraries.h"
#include "gis/job/feature_visibility.h"
#include "gis/job/job_document.h"
#include "gis/job/job_state.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/search/attribute_database.h"
#include "frame/device/map_refresh_flags.h"
#include "platform/gui/core/text_fit_check.h"
#include "mapview/view/map_set.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/storage/device_root.h"
#include "screens/nav/state/map_page_flags.h"
#include "screens/setup/map_setup_screen.h"
#include "mapview/view/map_category_list.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/support/test_root.h"
#include "tests/support/text_number.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

using testing::NavScreenTest;

// A current map set of map groups with one search group each, listing the
// given category names.
class CategorySet {
 public:
  // Builds one attribute table, one name table and one map group per list of names, tied together
  // by the shared index g. For {{"Banks", "Fuel"}, {"Fuel", "Parks"}} that makes two groups with
  // two categories each, four entries in all.
  explicit CategorySet(const std::vector<std::vector<std::string>>& groups) {
    const auto n = uint16_t(groups.size());
    auto tables = std::make_unique<AttributeTable[]>(n);
    set_.NameTables.reset(new NameTable[n]);
    set_.NameTableCount = n;
    set_.Groups.reset(new MapGroup[n]);
    set_.GroupCount = n;
    for (uint16_t g = 0; g < n; ++g) {
      set_.NameTables[g].TableIndex = g;
      // First and last are the same index, so the group spans exactly one name table.
      set_.Groups[g].FirstNameTable = set_.Groups[g].LastNameTable = g;
      tables[g].Search = std::make_unique<RecordSearch>(&tables[g]);
      tables[g].Search->Loaded = 1;
      tables[g].Search->Ranges.resize(groups[g].size());
      for (size_t c = 0; c < groups[g].size(); ++c) {
        // Copies the bytes without a terminating zero, so a name has to be shorter than keptBytes.
        std::memcpy(tables[g].Search->Ranges[c].keptBytes, groups[g][c].data(), groups[g][c].size());
      }
    }
    // The tables are moved into the database here, so they must be filled before this line.
    set_.AttributeDb = new AttributeDatabase(std::move(tables), n);
    SetCurrentMapSet(&set_);
  }
  // The current map set points at the member set_, so it is withdrawn before that member goes;
  // otherwise the pointer would dangle after the test.
  ~CategorySet() { SetCurrentMapSet(nullptr); }

 private:
  MapSet set_;
};

class MapSetupTest : public NavScreenTest {
 protected:
  MapSetupTest() {
    storage::SetDeviceRoot(root_.Path());
    SetWarmStartMarker(1);  // MEMORY.DAT is saved
    // Drops redraw requests left by earlier tests, which the checks on the flags would otherwise
    // count.
    ClearMapRefresh(0xFFFFFFFF);
  }
  ~MapSetupTest() override {
    SetWarmStartMarker(0);
    MapPageStripShown() = 0;
    // Held to the end of the body, so that the visibility table and the feature types are emptied
    // under one lock.
    JobModelGuard lock;
    FreeFeatureVisibility();
    GetJobDocument().featureTypes.Clear();
  }
  MapSetupScreen* Open() {
    auto* screen = new MapSetupScreen;
    desktop_->Add(screen, true);
    RunLoop();
    return screen;
  }
  // Sends the keys straight to the field, whatever has the focus. The texts are copied while the
  // list is open, and ESC then closes it without a choice.
  static std::vector<std::string> ChoiceTexts(DropDownField* field) {
    std::vector<std::string> texts;
    field->Message(gui::GuiMessage(gui::kMsgKeyDown, gui::kKeyEnter));  // opens the list
    for (gui::GuiWidget* row : field->ChoiceList()->Rows()) texts.push_back(static_cast<gui::GuiPrompt*>(row)->Text());
    field->Message(gui::GuiMessage(gui::kMsgKeyDown, gui::kKeyEsc));
    return texts;
  }

  testing::TestRoot root_;
};

// The labels over the drop-down fields show whole in every language (the
// Japanese font uses every row of its height).
TEST_F(MapSetupTest, TheFieldLabelsShowWholeInEveryLanguage) {
  testing::EveryLanguage([&](int language) {
    MapSetupScreen* screen = Open();
    desktop_->DrawInvalid();
    for (int message : {449, 447, 470, 462}) {
      EXPECT_TRUE(ShowsText(screen->Rect(), GetUiMessage(testing::TextNumber(message)), ListRowFont())) << language << " " << message;
    }
    // Destroy is followed by a loop run, so that the screen is gone before the next language opens
    // its own.
    screen->Destroy();
    RunLoop();
  });
}

TEST_F(MapSetupTest, TrackModeRowsFollowTheUnitSystem) {
  // Units 1 and 3 both expect miles; they differ in other units, not in the distance rows.
  const struct {
    int32_t units;
    const char* first;
    const char* last;
  } cases[] = {{0, "0.01 NM", "2.0 NM"}, {1, "0.01 MI", "2.0 MI"}, {2, "0.01 KM", "2.0 KM"}, {3, "0.01 MI", "2.0 MI"}};
  for (const auto& c : cases) {
    WriteSetting(setting::DistanceUnits, c.units);
    MapSetupScreen* screen = Open();
    const std::vector<std::string> rows = ChoiceTexts(screen->FormatPage()->Field(MapFormatPage::kTrackModeId));
    // Ten rows: "Off" at 0, "Auto Detailed" at 2, and the distances from row 3 to row 9.
    ASSERT_EQ(rows.size(), 10u) << c.units;
    EXPECT_EQ(rows[0], "Off");
    EXPECT_EQ(rows[2], "Auto Detailed");
    EXPECT_EQ(rows[3], c.first);
    EXPECT_EQ(rows[9], c.last);
    EXPECT_EQ(ChoiceTexts(screen->FormatPage()->Field(MapFormatPage::kOrientationId)),
              (std::vector<std::string>{"North Up", "Course Up", "Track Up"}));
    Key(gui::kKeyEsc);
  }
}

TEST_F(MapSetupTest, AChoiceRequestsARedrawOnlyWhenItDiffersFromTheOpeningValue) {
  MapSetupScreen* screen = Open();
  EXPECT_TRUE(ShowsText(gui::GuiRect(0, 0, 239, 319), "North Up", DefaultTextFont()) ||
              ShowsText(gui::GuiRect(0, 0, 239, 319), "North Up", ListRowFont()));
  MapFormatPage* page = screen->FormatPage();
  // Clears the flags, hands the page a select signal as its drop-down field would, and returns the
  // flags set by that one choice.
  auto choose = [&](uint16_t id, int value) {
    ClearMapRefresh(0xFFFFFFFF);
    page->Message(gui::GuiMessage(gui::SignalTypeOf(id, gui::kSignalSelect).value(), int16_t(value)));
    return GetMapRefresh();
  };
  // 0x2800 is two bits, 0x2000 and 0x0800; comparing with the whole mask demands both of them.
  EXPECT_EQ(choose(MapFormatPage::kOrientationId, 0) & 0x2800u, 0x2800u);
  EXPECT_EQ(ReadSetting(setting::MapOrientation), 0);
  EXPECT_EQ(choose(MapFormatPage::kOrientationId, 2) & 0x2800u, 0u);  // back to the opening value
  // 2 is the detail value the screen opened with, so it asks for nothing, while 4 on the next line
  // differs and does.
  EXPECT_EQ(choose(MapFormatPage::kDetailId, 2) & 0x2800u, 0u);
  EXPECT_EQ(choose(MapFormatPage::kDetailId, 4) & 0x2800u, 0x2800u);
  // The track mode is compared without a mask: this choice sets no redraw flag at all, yet it
  // writes both the mode and its saved copy.
  EXPECT_EQ(choose(MapFormatPage::kTrackModeId, 5), 0u);
  EXPECT_EQ(ReadSetting(setting::TrackMode), 5);
  EXPECT_EQ(ReadSetting(setting::SavedTrackMode), 5);
  EXPECT_EQ(choose(MapFormatPage::kUsageId, 1) & 0x2800u, 0x2800u);
  EXPECT_EQ(ReadSetting(setting::PrimaryUsage), 1);
  Key(gui::kKeyEsc);
}

TEST_F(MapSetupTest, ClearAllThenCloseWritesZeroEverywhereAndSavesAfterwards) {
  CategorySet maps({{"Banks", "Fuel"}, {"Fuel", "Parks"}});
  {
    // The braces end the lock before the screen is opened.
    JobModelGuard lock;
    BuildGenericLibrary(GetJobDocument());
    ResetFeatureVisibility(1);
  }
  // Both strip flags start at 1, so that the zeros checked after closing must come from "Clear
  // All".
  MapPageStripShown() = 1;
  WriteSetting(setting::MapDataStripShown, int32_t(1));
  MapSetupScreen* screen = Open();
  MapDisplayPage* page = screen->DisplayPage();
  ASSERT_EQ(page->CategoryBoxes().size(), 3u);  // "Fuel" once
  EXPECT_GT(page->FeatureTypeBoxes().size(), 0u);
  Key(gui::kKeyRight);  // to the Display page
  EXPECT_EQ(screen->Notebook()->CurrentPage(), 1);
  EXPECT_TRUE(ShowsText(gui::GuiRect(0, 0, 239, 319), "Clear All", ListRowFont()));
  RunWithKeys({gui::kKeyDown, gui::kKeyEnter});  // "Clear All"
  for (gui::GuiCheckBox* box : page->CategoryBoxes()) EXPECT_FALSE(box->IsChecked());
  // Cleared after "Clear All" and before ESC, so the 0x800 bit checked below was requested by the
  // closing itself.
  ClearMapRefresh(0xFFFFFFFF);
  Key(gui::kKeyEsc);
  EXPECT_EQ(ReadSetting(setting::ShowMapInfo), 0);
  EXPECT_EQ(ReadSetting(setting::ShowWaypointNames), 0);
  EXPECT_EQ(ReadSetting(setting::ShowWaypointIcons), 0);
  EXPECT_EQ(ReadSetting(setting::ShowTrackLines), 0);
  const std::array<uint8_t, 512> flags = ReadSetting(setting::MapCategoryDisplayFlags);
  // The flags are indexed by category entry, not by box: two groups of two names fill entries 0 to
  // 3, though "Fuel" has one box. Entry 4 belongs to no category and keeps its bit, which shows
  // that the write stops at the end of the list.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(flags[size_t(k)] & 1, 0) << k;
  EXPECT_EQ(flags[4] & 1, 1);
  EXPECT_EQ(MapPageStripShown(), 0);
  EXPECT_EQ(ReadSetting(setting::MapDataStripShown), 0);
  EXPECT_NE(GetMapRefresh() & 0x800u, 0u);
  {
    JobModelGuard lock;
    for (size_t i = 0; i < GetJobDocument().featureTypes.Count(); ++i) EXPECT_FALSE(IsFeatureTypeVisible(int(i)));
  }
  // MEMORY.DAT was saved after the switches were written: reading it back
  // gives the cleared switches.
  WriteSetting(setting::ShowTrackLines, int32_t(1));
  // Loading replaces the 1 just written with the saved value, so a 0 afterwards proves that the
  // file was written after the switches.
  ASSERT_EQ(LoadMemoryDat(), MemoryDatLoad::kLoaded);
  EXPECT_EQ(ReadSetting(setting::ShowTrackLines), 0);
}

TEST_F(MapSetupTest, ASharedCategorySwitchReachesBothMapGroups) {
  CategorySet maps({{"Fuel"}, {"Fuel", "Parks"}});
  MapSetupScreen* screen = Open();
  MapDisplayPage* page = screen->DisplayPage();
  ASSERT_EQ(page->CategoryBoxes().size(), 2u);
  // A list made from the same map set gives the entry numbers by which the flags are stored.
  MapCategoryList list;
  int fuel = -1;
  for (int k = 0; k < list.Count(); ++k) {
    // Picks the "Fuel" that is not marked as a duplicate; the other one points to an earlier
    // entry.
    if (std::string(list.Entry(k).name) == "Fuel" && list.Entry(k).duplicateOf == kUniqueCategoryName) fuel = k;
  }
  ASSERT_GE(fuel, 0);
  for (gui::GuiCheckBox* box : page->CategoryBoxes()) {
    // Three entries give two boxes, so this one box has to stand for "Fuel" in both groups.
    if (std::string(box->Text()) == "Fuel") box->SetChecked(false, false);
  }
  Key(gui::kKeyEsc);
  const std::array<uint8_t, 512> flags = ReadSetting(setting::MapCategoryDisplayFlags);
  int off = 0;
  for (int k = 0; k < list.Count(); ++k) {
    if (std::string(list.Entry(k).name) == "Fuel") {
      EXPECT_EQ(flags[size_t(k)] & 1, 0) << k;
      ++off;
    }
  }
  // Guards the loop above: without two entries of that name, its check would have passed on too
  // few.
  EXPECT_EQ(off, 2);
}

}  // namespace
}  // namespace ostrel
