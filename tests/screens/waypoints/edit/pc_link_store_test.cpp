// Storing waypoints from a screen while the PC link stores waypoints of the
// same names from its own thread: the PC-link worker, fed by a scripted PC
// on a pseudo-terminal, against StoreNewWaypoint in a loop on this thread.
// Whatever the interleaving, every name is stored once and the name index
// agrees with the store. And the waypoint icons' codes both ways through
// the link.
#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "navigation/stores/waypoint_name_index.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/controls/gui_text_part.h"
#include "navigation/stores/waypoint_store.h"
#include "frame/time/gps_clock.h"
#include "screens/waypoints/edit/waypoint_creation.h"
#include "tests/comm/pc_data_fixture.h"
#include "tests/comm/pc_link_fixture.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

constexpr int kNames = 120;

std::string NameOf(int k) {
  char name[8];
  std::snprintf(name, sizeof name, "SAME%03d", k);
  return name;
}

class PcLinkStoreTest : public testing::PcLinkTest {
 protected:
  void SetUp() override {
    testing::ResetDataStores();
    StoreGpsClock(300000.0, 2200);
    testing::PcLinkTest::SetUp();
  }
  void TearDown() override {
    testing::PcLinkTest::TearDown();
    testing::ResetDataStores();
  }
};

TEST_F(PcLinkStoreTest, NamesStayUniqueAndTheIndexAgreesWithTheStore) {
  // The PC sends one sentence at a time and waits for its acknowledgement,
  // so the port's ring never overruns.
  HandshakeOn();
  std::atomic<bool> peerDone{false};
  std::atomic<int> acknowledged{0};
  std::thread pc([&]() {
    for (int k = 0; k < kNames; ++k) {
      char body[96];
      std::snprintf(body, sizeof body, "PZTLWPL,4%03d.000,N,00%d30.000,E,0000100,M,%s,,a", k % 60, k / 60,
                    NameOf(k).c_str());
      if (!peer_.SendSentence(body)) continue;
      const std::optional<std::string> ack = peer_.ReadLine();
      if (ack && ack->rfind("$PZTLCSM,", 0) == 0) ++acknowledged;
    }
    peerDone = true;
  });
  // Meanwhile this thread stores, as the mark screen does, the name the PC
  // is sending now, again and again, so both add the same new names.
  while (!peerDone) {
    const int k = std::min(acknowledged.load(), kNames - 1);
    NewWaypointRecord record{};
    record.position.latitude = 0.8 + 0.001 * k;
    record.position.longitude = 0.1;
    std::strcpy(record.name, NameOf(k).c_str());
    if (StoreNewWaypoint(record, nullptr, 0) < 0) {
      ADD_FAILURE() << "not stored: " << record.name;
      break;
    }
  }
  pc.join();
  EXPECT_EQ(acknowledged, kNames);
  // The version reply comes after the last waypoint sentence was taken.
  ASSERT_TRUE(peer_.SendSentence("PZTLCMD,VER"));
  std::optional<std::string> reply;
  while ((reply = peer_.ReadLine()) && reply->rfind("$PZTLVER,", 0) != 0) {
  }
  ASSERT_TRUE(reply) << "the PC link answered";

  std::set<std::string> names;
  int inUse = 0;
  for (int i = 0; i < kUserWaypointSlots; ++i) {
    char name[kWaypointNameLength];
    if (WaypointStore::GetName(i, name) == 0) continue;
    ++inUse;
    EXPECT_TRUE(names.insert(std::string(name, strnlen(name, sizeof name))).second) << "a second " << name;
  }
  EXPECT_EQ(inUse, kNames);
  const std::vector<int16_t> index = WaypointNameIndex::Slots();
  EXPECT_EQ(int(index.size()), inUse);
  for (int k = 0; k < kNames; ++k) {
    const int slot = FindWaypointByName(NameOf(k).c_str());
    ASSERT_GE(slot, 0) << NameOf(k);
    char name[kWaypointNameLength];
    ASSERT_EQ(WaypointStore::GetName(slot, name), 1);
    EXPECT_EQ(std::string(name, strnlen(name, sizeof name)), NameOf(k));
  }
}

// The replace question is open while the PC stores a waypoint: its
// acknowledgement, sent once the waypoint is stored under the global data
// lock, comes while the question waits, so no lock is held across it.
TEST_F(PcLinkStoreTest, NoLockIsHeldWhileTheReplaceQuestionIsOpen) {
  gui::GuiDisplay display;
  gui::GuiDisplay::SetInstance(&display);
  gui::SetDefaultTextFont(gui::BuiltInFont(gui::BuiltInFontId::kBArial16));
  gui::GuiMessageQueue queue;
  auto desktop = std::make_unique<gui::GuiDesktop>(gui::GuiRect(0, 0, gui::kScreenWidth - 1, gui::kScreenHeight - 1));
  HandshakeOn();
  testing::AddWaypoint("HOME", 45, 7);
  bool asked = false;
  std::optional<std::string> ack;
  queue.SetIdlePump([&]() {
    if (asked || !dynamic_cast<YesNoWindow*>(desktop->TopWindow())) return false;
    asked = true;
    if (peer_.SendSentence("PZTLWPL,4500.000,N,00800.000,E,0000100,M,OTHER,,a")) ack = peer_.ReadLine();
    queue.Push(gui::GuiMessage(gui::kMsgKeyDown, gui::kKeyEsc));  // "No"
    return true;
  });
  NewWaypointRecord record{};
  std::strcpy(record.name, "HOME");
  EXPECT_EQ(StoreNewWaypoint(record, nullptr, 1), -1);
  queue.SetIdlePump(nullptr);
  EXPECT_TRUE(asked);
  ASSERT_TRUE(ack) << "the PC link stored its waypoint while the question was open";
  EXPECT_EQ(ack->rfind("$PZTLCSM,", 0), 0u) << *ack;
  EXPECT_GE(FindWaypointByName("OTHER"), 0);
  desktop.reset();
  gui::SetDefaultTextFont(nullptr);
  gui::GuiDisplay::SetInstance(nullptr);
}

// The PC uploads waypoints with the icon codes "c", "ap", "zz" and "qq" and
// reads them back: a code of the table comes back as it went, "zz" is kept
// as icon 105, which goes out as "a", and an unknown code is icon 0.
TEST_F(PcLinkStoreTest, IconCodesTravelBothWays) {
  struct Case {
    const char* name;
    const char* code;
    int icon;
    const char* back;
  } cases[] = {{"ICONC", "c", 2, "c"}, {"ICONAP", "ap", 41, "ap"}, {"ICONZZ", "zz", 105, "a"}, {"ICONQQ", "qq", 0, "a"}};
  for (const Case& c : cases) {
    char body[96];
    std::snprintf(body, sizeof body, "PZTLWPL,4700.000,N,00800.000,E,0000100,M,%s,,%s", c.name, c.code);
    ASSERT_TRUE(peer_.SendSentence(body));
  }
  ASSERT_TRUE(peer_.SendSentence("PZTLCMD,WAYPOINTS"));
  std::vector<std::string> lines;
  while (std::optional<std::string> line = peer_.ReadLine()) {
    if (line->rfind("$PZTLCMD,END", 0) == 0) break;
    lines.push_back(*line);
  }
  ASSERT_EQ(lines.size(), std::size(cases));
  for (const Case& c : cases) {
    const int slot = FindWaypointByName(c.name);
    ASSERT_GE(slot, 0) << c.name;
    uint8_t icon = 0;
    ASSERT_EQ(WaypointStore::GetIcon(slot, icon), 1);
    EXPECT_EQ(icon, c.icon) << c.name;
    const std::string tail = std::string(",") + c.back + "*";
    bool found = false;
    for (const std::string& line : lines) {
      if (line.find(std::string(",") + c.name + ",") == std::string::npos) continue;
      found = true;
      EXPECT_NE(line.find(tail), std::string::npos) << line;
    }
    EXPECT_TRUE(found) << c.name;
  }
}

}  // namespace
}  // namespace ostrel
