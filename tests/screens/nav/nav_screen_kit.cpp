/*
 * Puts shared program state into a known start for a test, then drives screens through the message
 * loop. Keys and ticks go onto the queue and are handled inside RunLoop, whose idle callback
 * supplies the next input and returns false when none is left. Other helpers write directly to the
 * global fix, status flags and waypoint store, so the constructor and destructor both clear these.
 */
#include "tests/screens/nav/nav_screen_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "frame/base/atomic_section.h"
#include "frame/language/font_roles.h"
#include "frame/settings/settings_store.h"
#include "frame/settings/word_xor_checksum.h"
#include "frame/window/main_window.h"
#include "frame/base/status_flags.h"
#include "navigation/fix/averaging_start_time.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/stores/waypoint_store.h"
#include "screens/common/screen_messages.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/customize_popup.h"
#include "screens/nav/pages/position_pages.h"
#include "tests/support/maths_constants.h"
#include "tests/support/shown_text.h"
#include "screens/nav/pages/data_field_box.h"
#include "ui/base/program_messages.h"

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
  // Empty waypoints and routes: a store another test filled makes Mark
  // answer "memory full" instead of opening its form.
  WaypointStore::Validate(2);
}

NavScreenTest::~NavScreenTest() {
  SetPenInputBlocked(0);
  // The opposite of the constructor's value: code that runs after this test finds the tips pending
  // again.
  SetPositionTipsPending(true);
  StatusFlags().store(0);
  ClearFix();
  ResetFontAssignment();
  WaypointStore::Validate(2);
}

void NavScreenTest::RunWithKeys(std::vector<int> keys) {
  size_t next = 0;
  RunLoop([&]() {
    // One key per idle call, so a key is handled before the next is pushed. With two keys, the
    // third idle call returns false.
    if (next == keys.size()) return false;
    PushKey(keys[next++]);
    return true;
  });
}

void NavScreenTest::Play(std::vector<std::function<void()>> steps) {
  size_t next = 0;
  RunLoop([&]() {
    if (next == steps.size()) return false;
    // The index advances before the step runs, so a step that opens a nested loop is followed
    // there by the next step instead of itself.
    steps[next++]();
    return true;
  });
}

std::function<void()> NavScreenTest::K(int key) {
  return [this, key] { PushKey(key); };
}

std::function<void()> NavScreenTest::C(char c) {
  // The cast keeps bytes above 0x7F positive where char is signed: 0xE9 becomes 233, not -23.
  return [this, c] { PushKey(uint8_t(c), gui::kKeyCharacterMark); };
}

void NavScreenTest::PutWaypoint(int slot, const char* name) {
  WaypointRecord record{};
  // The name field is padded with spaces and has no terminator; a longer name is cut to the field.
  std::memset(record.name, ' ', sizeof record.name);
  std::memcpy(record.name, name, std::min(std::strlen(name), sizeof record.name));
  record.status = kWaypointInUse;
  ASSERT_EQ(WaypointStore::Put(record, slot), 1);
}

void NavScreenTest::Tick() {
  PushTick();
  RunLoop();
}

bool NavScreenTest::ShowsText(const gui::GuiRect& area, const char* text, const gui::GuiFont* font) {
  desktop_->DrawInvalid();
  return ShowsTextIn(display_.Surface(), area, text, font);
}

void NavScreenTest::ExpectCustomizeWalk(NavPageScreen* page, const CustomizeWalk& walk, int menuType,
                                        std::vector<int> order) {
  Key(gui::kKeyMenu);
  ContextMenu* menu = TopAs<ContextMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->TypeCode(), menuType);
  Key(gui::kKeyEsc);
  ASSERT_EQ(desktop_->TopWindow(), page);
  gui::GuiMessage customize{};
  customize.type = kMsgCustomizeFields;
  page->Message(customize);
  EXPECT_TRUE(walk.IsOn());
  EXPECT_EQ(desktop_->Focus(), walk.Box(0)->HeaderPrompt());
  // Lists where focus lands after each popup closes, not where it starts: {1, 2, 0} means three
  // ENTERs, from box 0 to 1, 2 and back.
  for (int box : order) {
    Key(gui::kKeyEnter);
    ASSERT_NE(TopAs<CustomizePopup>(), nullptr);
    Key(gui::kKeyEsc);
    ASSERT_EQ(desktop_->TopWindow(), page);
    EXPECT_EQ(desktop_->Focus(), walk.Box(box)->HeaderPrompt()) << box;
  }
  Key(gui::kKeyEsc);
  EXPECT_FALSE(walk.IsOn());
  EXPECT_EQ(desktop_->TopWindow(), page);
}

bool NavScreenTest::CheckWordValid() {
  const SettingsBlock& block = GetSettingsBlock();
  return block.checkWord == WordXorChecksum(block.fields, kSettingsCheckedHalfwords);
}

void NavScreenTest::StoreFix(const PositionFix& fix) {
  AtomicSection atomic;
  GetCurrentFixBlock().fix = fix;
}

void NavScreenTest::StandAt(double latDeg, double lonDeg, double courseDeg) {
  PositionFix fix{};
  fix.latitude = latDeg * kDeg;
  fix.longitude = lonDeg * kDeg;
  fix.fixMode = 3;
  fix.valid = 1;
  StoreFix(fix);
  StatusFlags().fetch_or(kStatusPositionAvailable);
  // Zero is a real course, so only a negative one means none; any velocity stored earlier then
  // stays untouched.
  if (courseDeg >= 0) {
    VelocityRecord v{};
    v.speed = v.speedCopy = 5.0f;
    v.course = v.courseCopy = float(courseDeg * kDeg);
    StoreVelocity(v);
  }
}

void NavScreenTest::ClearFix() {
  AtomicSection atomic;
  // Replaces the whole block, not just its fix. The position-available flag lives elsewhere and
  // must be cleared separately.
  GetCurrentFixBlock() = CurrentFixBlock{};
}

}  // namespace ostrel::testing
