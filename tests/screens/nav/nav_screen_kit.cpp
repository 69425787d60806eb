#include "tests/screens/nav/nav_screen_kit.h"

#include "frame/base/atomic_section.h"
#include "frame/language/font_roles.h"
#include "frame/window/main_window.h"
#include "geodesy/earth/status_flags.h"
#include "navigation/fix/averaging_start_time.h"
#include "navigation/fix/fix_pipeline.h"
#include "screens/nav/position_pages.h"
#include "tests/support/shown_text.h"

namespace ostrel::testing {

NavScreenTest::NavScreenTest() {
  ResetFontAssignment();
  SelectLanguageFonts(0);
  StatusFlags().store(0);
  SetAveragingStartTime(kNotAveraging);
  SetPenInputBlocked(0);
  SetPositionTipsPending(false);
  ClearFix();
  ResetFixHistory();
}

NavScreenTest::~NavScreenTest() {
  SetPenInputBlocked(0);
  SetPositionTipsPending(true);
  StatusFlags().store(0);
  ClearFix();
  ResetFontAssignment();
}

void NavScreenTest::RunWithKeys(std::vector<int> keys) {
  size_t next = 0;
  RunLoop([&]() {
    if (next == keys.size()) return false;
    PushKey(keys[next++]);
    return true;
  });
}

void NavScreenTest::Tick() {
  PushTick();
  RunLoop();
}

bool NavScreenTest::ShowsText(const gui::GuiRect& area, const char* text, const gui::GuiFont* font) {
  desktop_->DrawInvalid();
  return ShowsTextIn(display_.Surface(), area, text, font);
}

void NavScreenTest::StoreFix(const PositionFix& fix) {
  AtomicSection atomic;
  GetCurrentFixBlock().fix = fix;
}

void NavScreenTest::ClearFix() {
  AtomicSection atomic;
  GetCurrentFixBlock() = CurrentFixBlock{};
}

}  // namespace ostrel::testing
