// The host sink over the real message loop: posts reach the program's main
// window, the step marker tells when they have been dispatched, and the pump
// runs from PeekMessage so a long operation can see a key press.
#include <gtest/gtest.h>

#include "platform/gui/core/display.h"
#include "platform/host/host_sink.h"
#include "platform/host/script_player.h"
#include "platform/host/sdl_window.h"
#include "platform/win/message_loop.h"
#include "platform/win/win_constants.h"

namespace {

using namespace ostrel;

// Leaves every message to the default handling, for tests that need a main window to exist but not
// to react.
intptr_t Ignore(win::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) { return win::DefWindowProc(w, m, wp, lp); }

class WinHostSinkTest : public ::testing::Test {
 protected:
  // Windows and queued messages belong to the loop, not to the fixture, so it is reset on both
  // sides of a test.
  void SetUp() override { win::ResetMessageLoop(); }
  void TearDown() override {
    // The pumps set below capture locals of the test body by reference. Those are gone by now, so
    // the pump must be removed before anything can run it again.
    win::SetInputPump(nullptr);
    win::ResetMessageLoop();
  }
};

TEST_F(WinHostSinkTest, PostsToTheMainWindowOnlyWhenItExists) {
  host::WinHostSink sink;
  EXPECT_FALSE(sink.Post(win::kWmKeyDown, 13, 1));
  // The window is created after the sink, so the sink has to look it up by its class when it
  // posts, not when it is built.
  win::WindowHandle main = win::CreateWindowOfClass(host::kMainWindowClass, "Tarvino Pro", &Ignore);
  ASSERT_TRUE(sink.Post(win::kWmKeyDown, 13, 1));
  win::WinMessage m;
  ASSERT_TRUE(win::PeekMessage(m, 0, 0, true));
  EXPECT_EQ(m.window, main);
  EXPECT_EQ(m.message, win::kWmKeyDown);
  EXPECT_EQ(m.wParam, 13u);
}

TEST_F(WinHostSinkTest, StepIsDoneOnceEverythingBeforeTheMarkerWasTaken) {
  host::WinHostSink sink;
  win::CreateWindowOfClass(host::kMainWindowClass, "Tarvino Pro", &Ignore);
  // With no marker posted there is nothing to wait for, and a step counts as done.
  EXPECT_TRUE(sink.StepDone());
  sink.Post(win::kWmKeyDown, 65, 1);
  sink.Post(win::kWmKeyUp, 65, 1);
  sink.MarkStep();
  win::WinMessage m;
  // Two key messages lie ahead of the marker, so the step stays open while each of them is taken.
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(sink.StepDone());
    ASSERT_TRUE(win::PeekMessage(m, 0, 0, true));
    win::DispatchMessage(m);
  }
  EXPECT_FALSE(sink.StepDone()) << "the marker itself is still queued";
  ASSERT_TRUE(win::PeekMessage(m, 0, 0, true));
  // The marker travels as a registered message, whose number lies at or above this bound and so
  // differs from the key messages. Taking it from the queue completes the step; it is not
  // dispatched here.
  EXPECT_GE(m.message, win::kFirstRegisteredMessage);
  EXPECT_TRUE(sink.StepDone());
}

TEST_F(WinHostSinkTest, QuitDefaultsToTheQuitMessageAndCanBeReplaced) {
  int asked = 0;
  host::WinHostSink custom([&] { ++asked; });
  custom.RequestQuit();
  EXPECT_EQ(asked, 1);
  host::WinHostSink sink;
  sink.RequestQuit();
  win::WinMessage m;
  // GetMessage returns false for the quit message, which is how a message loop ends; its wParam is
  // the exit code, here 0.
  EXPECT_FALSE(win::GetMessage(m));
  EXPECT_EQ(m.wParam, 0u);
}

TEST_F(WinHostSinkTest, PumpRunsFromPeekMessageSoALongOperationSeesAKey) {
  host::WinHostSink sink;
  win::CreateWindowOfClass(host::kMainWindowClass, "Tarvino Pro", &Ignore);
  bool keyWaiting = true;
  // The flag lets the pump post a single key, however often it is run.
  win::SetInputPump([&] {
    if (keyWaiting) sink.Post(win::kWmKeyDown, win::kVkEscape, 1);
    keyWaiting = false;
  });
  win::WinMessage m;
  // The queue is empty before this call, so the key can be found only if the pump runs inside
  // PeekMessage ahead of the search. The final false leaves the message in the queue.
  ASSERT_TRUE(win::PeekMessage(m, win::kWmKeyDown, win::kWmKeyDown, false));
  EXPECT_EQ(m.wParam, win::kVkEscape);
}

// A window whose ENTER starts a long operation that polls for a key-down
// with PeekMessage (advancing the fake clock as work goes by).
win::FakeClock* g_clock = nullptr;
// Zero means no key noticed yet, and it also keeps the loop in BusyWindow going.
uintptr_t g_noticedKey = 0;
intptr_t BusyWindow(win::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
  if (m == win::kWmKeyDown && wp == win::kVkReturn) {
    // At most 1000 steps of 10, or 10000 on the fake clock, far beyond the script's wait of 200.
    // The bound ends the loop if the key never arrives.
    for (int step = 0; step < 1000 && g_noticedKey == 0; ++step) {
      g_clock->Advance(10);
      win::WinMessage peeked;
      if (win::PeekMessage(peeked, win::kWmKeyDown, win::kWmKeyDown, false)) g_noticedKey = peeked.wParam;
    }
    return 0;
  }
  return win::DefWindowProc(w, m, wp, lp);
}

TEST_F(WinHostSinkTest, ScriptedKeyReachesALongOperationThatOnlyPeeks) {
  win::FakeClock clock;
  g_clock = &clock;
  g_noticedKey = 0;
  win::SetClock(&clock);
  win::CreateWindowOfClass(host::kMainWindowClass, "Tarvino Pro", &BusyWindow);
  gui::GuiDisplay display;
  host::WinHostSink sink;
  std::vector<host::ScriptCommand> script;
  std::string error;
  // Key 13 starts the busy loop in BusyWindow. Key 27 falls due 200 ms later, while that loop is
  // still running and the outer GetMessage loop is not being served.
  ASSERT_TRUE(host::ParseInputScript("key 13\nwait 200\nkey 27\nquit\n", script, error));
  host::ScriptPlayer player(display, sink, script, "unused", "unused");
  // From here on the player advances only when the message loop runs the pump, including from the
  // PeekMessage calls inside BusyWindow.
  win::SetInputPump([&] { player.Pump(); });
  win::WinMessage m;
  while (win::GetMessage(m)) win::DispatchMessage(m);
  // The clock is a local of this test, so the loop must let go of it before the function returns.
  win::SetClock(nullptr);
  EXPECT_EQ(g_noticedKey, win::kVkEscape);
  EXPECT_TRUE(player.Finished());
}

TEST(SdlKeys, VirtualKeysOfTheKeyboard) {
  if (!host::SdlWindow::Available()) GTEST_SKIP() << "built without SDL2";
  EXPECT_EQ(host::VirtualKeyOfSdlKey('a'), win::kVkA);
  // Letters map to consecutive virtual keys, so z is 25 after A.
  EXPECT_EQ(host::VirtualKeyOfSdlKey('z'), win::kVkA + 25);
  EXPECT_EQ(host::VirtualKeyOfSdlKey('3'), win::kVk3);
  EXPECT_EQ(host::VirtualKeyOfSdlKey('\r'), win::kVkReturn);
  EXPECT_EQ(host::VirtualKeyOfSdlKey('\x1B'), win::kVkEscape);
  EXPECT_EQ(host::VirtualKeyOfSdlKey('\b'), win::kVkBack);
  EXPECT_EQ(host::VirtualKeyOfSdlKey('\t'), win::kVkTab);
  EXPECT_EQ(host::VirtualKeyOfSdlKey(0x7F), win::kVkDelete);
  EXPECT_EQ(host::VirtualKeyOfSdlKey('+'), 0u) << "typed characters arrive as characters";
}

}  // namespace
