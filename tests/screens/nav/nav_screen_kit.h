// The kit objects of a navigation-screen test: the screen foundation's test
// kit with the program's own English fonts and texts, no fix, no simulator,
// no averaging, no pen block and no pending position tip. Texts are found on
// the display by drawing them with our fonts.
#pragma once
#include <functional>
#include <vector>

#include "navigation/fix/position_fix.h"
#include "screens/nav/pages/customize_walk.h"
#include "screens/nav/pages/nav_page_screen.h"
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
  // Runs the loop; each time it falls idle the next step runs (K: a key, C:
  // a typed character, or any action; a step that pushes nothing lets the
  // loop end unless a modal window keeps it).
  void Play(std::vector<std::function<void()>> steps);
  std::function<void()> K(int key);
  std::function<void()> C(char c);
  void Tick();
  // Redraws what is invalid and looks for the text in the area.
  bool ShowsText(const gui::GuiRect& area, const char* text, const gui::GuiFont* font);

  // The drawn pages' customize walk: MENU opens the context menu of the
  // type (closed again by ESC); "Customize" (16384) starts the walk on the
  // first box; each ENTER opens the popup and, when ESC closes it, the
  // header of the next box in `order` has the focus; ESC ends the walk.
  void ExpectCustomizeWalk(NavPageScreen* page, const CustomizeWalk& walk, int menuType, std::vector<int> order);

  // Whether the settings block's check word matches its fields (a screen
  // that writes a setting keeps it so).
  static bool CheckWordValid();
  static void StoreFix(const PositionFix& fix);
  // A 3-D fix at the position (degrees) with the position available, and,
  // when a course (degrees) is given, a velocity of 5 m/s on it.
  static void StandAt(double latDeg, double lonDeg, double courseDeg = -1);
  // A user waypoint of that name in the store's slot.
  static void PutWaypoint(int slot, const char* name);
  static void ClearFix();
};

}  // namespace ostrel::testing
