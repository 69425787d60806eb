// The pump of window-system messages into the kit queue.
#include <gtest/gtest.h>

#include <thread>

#include "frame/window/message_pump.h"
#include "frame/window/program_quit.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/win/message_loop.h"
#include "platform/win/win_constants.h"

namespace ostrel {
namespace {

// A global, because the window procedure is a plain function with no access to the fixture.
int dispatched = 0;

intptr_t CountingProc(win::WindowHandle, uint32_t message, uintptr_t, intptr_t) {
  if (message == win::kWmUser) ++dispatched;
  return 0;
}

class PumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::ResetMessageLoop();
    win::SetClock(&clock_);
    ClearRestartRequest();
    dispatched = 0;
  }
  void TearDown() override {
    win::ResetMessageLoop();
    // The loop holds a pointer to clock_, which must be dropped before the fixture is destroyed.
    win::SetClock(nullptr);
    ClearRestartRequest();
  }
  win::FakeClock clock_;
  gui::GuiMessageQueue queue_;
  gui::GuiDesktop desktop_{gui::GuiRect(0, 0, 239, 319)};
};

TEST_F(PumpTest, DispatchesOneMessageThenTurnsTheQuitIntoTheKitQuit) {
  queue_.Clear();
  win::WindowHandle window = win::CreateWindowOfClass("Pumped", "", &CountingProc);
  win::PostMessage(window, win::kWmUser, 0, 0);
  win::PostMessage(window, win::kWmUser, 0, 0);
  // Asked for after two posted messages, the quit is reached only by the third pump; until then
  // the kit queue stays empty.
  QuitApplication(0);
  EXPECT_TRUE(PumpWin32Message());
  EXPECT_EQ(dispatched, 1);
  EXPECT_TRUE(queue_.IsEmpty());
  EXPECT_TRUE(PumpWin32Message());
  EXPECT_EQ(dispatched, 2);
  EXPECT_TRUE(PumpWin32Message());
  gui::GuiMessage quit;
  ASSERT_TRUE(queue_.Take(quit));
  EXPECT_EQ(quit.type, gui::kMsgQuit);
  EXPECT_EQ(quit.parameter, 0);
  EXPECT_EQ(quit.target, &desktop_);
  EXPECT_EQ(quit.source, nullptr);
  // Code 0 is a plain quit; only kRestartQuitCode is expected to note a restart.
  EXPECT_FALSE(IsRestartRequested());
}

TEST_F(PumpTest, ExecuteLoopEndsOnAQuitFromAnotherThreadWithRestartNoted) {
  // The quit arrives in the window system's queue, so without this pump Execute would not see it
  // and would keep running.
  queue_.SetIdlePump(&PumpWin32Message);
  // The quit may be posted before or after Execute starts waiting; the loop has to end in both
  // cases.
  std::thread other([] { QuitApplication(kRestartQuitCode); });
  desktop_.Execute();
  other.join();
  EXPECT_TRUE(IsRestartRequested());
}

}  // namespace
}  // namespace ostrel
