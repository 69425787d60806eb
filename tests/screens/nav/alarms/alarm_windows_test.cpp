// The alarm windows through the real kit: the pop-ups that ShowPendingAlarms
// opens one at a time and closes when their alarm ends, the low-battery
// pop-up's own close, the arrival question while a feature goto is pending,
// the beep rule, the power-off countdown's keys, and that no window is
// destroyed while GlobalDataLock is held.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/base/critical_section.h"
#include "frame/device/alarms.h"
#include "navigation/guidance/arrival_alarm.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "gis/job/job_state.h"
#include "screens/gis/start/welcome_screen.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/text/text_codec.h"
#include "platform/win/beep.h"
#include "platform/win/message_loop.h"
#include "platform/win/win_constants.h"
#include "screens/nav/alarms/alarm_window.h"
#include "screens/nav/alarms/pending_alarms.h"
#include "screens/nav/alarms/power_off_alarm_window.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "tests/support/text_number.h"
#include "ui/screen/basic_screen.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

using testing::NavScreenTest;

// Raises alarms through the program's own functions and follows them from the pending copies to
// the pop-ups on the desktop. An alarm leaves an active record and a pending copy; Show() makes
// one ShowPendingAlarms call and runs the loop, so tests can tell on which call a pop-up opens or
// closes. Keys, taps and ticks then reach the windows through the message loop. Other tests build
// windows directly from a record, without that path. Job state, waypoints and the beep count are
// shared by the process, so the constructor resets them before a test starts.
class AlarmWindowTest : public NavScreenTest {
 protected:
  AlarmWindowTest() {
    WaypointStore::Validate(2);
    ResetJobState();
    win::ResetBeepCount();
    // A page beneath, as in the program.
    page_ = new BasicScreen(gui::GuiRect(0, 0, 239, 319), gui::kFrameThin);
    desktop_->Add(page_, false);
  }
  ~AlarmWindowTest() override {
    ResetJobState();
    WaypointStore::Validate(2);
    win::ResetMessageLoop();
  }

  // One call of the periodic step's alarm display, then the kit's loop.
  void Show() {
    ShowPendingAlarms();
    RunLoop();
  }
  // Searches the desktop anew on each call, so a closed pop-up gives null and not a stale pointer.
  // The title variant and the power-off window have id 0 and are not found this way.
  AlarmWindow* Popup() const { return dynamic_cast<AlarmWindow*>(desktop_->Find(kAlarmWindowId)); }
  bool TextShown(const AlarmWindow* window, const char* text) {
    return ShowsText(window->TextBox()->Rect(), text, window->TextBox()->Font());
  }
  // Adds a feature type and a default entry, then marks the job's first entry as the goto target.
  // The pointer is taken after the append, and it names entry 0 even when an earlier call has
  // already added one.
  static void PendFeatureGoto(const char* typeName) {
    JobDocument& document = GetJobDocument();
    auto type = std::make_unique<FeatureTypeRecord>();
    type->SetName(typeName);
    document.featureTypes.Append(std::move(type));
    document.entries.Append(FeatureEntry{});
    GetJobState().gotoFeature = &document.entries[0];
  }

  BasicScreen* page_;
};

TEST_F(AlarmWindowTest, PopupIsRedCaptionedAlarmAndShowsTheTextInRed) {
  SetPoorCoverageAlarm(true);
  Show();
  AlarmWindow* popup = Popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(desktop_->TopWindow(), popup);
  EXPECT_EQ(popup->Rect(), gui::GuiRect(13, 50, 226, 219));
  EXPECT_TRUE(popup->IsPopup());
  EXPECT_EQ(popup->Id(), kAlarmWindowId);
  const CaptionBar* caption = popup->Caption();
  EXPECT_STREQ(caption->Text(), "ALARM");
  EXPECT_TRUE(ShowsText(caption->Rect(), "ALARM", caption->Font())) << "white on red while current";
  // More red than four full rows of the caption, which asks for a red background and not just a
  // few red pixels.
  EXPECT_GT(CountIn(caption->Rect(), gui::kColorRed), caption->Rect().Width() * 4);
  EXPECT_TRUE(TextShown(popup, "POOR GPS COVERAGE"));
  EXPECT_GT(CountIn(popup->TextBox()->ClientRect(), gui::kColorRed), 50) << "the text is red";
  EXPECT_EQ(popup->TextBox()->Style(), 0x2488);
  const gui::GuiRect inner = popup->InnerRect();
  // The client area keeps one pixel clear of the inner frame at the left, right and bottom, and
  // starts three rows below the caption.
  EXPECT_EQ(popup->ClientRect(), gui::GuiRect(inner.left + 1, caption->Rect().bottom + 3, inner.right - 1,
                                               inner.bottom - 1));
  EXPECT_EQ(PendingAlarmCount(), 0) << "the pending copy is gone once its pop-up exists";
  EXPECT_EQ(AlarmListCount(), 1) << "the active alarm stays";
}

TEST_F(AlarmWindowTest, TwoPendingAlarmsOfDifferentKindsAreShownOneAfterTheOther) {
  SetPoorCoverageAlarm(true);
  SetPowerLostAlarm(true);
  Show();
  AlarmWindow* first = Popup();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Kind(), AlarmKind::kPoorCoverage);
  Show();
  EXPECT_EQ(Popup(), first) << "one pop-up at a time";
  EXPECT_EQ(PendingAlarmCount(), 1);
  Key('x');  // any key closes it, and goes no further
  // The key only closes the first pop-up. The second alarm stays pending until the next Show(),
  // because pop-ups are opened by ShowPendingAlarms and not by the closing window.
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(desktop_->TopWindow(), page_);
  Show();
  AlarmWindow* second = Popup();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Kind(), AlarmKind::kPowerLost);
  EXPECT_TRUE(TextShown(second, "EXTERNAL POWER"));
  EXPECT_EQ(PendingAlarmCount(), 0);
}

TEST_F(AlarmWindowTest, AlarmRaisedAndClearedBeforeItsTurnIsNeverShown) {
  RaiseXteAlarm(true);
  RaiseXteAlarm(false);
  // The active record is already gone when this call reaches the pending copy, so it drops the
  // copy without building a window, and no beep sounds.
  Show();
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(PendingAlarmCount(), 0) << "the copy was dropped";
  EXPECT_EQ(win::BeepCount(), 0u);
}

TEST_F(AlarmWindowTest, OpenPopupClosesOnTheCallAfterItsAlarmEnded) {
  SetPoorCoverageAlarm(true);
  Show();
  ASSERT_NE(Popup(), nullptr);
  Show();
  ASSERT_NE(Popup(), nullptr) << "still active: stays";
  SetPoorCoverageAlarm(false);
  // Ending the alarm leaves the window alone; it is this next call that compares the open pop-up
  // with the active alarms and closes it.
  Show();
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(desktop_->TopWindow(), page_);
}

TEST_F(AlarmWindowTest, ArrivalPopupClosesWhenItsOwnWaypointsAlarmEnds) {
  PutWaypoint(3, "NORTH");
  PutWaypoint(4, "SOUTH");
  RaiseArrivalAlarm(3);
  RaiseArrivalAlarm(4);
  Show();
  AlarmWindow* popup = Popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->Subject(), 3);
  EXPECT_TRUE(TextShown(popup, "NORTH"));
  // Both alarms are of the same kind, so only the subject, the waypoint number, tells which of
  // them the open pop-up belongs to.
  RemoveAlarm(FindAlarm(AlarmKind::kArrival, 4));
  Show();
  EXPECT_EQ(Popup(), popup) << "another waypoint's arrival ended";
  RemoveAlarm(FindAlarm(AlarmKind::kArrival, 3));
  Show();
  // No pop-up for waypoint 4 takes its place: that alarm was removed before its turn, so its
  // pending copy is not shown either.
  EXPECT_EQ(Popup(), nullptr);
}

TEST_F(AlarmWindowTest, LowBatteryPopupClosesByItselfOnTheThirtyFirstTick) {
  SetLowBatteryAlarm(true);
  Show();
  ASSERT_NE(Popup(), nullptr);
  for (int tick = 1; tick <= 30; ++tick) Tick();
  ASSERT_NE(Popup(), nullptr) << "30 ticks";
  // The thirtieth tick brings the counter to 0 with the window still open; the tick that finds it
  // at 0 closes the window.
  EXPECT_EQ(Popup()->CloseAfter(), 0);
  Tick();
  EXPECT_EQ(Popup(), nullptr) << "the 31st";

  SetPoorCoverageAlarm(true);
  Show();
  // Forty ticks are well past the 31 that closed the low-battery pop-up.
  for (int tick = 0; tick < 40; ++tick) Tick();
  EXPECT_NE(Popup(), nullptr) << "other pop-ups stay until a key";
}

TEST_F(AlarmWindowTest, PopupClosesWhenItLosesTheFocus) {
  SetPoorCoverageAlarm(true);
  Show();
  ASSERT_NE(Popup(), nullptr);
  // A second full-size page takes the focus without any key or tap, so the loss of focus alone
  // must close the pop-up.
  desktop_->Add(new BasicScreen(gui::GuiRect(0, 0, 239, 319), gui::kFrameThin), false);
  RunLoop();
  EXPECT_EQ(Popup(), nullptr);
}

// The beep: pop-ups on BeeperMode 2 and 3 except for the file transfer; the
// title variant never; the power-off window on the setting whatever the kind.
TEST_F(AlarmWindowTest, BeepRuleByKindAndBeeperMode) {
  const AlarmKind kinds[] = {AlarmKind::kArrival,      AlarmKind::kCrossTrackError, AlarmKind::kPoorCoverage,
                             AlarmKind::kLowBattery,   AlarmKind::kPowerLost,       AlarmKind::kLossOfLock,
                             AlarmKind::kFileTransfer, AlarmKind::kPdop,            AlarmKind::kOutOfDataMemory,
                             AlarmKind::kLowDataMemory, AlarmKind::kNoSdCard,       AlarmKind::kAnchor};
  for (int32_t mode : {0, 1, 2, 3, 4}) {
    WriteSetting(setting::BeeperMode, mode);
    const bool on = mode == 2 || mode == 3;
    for (AlarmKind kind : kinds) {
      AlarmRecord record;
      record.Init(kind, "T", "text", false);
      win::ResetBeepCount();
      // Building the window is enough to sound the beep, so it is deleted at once without going
      // onto the desktop. The second argument makes it a pop-up; the call below without it makes
      // the title variant.
      delete new AlarmWindow(record, kAlarmPopupTicks);
      // The conditional binds more loosely than &&, so one beep needs both parts: mode 2 with an
      // arrival gives 1, mode 2 with a file transfer gives 0, and so does mode 1 with an arrival.
      EXPECT_EQ(win::BeepCount(), on && kind != AlarmKind::kFileTransfer ? 1u : 0u)
          << "mode " << mode << " kind " << int(kind);
      win::ResetBeepCount();
      delete new AlarmWindow(record);
      EXPECT_EQ(win::BeepCount(), 0u) << "title variant, kind " << int(kind);
    }
    // The one kind that keeps a pop-up silent in modes 2 and 3 must not silence the power-off
    // window.
    AlarmRecord transfer;
    transfer.Init(AlarmKind::kFileTransfer, "T", "text", false);
    win::ResetBeepCount();
    delete new PowerOffAlarmWindow(transfer);
    EXPECT_EQ(win::BeepCount(), on ? 1u : 0u) << "power-off, mode " << mode;
  }
}

TEST_F(AlarmWindowTest, ArrivalWithAPendingFeatureGotoAsksToUpdateTheFeature) {
  PendFeatureGoto("Point");
  PutWaypoint(6, "FEAT");
  RaiseArrivalAlarm(6);
  Show();
  AlarmWindow* popup = Popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->Rect(), gui::GuiRect(13, 34, 226, 235)) << "16 pixels taller above and below";
  ASSERT_NE(popup->FirstButton(), nullptr);
  EXPECT_STREQ(popup->FirstButton()->Text(), "Yes");
  EXPECT_EQ(popup->FirstButton()->Id(), gui::kIdYes);
  EXPECT_STREQ(popup->SecondButton()->Text(), "No");
  EXPECT_EQ(popup->SecondButton()->Id(), gui::kIdNo);
  const gui::GuiRect c = popup->ClientRect();
  // Splits the client width into two halves with three free columns between them. For a client
  // area from 16 to 223 the middle is (16 + 223 - 4) / 2 = 117, so Yes covers 16 to 117 and No
  // covers 121 to 223.
  const int middle = (c.left + c.right - 4) / 2;
  EXPECT_EQ(popup->FirstButton()->Rect(), gui::GuiRect(c.left, c.bottom - 29, middle, c.bottom));
  EXPECT_EQ(popup->SecondButton()->Rect(), gui::GuiRect(middle + 4, c.bottom - 29, c.right, c.bottom));
  // The buttons are 30 rows high and start at bottom - 29, which leaves six free rows under the
  // text.
  EXPECT_EQ(popup->TextBox()->Rect().bottom, c.bottom - 36);
  EXPECT_STREQ(popup->TextBox()->Text(), (std::string(GetUiMessage(testing::TextNumber(900))) + " Point?").c_str());
  EXPECT_TRUE(ShowsText(popup->FirstButton()->Rect(), "Yes", popup->FirstButton()->Font()));
  EXPECT_EQ(desktop_->Focus(), popup->FirstButton());

  // This key would close a plain pop-up; with a question on show it must not count as an answer.
  Key('x');
  Key(gui::kKeyRight);
  EXPECT_EQ(Popup(), popup) << "other keys do not close it";
  EXPECT_EQ(desktop_->Focus(), popup->SecondButton()) << "right goes to No";
  // The focus is on No after the right key, so it has to go back before Enter can mean Yes.
  Key(gui::kKeyLeft);
  Key(gui::kKeyEnter);  // Yes
  EXPECT_EQ(Popup(), nullptr);
  // Data collection opens over the page: with no job open, its Welcome screen.
  EXPECT_NE(dynamic_cast<WelcomeScreen*>(desktop_->TopWindow()), nullptr);
  Key(gui::kKeyEsc);
  EXPECT_EQ(desktop_->TopWindow(), page_);

  // The second round uses the same waypoint, so it starts with no goto pending and no arrival
  // alarm left for waypoint 6, whatever the Yes answer did to them.
  GetJobState().gotoFeature = nullptr;
  RemoveAlarm(FindAlarm(AlarmKind::kArrival, 6));
  PendFeatureGoto("A feature type name");
  RaiseArrivalAlarm(6);
  Show();
  ASSERT_NE(Popup(), nullptr);
  Key(gui::kKeyEsc);
  EXPECT_EQ(Popup(), nullptr) << "ESC closes it";
}

// A translated question longer than the record's 63 text characters is cut
// there, and a double-byte character that would straddle the cut is left out.
TEST_F(AlarmWindowTest, LongUpdateQuestionIsCutAtACharacterBoundary) {
  std::vector<std::string> texts(kUiMessageCount);
  // The table holds only pointers into texts, so texts must outlive its use and its strings must
  // not change after c_str() is taken.
  std::vector<const char*> table(kUiMessageCount, nullptr);
  // 62 letters and a two-byte character make 64 bytes before the type name is added. A plain cut
  // after 63 bytes would keep the lead byte at index 62 without its second half.
  texts[900] = std::string(62, 'A') + "\x82\xA0";  // bytes 62 and 63: one character
  table[900] = texts[900].c_str();
  ASSERT_EQ(FillUiMessages(table), 0);
  // Makes the text code treat the bytes as double-byte text for this test; otherwise the last two
  // would be two separate characters.
  gui::SetDoubleByteTextProvider([] { return true; });
  PendFeatureGoto("Point");
  PutWaypoint(6, "FEAT");
  RaiseArrivalAlarm(6);
  Show();
  const AlarmWindow* popup = Popup();
  // Takes a copy of the text, so that the messages can be put back before anything is checked.
  const std::string shown = popup ? popup->TextBox()->Text() : "";
  // Both global hooks are put back before the ASSERT, which would leave the test at once on
  // failure and carry the test's messages and text mode into later tests.
  FillUiMessages({});
  gui::SetDoubleByteTextProvider(nullptr);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(shown, std::string(62, 'A'));
}

TEST_F(AlarmWindowTest, ArrivalWithoutAFeatureGotoIsAPlainPopup) {
  PutWaypoint(6, "DOCK");
  RaiseArrivalAlarm(6);
  Show();
  AlarmWindow* popup = Popup();
  ASSERT_NE(popup, nullptr);
  // The same alarm as in the question test, but with no goto pending: no buttons, and the
  // rectangle is the usual 170 rows high instead of 202.
  EXPECT_EQ(popup->FirstButton(), nullptr);
  EXPECT_EQ(popup->Rect(), gui::GuiRect(13, 50, 226, 219));
  EXPECT_TRUE(TextShown(popup, "DOCK"));
}

TEST_F(AlarmWindowTest, PowerOffCountdownKeysAndTicks) {
  AlarmRecord record;
  record.Init(AlarmKind::kPowerOffCountdown, GetUiMessage(testing::TextNumber(656)), GetUiMessage(testing::TextNumber(657)), false);
  auto* window = new PowerOffAlarmWindow(record);
  desktop_->Add(window, true);
  EXPECT_EQ(window->Id(), 0) << "the title variant";
  EXPECT_TRUE(ShowsText(window->Caption()->Rect(), "SHUTDOWN", window->Caption()->Font()));
  EXPECT_TRUE(TextShown(window, "EXTREME LOW"));
  win::WinMessage m;
  RunWithKeys({'x', gui::kKeyEsc, gui::kKeyPage, gui::kKeyEnter});
  EXPECT_EQ(desktop_->TopWindow(), window) << "every other key is swallowed";
  // The last argument false looks for a quit message without taking it from the queue; true,
  // further down, takes it out, so that a later look can only find a new one.
  EXPECT_FALSE(win::PeekMessage(m, win::kWmQuit, win::kWmQuit, false));
  for (int tick = 0; tick < 10; ++tick) Tick();
  // Ten ticks use up the countdown but do not quit yet; the tick that finds it at 0 posts the
  // message.
  EXPECT_EQ(window->Countdown(), 0);
  EXPECT_FALSE(win::PeekMessage(m, win::kWmQuit, win::kWmQuit, false));
  Tick();
  ASSERT_TRUE(win::PeekMessage(m, win::kWmQuit, win::kWmQuit, true)) << "the eleventh tick quits";
  EXPECT_EQ(int(m.wParam), 0);
  Tick();
  EXPECT_FALSE(win::PeekMessage(m, win::kWmQuit, win::kWmQuit, false)) << "once";

  // The first window has already sent its quit, so a fresh one is needed to show that the key
  // works without waiting for ticks.
  auto* second = new PowerOffAlarmWindow(record);
  desktop_->Add(second, true);
  Key(12);
  EXPECT_TRUE(win::PeekMessage(m, win::kWmQuit, win::kWmQuit, true)) << "key 12 quits at once";
}

TEST_F(AlarmWindowTest, PowerOffWindowStaysOpenWhenItLosesTheFocus) {
  AlarmRecord record;
  record.Init(AlarmKind::kPowerOffCountdown, "SHUTDOWN", "EXTREME LOW POWER", false);
  auto* window = new PowerOffAlarmWindow(record);
  desktop_->Add(window, true);
  // The tap and then a new window on top both draw the focus away, either of which could close an
  // ordinary pop-up.
  PushTap(5, 300);  // on the page beneath
  RunLoop();
  auto* cover = new BasicScreen(gui::GuiRect(0, 0, 239, 319), gui::kFrameThin);
  desktop_->Add(cover, false);
  RunLoop();
  EXPECT_NE(desktop_->TopWindow(), window);
  bool open = false;
  // Compares addresses only, so the search is valid even if the window had been destroyed. The
  // ASSERT then stops the test before the pointer is used.
  for (gui::GuiWidget* w : Windows()) open = open || w == window;
  ASSERT_TRUE(open);
  // Called without a window: it has to find the open power-off window itself, raise it above the
  // covering page and give it the focus.
  EXPECT_TRUE(PowerOffAlarmWindow::KeepOnTop());
  EXPECT_EQ(desktop_->TopWindow(), window);
  EXPECT_TRUE(window->HasFocus());
}

// The program asserts what this suite's kit checks on every destroy: no
// widget goes while GlobalDataLock is held. The check itself, then the two
// places that decide under the lock and destroy after it.
int destroyedUnderLock = 0;
// The check is installed as a plain function, which cannot reach the test object, so the count
// lives outside it. The lock test yields a bool and adds 1 or 0.
void CountUnderLock(const gui::GuiWidget*) { destroyedUnderLock += GlobalDataLock().IsHeldByCurrentThread(); }

TEST_F(AlarmWindowTest, NoWindowIsDestroyedUnderTheGlobalDataLock) {
  gui::SetDestroyCheck(&CountUnderLock);
  destroyedUnderLock = 0;
  {
    auto* window = new BasicScreen(gui::GuiRect(0, 0, 9, 9), gui::kFrameThin);
    desktop_->Add(window, false);
    // The guard lasts until the end of this block, so Destroy() runs under the lock while the loop
    // after the block does not. This deliberate breach proves that a count of 0 further down means
    // something.
    CriticalSectionGuard lock(GlobalDataLock());
    window->Destroy();
  }
  RunLoop();
  EXPECT_EQ(destroyedUnderLock, 1) << "the check sees a destroy under the lock";

  // Starts the real count, which then runs on through both cases below to the last line of the
  // test.
  destroyedUnderLock = 0;
  SetPoorCoverageAlarm(true);
  Show();
  ASSERT_NE(Popup(), nullptr);
  SetPoorCoverageAlarm(false);
  Show();
  ASSERT_EQ(Popup(), nullptr) << "the outdated pop-up closed";

  PutWaypoint(3, "NORTH");
  RaiseArrivalAlarm(3);
  AlarmRecord copy;
  CopyAlarmRecord(copy, *FindAlarm(AlarmKind::kArrival, 3));
  // The window gets a copy of the record in its title variant. Enter must still remove the active
  // alarm for waypoint 3, and the window may go only after the lock is released.
  desktop_->Add(new AlarmWindow(copy), true);
  RunLoop();
  Key(gui::kKeyEnter);  // Erase
  EXPECT_EQ(FindAlarm(AlarmKind::kArrival, 3), nullptr);
  EXPECT_EQ(destroyedUnderLock, 0);
}

}  // namespace
}  // namespace ostrel
