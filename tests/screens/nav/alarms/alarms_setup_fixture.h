// The Alarms setup screen opened over a plain page through the real kit,
// and its PDOP popup on top.
#pragma once
#include <gtest/gtest.h>

#include "platform/gui/core/gui_desktop.h"
#include "screens/nav/alarms/alarm_pickers.h"
#include "screens/nav/alarms/alarms_setup_screen.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "ui/screen/basic_screen.h"

namespace ostrel::testing {

class AlarmsSetupFixture : public NavScreenTest {
 protected:
  AlarmsSetupFixture() {
    page_ = new BasicScreen(gui::GuiRect(0, 0, 239, 319), gui::kFrameThin);
    desktop_->Add(page_, false);
  }

  AlarmsSetupScreen* Open() {
    auto* screen = new AlarmsSetupScreen;
    desktop_->Add(screen, true);
    RunLoop();
    return screen;
  }
  PdopEntryScreen* Pdop() const { return dynamic_cast<PdopEntryScreen*>(desktop_->TopWindow()); }

  BasicScreen* page_;
};

}  // namespace ostrel::testing
