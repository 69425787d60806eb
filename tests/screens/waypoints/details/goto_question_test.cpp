// The Goto command of the list screens: the question they ask (its texts
// for a new Goto and for one that replaces a running Goto, the name cut to
// ten characters), what Yes and No do, and the page key handed on to the
// window beneath when the list is not kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navigation/guidance/goto_target.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_title_bar.h"
#include "screens/waypoints/details/goto_question.h"
#include "tests/screens/waypoints/waypoint_fixture.h"
#include "tests/support/shown_text.h"
#include "ui/screen/titled_screen.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

using testing::kDeg;

// The window beneath the list: the keys handed on to it.
class KeyRecorder : public TitledScreen {
 public:
  KeyRecorder() : TitledScreen("Page", false) {}
  // Key presses are recorded and stop here, so the base screen does not act on them; other
  // messages take their normal way.
  int Message(const gui::GuiMessage& message) override {
    if (message.type != gui::kMsgKeyDown) return TitledScreen::Message(message);
    keys.push_back(message.parameter);
    return 0;
  }
  std::vector<int> keys;
};

// A question as "title|line$line$...".
std::string Describe(const YesNoWindow* window) {
  std::string title, lines;
  for (gui::GuiWidget* child : window->Children()) {
    if (auto* bar = dynamic_cast<gui::GuiTitleBar*>(child)) title = bar->Text();
    // Lines are joined in child order, each closed by "$", so the prompts "Goto" and "SECOND?"
    // give "Goto$SECOND?$".
    if (auto* line = dynamic_cast<gui::GuiPrompt*>(child)) lines += std::string(line->Text()) + "$";
  }
  return title + "|" + lines;
}

// Stacks a list screen over a key-recording page, so a test can tell from the top window and the
// recorded keys whether the list was closed and the page key handed on.
class GotoQuestionTest : public testing::WaypointScreenTest {
 protected:
  GotoQuestionTest() {
    SetFix(45.0, 10.0, 0, 3, true);
    page_ = new KeyRecorder;
    // Added before the list so that it lies beneath it and comes to the top once the list is gone.
    desktop_->Add(page_, true);
    list_ = new TitledScreen("List", false);
    desktop_->Add(list_, true);
  }
  // Gives the command; the question, when one opens, is noted and answered
  // with the key (ENTER on Yes, which is in front; ESC for No).
  int Command(int w, const char* name, int key, bool keepScreen) {
    // Installed before the command is given, because the question is answered while
    // AskGotoFromList is still running: its return value already depends on the key.
    SetIdle([this, key]() {
      auto* question = TopAs<YesNoWindow>();
      // The idle handler can run again while the same window is still on top; answered_ keeps it
      // from noting the question and pushing the key twice.
      if (question == nullptr || question == answered_) return false;
      answered_ = question;
      questions_.push_back(Describe(question));
      // Drawn first, since the next line looks for the text on the display surface. It looks for
      // "SECOND?" whatever the name, so shownName_ has meaning only in tests that use that name.
      desktop_->DrawInvalid();
      shownName_ = testing::ShowsTextIn(display_.Surface(), question->Rect(), "SECOND?", gui::DefaultTextFont());
      PushKey(key);
      return true;
    });
    // The zero coordinates do no harm here: the tests pass either a waypoint stored beforehand or
    // a search result that is answered with No.
    const int result = AskGotoFromList(list_, w, name, 0, 0, false, keepScreen);
    // Handles what the command left in the queue, so that the page's recorded keys are complete
    // when the test checks them.
    RunLoop();
    return result;
  }
  // The waypoint at the end of the Goto leg, or -1 when no Goto is running.
  static int GotoDestination() {
    LegRecord leg{};
    RoutePointRef from{}, to{};
    return GetGotoLeg(leg, from, to) ? to.waypoint : -1;
  }

  KeyRecorder* page_ = nullptr;
  TitledScreen* list_ = nullptr;
  const YesNoWindow* answered_ = nullptr;
  std::vector<std::string> questions_;
  bool shownName_ = false;
};

TEST_F(GotoQuestionTest, ANewGotoIsAskedForAndYesStartsItAndHandsThePageKeyOn) {
  const int second = AddWaypoint("SECOND", 45.2, 10.0);
  EXPECT_EQ(Command(second, "SECOND", gui::kKeyEnter, false), 1);
  EXPECT_EQ(questions_, std::vector<std::string>{"Attention|Goto$SECOND?$"});
  EXPECT_TRUE(shownName_) << "the name is drawn in the question";
  EXPECT_EQ(GotoDestination(), second);
  EXPECT_EQ(desktop_->TopWindow(), page_);
  EXPECT_EQ(page_->keys, std::vector<int>{gui::kKeyPage}) << "the page key goes on to the window beneath";
}

// The list stays although keepScreen is false: that flag counts only once the Goto is accepted.
TEST_F(GotoQuestionTest, NoLeavesTheRunningGotoAndTheList) {
  const int first = AddWaypoint("FIRST", 45.1, 10.0), second = AddWaypoint("SECOND", 45.2, 10.0);
  ASSERT_EQ(StartGoto(first), 1);
  EXPECT_EQ(Command(second, "SECOND", gui::kKeyEsc, false), 0);
  EXPECT_EQ(questions_, std::vector<std::string>{"Attention|A Goto$already exist,$clear it$and Goto$SECOND?$"});
  EXPECT_EQ(GotoDestination(), first);
  EXPECT_EQ(desktop_->TopWindow(), list_);
  EXPECT_TRUE(page_->keys.empty());
}

TEST_F(GotoQuestionTest, YesReplacesTheGotoAndKeepsTheListWhenAsked) {
  const int first = AddWaypoint("FIRST", 45.1, 10.0), second = AddWaypoint("SECOND", 45.2, 10.0);
  ASSERT_EQ(StartGoto(first), 1);
  EXPECT_EQ(Command(second, "SECOND", gui::kKeyEnter, true), 1);
  // Clearing the old Goto and starting the new one are settled by a single question.
  EXPECT_EQ(questions_.size(), 1u);
  EXPECT_EQ(GotoDestination(), second);
  EXPECT_EQ(desktop_->TopWindow(), list_);
  EXPECT_TRUE(page_->keys.empty());
}

// An active route brings the short question, without the lines about an existing Goto. The first
// ten characters of the name, counting the space, are "ZURICH MAI", and the question mark follows
// the cut.
TEST_F(GotoQuestionTest, AFollowedRouteIsNotAGotoToReplaceAndTheNameIsCutToTen) {
  const int a = AddWaypoint("A", 45.1, 10.0), b = AddWaypoint("B", 45.2, 10.0);
  ASSERT_TRUE(AddRoute(0, {a, b}));
  ActivateRoute(0);
  EXPECT_EQ(Command(kSearchResultWaypoint, "ZURICH MAIN STATION", gui::kKeyEsc, false), 0);
  EXPECT_EQ(questions_, std::vector<std::string>{"Attention|Goto$ZURICH MAI?$"});
  int route = -1;
  EXPECT_TRUE(GetActiveRoute(route)) << "No leaves the route followed";
  WaypointRecord record{};
  // Get gives 0 for a waypoint that is not stored. A search result is stored only when its Goto
  // starts, as the next test shows.
  EXPECT_EQ(WaypointStore::Get(record, kSearchResultWaypoint), 0) << "nothing stored on No";
}

TEST_F(GotoQuestionTest, WithoutTheQuestionTheGotoStartsAtOnce) {
  // This handler only watches: it pushes no key, and a question that opened would leave an entry
  // in questions_.
  SetIdle([this]() {
    if (TopAs<YesNoWindow>() != nullptr) questions_.push_back("asked");
    return false;
  });
  // The position is passed in radians, about 0.8269 and 0.1491 here. The first flag, true, skips
  // the question; the second, false, lets the list close.
  EXPECT_EQ(AskGotoFromList(list_, kSearchResultWaypoint, "ZURICH MAIN STATION", 47.378 * kDeg, 8.540 * kDeg,
                            true, false),
            1);
  RunLoop();
  EXPECT_TRUE(questions_.empty());
  EXPECT_EQ(GotoDestination(), kSearchResultWaypoint);
  // The search result now has a stored record of its own, which the Goto uses as its destination.
  EXPECT_EQ(Stored(kSearchResultWaypoint).status, kWaypointEntered);
  EXPECT_EQ(desktop_->TopWindow(), page_);
  EXPECT_EQ(page_->keys, std::vector<int>{gui::kKeyPage});
}

}  // namespace
}  // namespace ostrel
