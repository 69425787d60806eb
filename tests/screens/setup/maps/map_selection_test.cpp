// The map selection screen and its lists through the real kit, with the
// program's English texts, over a device root of map containers from the
// fixture writers and GeoTIFFs made by GDAL's gdal_create.
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <set>
#include <string>

#include "frame/settings/settings_store.h"
#include "frame/window/program_quit.h"
#include "mapdb/containers/map_file_lists.h"
#include "mapview/raster/raster_layer.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_window.h"
#include "platform/storage/device_root.h"
#include "screens/setup/maps/map_list_screen.h"
#include "screens/setup/maps/map_selection_screen.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/support/child_process.h"
#include "tests/support/foreign_program.h"
#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/icon_set_writer.h"
#include "tests/support/test_root.h"
#include "frame/language/ui_messages.h"
#include "platform/gui/core/text_fit_check.h"
#include "tests/support/text_number.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::NavScreenTest;

std::string DetailContainer() {
  return mapwrite::ContainerWriter().Add("add_maps.cfg", "a").Add("bmp4bit.ics", mapwrite::IconSetWriter().Bytes()).Bytes();
}
std::string BaseContainer() {
  return mapwrite::ContainerWriter().Add("meta.cfg", "m").Add("bbmp4bit.ics", mapwrite::IconSetWriter().Bytes()).Bytes();
}

class MapSelectionTest : public NavScreenTest {
 protected:
  MapSelectionTest() { storage::SetDeviceRoot(root_.Path()); }
  ~MapSelectionTest() override { ClearRestartRequest(); }

  void Scan() {
    ScanDetailMapFiles();
    ScanBaseMapFiles();
  }
  void GeoTiff(const fs::path& path) {
    testing::ChildProcess gdal({"/usr/bin/gdal_create", "-q", "-of", "GTiff", "-outsize", "4", "4", "-bands", "1",
                                "-a_srs", "EPSG:4326", "-a_ullr", "10", "50", "10.01", "49.99", path.string()},
                               false);
    ASSERT_EQ(gdal.Wait(), 0);
  }
  MapSelectionScreen* Open() {
    auto* screen = new MapSelectionScreen(0, 0);
    desktop_->Add(screen, true);
    RunLoop();
    return screen;
  }
  // Opens the list of the kind from the screen, moves down `down` rows and
  // presses ENTER.
  void Pick(MapSelectionScreen* screen, int kind, int down) {
    desktop_->SetFocus(screen->ValuePrompt(kind));
    std::vector<int> keys{gui::kKeyEnter};
    keys.insert(keys.end(), size_t(down), gui::kKeyDown);
    keys.push_back(gui::kKeyEnter);
    RunWithKeys(keys);
  }

  testing::TestRoot root_{true};
};

TEST_F(MapSelectionTest, ValueTextsFollowTheSettingsAndTheFilesThere) {
  Scan();
  MapSelectionScreen* empty = Open();
  EXPECT_STREQ(empty->BaseText(), "Default Map");
  EXPECT_STREQ(empty->DetailText(), "Empty");
  EXPECT_STREQ(empty->RasterText(), "Empty");
  Key(gui::kKeyEsc);

  root_.WriteFile("DaVadero/basemap.vkx", BaseContainer());
  root_.WriteFile("DaVadero/Detail01.imi", DetailContainer());
  GeoTiff(root_.Internal() / "town.tif");
  Scan();
  WriteSettingText(setting::DetailMapFile, "Detail01.imi");
  MapSelectionScreen* screen = Open();
  EXPECT_STREQ(screen->BaseText(), "Default Map");  // factory choice 5 with basemap.vkx present
  EXPECT_STREQ(screen->DetailText(), "DETAIL01.IMI");
  EXPECT_STREQ(screen->RasterText(), "Raster Map Off");
  EXPECT_TRUE(ShowsText(gui::GuiRect(0, 0, 239, 319), "DETAIL01.IMI", DefaultTextFont()));
  Pick(screen, kBaseMapKind, 0);  // the base list, left on its preselected row
  EXPECT_STREQ(screen->BaseText(), "Default Map");
  Key(gui::kKeyEsc);
  WriteSettingText(setting::DetailMapFile, kDetailMapOffName);
  EXPECT_STREQ(Open()->DetailText(), "Detail Map Off");
}

TEST_F(MapSelectionTest, EscRestoresTheOpeningValuesByteForByte) {
  root_.WriteFile("DaVadero/Detail01.imi", DetailContainer());
  root_.WriteFile("DaVadero/detail02.imi", DetailContainer());
  Scan();
  WriteSettingText(setting::DetailMapFile, "Detail01.imi");
  MapSelectionScreen* screen = Open();
  auto* list = new MapListScreen(kDetailMapKind, 0);
  EXPECT_EQ(list->SelectedId(), MapListScreen::kFirstFileRowId);  // preselected by name without case
  delete list;
  Pick(screen, kDetailMapKind, 1);  // "Detail Map Off", Detail01.imi (preselected), detail02.imi
  EXPECT_EQ(ReadSettingText(setting::DetailMapFile), "detail02.imi");
  EXPECT_STREQ(screen->DetailText(), "DETAIL02.IMI");
  Key(gui::kKeyEsc);
  EXPECT_EQ(ReadSettingText(setting::DetailMapFile), "Detail01.imi");
  EXPECT_EQ(TopAs<MapSelectionScreen>(), nullptr);
  EXPECT_FALSE(IsRestartRequested());
}

// The labels and "Save" show whole in every language (the Japanese font
// uses every row of its height; "Enregistrer" is wider than "Save").
TEST_F(MapSelectionTest, LabelsAndSaveShowWholeInEveryLanguage) {
  Scan();
  testing::EveryLanguage([&](int language) {
    MapSelectionScreen* screen = Open();
    desktop_->DrawInvalid();
    for (int message : {560, 561, 1152}) {
      EXPECT_TRUE(ShowsText(screen->Rect(), GetUiMessage(testing::TextNumber(message)), ListRowFont())) << language << " " << message;
    }
    screen->Destroy();
    RunLoop();
  });
}

TEST_F(MapSelectionTest, SaveRestartsOnlyForAChangedBaseOrDetailMap) {
  root_.WriteFile("DaVadero/detail00.imi", DetailContainer());
  root_.WriteFile("SD Card/detail09.imi", DetailContainer());
  Scan();
  MapSelectionScreen* screen = Open();
  desktop_->SetFocus(screen->Find(MapSelectionScreen::kSaveId));
  Key(gui::kKeyEnter);
  EXPECT_FALSE(IsRestartRequested());
  EXPECT_EQ(ReadSetting(setting::StartupMode), 0);

  screen = Open();
  Pick(screen, kDetailMapKind, 1);  // from the preselected detail00.imi
  EXPECT_EQ(ReadSettingText(setting::DetailMapFile), "detail09.imi");
  EXPECT_EQ(ReadSetting(setting::DetailMapChoice), 2);
  desktop_->SetFocus(screen->Find(MapSelectionScreen::kSaveId));
  Key(gui::kKeyEnter);
  EXPECT_TRUE(IsRestartRequested());
  EXPECT_EQ(ReadSetting(setting::StartupMode), 2);
  EXPECT_EQ(ReadSettingText(setting::DetailMapFile), "detail09.imi");
}

// A window takes the focus from the screen and opens a second one, and goes
// while the second one is up; when the second one goes too, the focus comes
// back to the field that had it, also when a widget of the screen has
// meanwhile been made at the first window's address.
TEST_F(MapSelectionTest, TheFocusComesBackToTheFieldThatHadIt) {
  root_.WriteFile("DaVadero/detail00.imi", DetailContainer());
  Scan();
  MapSelectionScreen* screen = Open();
  gui::GuiPrompt* field = screen->ValuePrompt(kDetailMapKind);
  desktop_->SetFocus(field);
  for (bool reused : {false, true}) {
    SCOPED_TRACE(reused);
    auto* first = new gui::GuiWindow(gui::GuiRect(0, 0, 120, 100));
    desktop_->Add(first, false);
    auto* second = new gui::GuiWindow(gui::GuiRect(0, 100, 120, 200));
    desktop_->Add(second, false);
    if (reused) {
      // The first window's life ends in its storage, where the screen's
      // next widget is made (as the allocator hands a freed address out
      // again).
      desktop_->Remove(first, false);
      first->~GuiWindow();
      screen->Add(new (first) gui::GuiWindow(gui::GuiRect(10, 250, 200, 280)), false);
    } else {
      delete first;
    }
    ASSERT_EQ(desktop_->Focus(), second);
    delete second;  // the desktop gives the focus back to the screen
    EXPECT_EQ(desktop_->Focus(), field);
  }
}

TEST_F(MapSelectionTest, AnUnusableDetailContainerIsRefused) {
  root_.WriteFile("DaVadero/detail00.imi", DetailContainer());
  root_.WriteFile("DaVadero/broken.imi", "not a container");
  Scan();
  MapSelectionScreen* screen = Open();
  bool refused = false;
  desktop_->SetFocus(screen->ValuePrompt(kDetailMapKind));
  // From the preselected detail00.imi down round to broken.imi.
  Play({K(gui::kKeyEnter), K(gui::kKeyDown), K(gui::kKeyDown), K(gui::kKeyEnter), [&] {
          refused = ShowsText(gui::GuiRect(0, 0, 239, 319), "Detail Map", DefaultTextFont()) &&
                    TopAs<MessageBoxWindow>() != nullptr;
          PushKey(gui::kKeyEsc);
        }});
  EXPECT_TRUE(refused);
  EXPECT_EQ(ReadSettingText(setting::DetailMapFile), "detail00.imi");
  EXPECT_EQ(TopAs<MapSelectionScreen>(), screen);
}

TEST_F(MapSelectionTest, RasterPickReopensTheLayerWithoutRestart) {
  if (const std::string why = testing::GdalMissingUnderEmulator(); !why.empty()) GTEST_SKIP() << why;
  GeoTiff(root_.Internal() / "town.tif");
  GeoTiff(root_.Card() / "card.tif");
  Scan();
  WriteSettingText(setting::RasterMapFile, "card.tif");
  WriteSetting(setting::RasterMapStorage, int32_t(2));
  auto* preselect = new MapListScreen(kRasterMapKind, 0);
  ASSERT_NE(preselect->List()->Current(), nullptr);
  EXPECT_STREQ(static_cast<gui::GuiPrompt*>(preselect->List()->Current())->Text(), "card.tif");
  delete preselect;

  MapSelectionScreen* screen = Open();
  EXPECT_STREQ(screen->RasterText(), "card.tif");
  Pick(screen, kRasterMapKind, 1);  // "Raster Map Off", card.tif, town.tif
  EXPECT_EQ(ReadSettingText(setting::RasterMapFile), "town.tif");
  EXPECT_EQ(ReadSetting(setting::RasterMapStorage), 0);
  desktop_->SetFocus(screen->Find(MapSelectionScreen::kSaveId));
  Key(gui::kKeyEnter);
  EXPECT_FALSE(IsRestartRequested());
  EXPECT_NE(GetRasterLayer().LastOpenPath().find("town.tif"), std::string::npos);
  GetRasterLayer().Close();
}

TEST_F(MapSelectionTest, ManyRasterFilesKeepDistinctRowsAndLongNamesAreRefused) {
  for (int i = 0; i < 60; ++i) {
    const fs::path folder = i % 2 ? root_.Card() : root_.Internal();
    root_.WriteFile(fs::relative(folder, root_.Path()) / ("r" + std::to_string(i) + ".tif"), "x");
  }
  const std::string longName = "a_raster_named_long.tif";  // 23 characters
  root_.WriteFile("SD Card/" + longName, "x");
  auto* list = new MapListScreen(kRasterMapKind, 0);
  desktop_->Add(list, true);
  std::set<uint16_t> ids;
  for (gui::GuiWidget* row : list->List()->Rows()) ids.insert(row->Id());
  EXPECT_EQ(ids.size(), 62u);
  // Row 55 from the top, whatever it names, writes its own name and root.
  gui::GuiWidget* row = list->List()->Rows()[55];
  const std::string name = static_cast<gui::GuiPrompt*>(row)->Text();
  list->List()->SetSelected(row);
  RunLoop();
  ASSERT_EQ(list->Apply(), 0);
  EXPECT_EQ(ReadSettingText(setting::RasterMapFile), name);
  EXPECT_TRUE(fs::exists((ReadSetting(setting::RasterMapStorage) == 2 ? root_.Card() : root_.Internal()) / name));
  for (gui::GuiWidget* r : list->List()->Rows()) {
    if (static_cast<gui::GuiPrompt*>(r)->Text() == longName) list->List()->SetSelected(r);
  }
  RunLoop();
  EXPECT_EQ(list->Apply(), 1);
  EXPECT_EQ(ReadSettingText(setting::RasterMapFile), name);
  list->Destroy();
  RunLoop();
}

}  // namespace
}  // namespace ostrel
