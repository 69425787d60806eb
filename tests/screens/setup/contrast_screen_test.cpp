// The contrast screen through the real kit, with the program's English
// fonts and texts: the percent table, trying levels by key and pen, and ESC
// putting the stored level back.
#include "screens/setup/contrast_screen.h"

#include <gtest/gtest.h>

#include "frame/device/device_hooks.h"
#include "frame/settings/settings_store.h"
#include "platform/storage/device_root.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/support/test_root.h"
#include "tests/ui/ui_test_kit.h"

namespace ostrel {
namespace {

using testing::NavScreenTest;

class ContrastScreenTest : public NavScreenTest {
 protected:
  ContrastScreenTest() { storage::SetDeviceRoot(root_.Path()); }
  testing::TestRoot root_;
};

TEST_F(ContrastScreenTest, ContrastPercentTable) {
  ASSERT_EQ(GetContrastBase(), 0);
  const int cases[][2] = {{16, 100}, {0, 0}, {8, 50}, {5, 32}, {1, 7}, {15, 94}, {17, 106}, {-1, -6}};
  for (const auto& c : cases) EXPECT_EQ(ContrastToPercent(c[0]), c[1]) << c[0];
}

TEST_F(ContrastScreenTest, ContrastTriesLevelsAndEscPutsTheStoredOneBack) {
  WriteSetting(setting::DisplayContrast, int16_t(1));
  auto* screen = new ContrastScreen;
  desktop_->Add(screen, true);
  RunWithKeys({gui::kKeyLeft, gui::kKeyLeft});  // stays at the base
  EXPECT_EQ(screen->Level(), 0);
  EXPECT_EQ(screen->Slider()->Value(), 0);
  RunWithKeys({gui::kKeyRight, gui::kKeyRight, gui::kKeyRight});
  EXPECT_EQ(screen->Level(), 3);
  EXPECT_EQ(screen->Slider()->Value(), ContrastToPercent(3));
  Key(gui::kKeyEsc);
  EXPECT_EQ(ReadSetting(setting::DisplayContrast), 1);
  EXPECT_EQ(TopAs<ContrastScreen>(), nullptr);

  screen = new ContrastScreen;
  desktop_->Add(screen, true);
  const gui::GuiRect bar(16, 134 + 10 * 7, 225, 144 + 10 * 7);
  EXPECT_GT(CountIn(bar, gui::kColorRed), 1000);  // colour bar 7
  const gui::GuiRect s = screen->Slider()->Rect();
  PushTap(s.right, (s.top + s.bottom) / 2);  // the pen at the right end: the highest level
  RunLoop();
  EXPECT_EQ(screen->Level(), 16);
  Key(gui::kKeyEnter);
  EXPECT_EQ(ReadSetting(setting::DisplayContrast), 16);
}

}  // namespace
}  // namespace ostrel
