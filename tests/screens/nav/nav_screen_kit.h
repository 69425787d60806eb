// The kit objects of a navigation-screen test: the screen foundation's test
// kit with the program's own English fonts and texts, no fix, no simulator,
// no averaging, no pen block and no pending position tip. Texts are found on
// the display by drawing them with our fonts.
#pragma once
#include <vector>

#include "navigation/fix/position_fix.h"
#include "tests/ui/ui_test_kit.h"

namespace ostrel::testing {

class NavScreenTest : public ScreenTest {
 protected:
  NavScreenTest();
  ~NavScreenTest() override;

  // Runs the loop; each time it falls idle (also inside a modal window) the
  // next of the keys is pressed.
  void RunWithKeys(std::vector<int> keys);
  void Key(int key) { RunWithKeys({key}); }
  void Tick();
  // Redraws what is invalid and looks for the text in the area.
  bool ShowsText(const gui::GuiRect& area, const char* text, const gui::GuiFont* font);

  static void StoreFix(const PositionFix& fix);
  static void ClearFix();
};

}  // namespace ostrel::testing
