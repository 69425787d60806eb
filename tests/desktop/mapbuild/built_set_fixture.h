// What the map builder's suites share to build a set and open it as the
// program does: a DEM written with GDAL, an extract read and built once for
// a suite, a fixture that installs the built files as a device root's maps
// and opens them as the program's start-up opens them, on a map canvas of
// its own, and the program's own screens over that fixture's display.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/mapbuild/map_builder.h"
#include "desktop/osm/osm_extract_reader.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_zoom.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/controls/gui_text_part.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_desktop.h"
#include "frame/language/font_roles.h"
#include "frame/language/ui_language.h"
#include "frame/settings/settings_store.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/text/text_codec.h"
#include "screens/waypoints/search/record_cursor.h"
#include "tests/support/shown_text.h"
#include "tests/support/test_root.h"

namespace ostrel::testing {

// A DEM's grid: `width` by `height` cells of `step` degrees from the
// north-west corner (west, north).
struct DemGrid {
  double west = 0;
  double north = 0;
  double step = 0;
  int width = 0;
  int height = 0;
};

// Writes a geographic (EPSG:4326) Float32 GeoTIFF of one band over the
// grid, each cell the height (metres) at its centre. Fails the test when
// GDAL cannot write it.
void WriteDemTiff(const std::filesystem::path& path, const DemGrid& grid, double (*height)(double lon, double lat));

// A set built once for a suite: the work folder holding its extract (and
// DEM), the files the builder wrote and where the extract's points of
// interest stand.
struct SuiteBuild {
  TestRoot work;
  std::vector<mapwrite::MapSetFile> files;
  std::vector<desktop::LonLat> pois;
};

// Writes the extract's XML to the work folder as `osmName`, reads it,
// samples the DEM `demName` in the work folder over the extract's bounds
// when a name is given (none: no elevation) and builds the set into
// `build`. Fails the test (fatally) when reading or building fails.
void BuildFromExtract(SuiteBuild& build, const std::string& osmName, const std::string& xml,
                      const std::string& demName, const desktop::MapBuildOptions& options);

// Installs the built files as the device root's maps (`root` is the device
// root already) and opens them as start-up opens them: the map engine, the
// map files prepared, the start-up map loaded, then a set opened from
// lay_info.ini and made the current one. Fails the test (fatally) where a
// step fails.
void OpenAsStartup(TestRoot& root, const std::vector<mapwrite::MapSetFile>& files, std::unique_ptr<MapSet>& set);

// A test on a device root of its own (with a card), with factory settings,
// no map containers open, and the map canvas on `display_` drawing into the
// map image; afterwards the set, the icon sets, the containers, the
// start-up set, the clip region, labels, canvas, view records and settings
// are as before.
class BuiltSetTest : public ::testing::Test {
 protected:
  BuiltSetTest();
  ~BuiltSetTest() override;

  // The built files opened as start-up opens them, into set_.
  void OpenBuilt(const std::vector<mapwrite::MapSetFile>& files) { OpenAsStartup(root_, files, set_); }

  TestRoot root_;
  gui::GuiDisplay display_;
  std::unique_ptr<MapSet> set_;
};

// A suite over one set built from an extract of its own: Suite names it
// (`static constexpr const char* kExtractName`) and writes it (`static
// std::string ExtractXml()`); built once, without elevation, before the
// suite's first test.
template <typename Suite>
class ExtractSuiteTest : public BuiltSetTest {
 protected:
  static void SetUpTestSuite() {
    build_ = new SuiteBuild();
    BuildFromExtract(*build_, Suite::kExtractName, Suite::ExtractXml(), "", desktop::MapBuildOptions{});
  }
  static void TearDownTestSuite() {
    delete build_;
    build_ = nullptr;
  }

  // The suite's set opened as start-up opens it, in its start-up view.
  void Open() {
    ASSERT_NE(build_, nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenBuilt(build_->files));
    ASSERT_GE(set_->GroupCount, 2) << "the base map and a detail map";
    set_->ShowStartupView();
    ApplyZoomLevel();
  }

  inline static SuiteBuild* build_ = nullptr;
};

// A built set's fixture (BuiltSetTest or one made from it) with the screen
// kit of the program's own screens: a desktop of the screen's size over the
// fixture's display, its message queue and the default text font. The
// screens go before the set they read.
template <typename Fixture>
class WithScreens : public Fixture {
 protected:
  WithScreens() {
    gui::GuiDisplay::SetInstance(&this->display_);
    gui::SetDefaultTextFont(gui::BuiltInFont(gui::BuiltInFontId::kBArial16));
    desktop_ = std::make_unique<gui::GuiDesktop>(gui::GuiRect(0, 0, gui::kScreenWidth - 1, gui::kScreenHeight - 1));
  }
  ~WithScreens() override {
    for (gui::GuiWidget* window : desktop_->Children()) delete window;
    desktop_.reset();
    gui::SetDefaultTextFont(nullptr);
    gui::GuiDisplay::SetInstance(nullptr);
  }

  // The key pressed and let go, the loop run until the queue is empty.
  void Press(int key, uintptr_t word = 0) {
    for (const gui::MessageType type : {gui::kMsgKeyDown, gui::kMsgKeyUp}) {
      gui::GuiMessage message(type, int16_t(key));
      message.word = word;
      queue_.Push(message);
    }
    desktop_->Execute();
  }
  void Type(const std::string& characters) {
    for (char c : characters) Press(uint8_t(c), gui::kKeyCharacterMark);
  }
  template <typename T>
  T* TopAs() const {
    return dynamic_cast<T*>(desktop_->TopWindow());
  }
  // The screen with what is invalid drawn.
  std::vector<uint32_t> Screen() {
    desktop_->DrawInvalid();
    const uint32_t* p = this->display_.Surface();
    return std::vector<uint32_t>(p, p + gui::kScreenWidth * gui::kScreenHeight);
  }
  bool Shows(const char* text, const gui::GuiFont* font) { return ShowsText(Screen(), text, font); }
  // A name of the map on the screen as it is written: its glyphs looked for
  // as the single-byte text it is in every language.
  bool ShowsName(const char* name, const gui::GuiFont* font) {
    const std::vector<uint32_t> screen = Screen();
    const gui::SingleByteTextScope singleByte;
    return ShowsText(screen, name, font);
  }
  // The language, its texts and its fonts.
  static void UseLanguage(int language) {
    WriteSetting(setting::UiLanguage, int32_t(language));
    SetCurrentLanguage(language);
    LoadUiMessages();
    ApplyLanguageFonts();
  }
  // The set's search group of streets (a failure added without one).
  uint8_t StreetGroup() {
    for (uint16_t g = 0; g < this->set_->NameTableCount; ++g) {
      const RecordCursor cursor = RecordCursor::ForMapSetGroup(uint8_t(g));
      if (cursor.Table != nullptr && cursor.IsStreetTable()) return cursor.SearchGroup;
    }
    ADD_FAILURE() << "no street group";
    return 0;
  }
  void CloseAll() {
    for (int i = 0; i < 8 && desktop_->TopWindow() != nullptr; ++i) Press(gui::kKeyEsc);
  }

  gui::GuiMessageQueue queue_;
  std::unique_ptr<gui::GuiDesktop> desktop_;
};

}  // namespace ostrel::testing
