// Pen input, paint and the vertex message of the main window.
#include <gtest/gtest.h>

#include "frame/window/main_window.h"
#include "platform/gui/base/gui_constants.h"
#include "tests/app/window/main_window_fixture.h"

namespace ostrel {
namespace {

using gui::GuiMessage;
using testing::MainWindowTest;

// Drives the main window with mouse, paint, destroy and vertex messages and checks the kit
// messages, the mouse capture and the ownership of posted data. This helper packs a point the way
// Windows mouse messages carry it, x in the low 16 bits and y in the high 16. The pen tests send
// such points and drain the kit queue afterwards; the capture set by a pen-down lasts until the
// pen-up, so a down and its up are checked as a pair.
intptr_t At(int x, int y) { return intptr_t(uint32_t(x & 0xFFFF) | uint32_t(y & 0xFFFF) << 16); }

// The up point differs from the down point to show that each message reports its own position.
TEST_F(MainWindowTest, TapGivesPointerDownAndUpWithTheCapture) {
  Send(win::kWmLButtonDown, 0, At(120, 200));
  EXPECT_EQ(win::GetCapture(), window_);
  Send(win::kWmLButtonUp, 0, At(121, 202));
  EXPECT_EQ(win::GetCapture(), nullptr);
  std::vector<GuiMessage> kit = TakeKit();
  ASSERT_EQ(kit.size(), 2u);
  EXPECT_EQ(kit[0].type, gui::kMsgPointerDown);
  EXPECT_EQ(kit[0].point.x, 120);
  EXPECT_EQ(kit[0].point.y, 200);
  EXPECT_EQ(kit[1].type, gui::kMsgPointerUp);
  EXPECT_EQ(kit[1].point.x, 121);
  EXPECT_EQ(kit[1].point.y, 202);
}

TEST_F(MainWindowTest, PointerMessagesCarryTheShiftState) {
  Send(win::kWmKeyDown, win::kVkShift);
  Send(win::kWmLButtonDown, 0, At(5, 6));
  std::vector<GuiMessage> kit = TakeKit();
  ASSERT_EQ(kit.size(), 1u);
  // The Shift press queues nothing itself, so the pointer message is the only one.
  EXPECT_EQ(kit[0].parameter, 3);
}

// With the pen captured, the release can lie left of or above the window. -3 is packed as 0xFFFD,
// which must be read back as a signed 16-bit value; unsigned it would be 65533.
TEST_F(MainWindowTest, PenOutsideTheScreenKeepsItsSign) {
  Send(win::kWmLButtonDown, 0, At(10, 10));
  Send(win::kWmLButtonUp, 0, At(-3, -7));
  std::vector<GuiMessage> kit = TakeKit();
  ASSERT_EQ(kit.size(), 2u);
  EXPECT_EQ(kit[1].point.x, -3);
  EXPECT_EQ(kit[1].point.y, -7);
}

TEST_F(MainWindowTest, BlockedPenGivesNothingAndTakesNoCapture) {
  SetPenInputBlocked(1);
  Send(win::kWmLButtonDown, 0, At(10, 10));
  EXPECT_EQ(win::GetCapture(), nullptr);
  Send(win::kWmLButtonUp, 0, At(10, 10));
  Send(win::kWmLButtonDblClk, 0, At(10, 10));
  EXPECT_TRUE(TakeKit().empty());
  EXPECT_EQ(win::GetCapture(), nullptr);
}

// The capture was taken before the block, so the pen-up must still release it although it queues
// no message. Otherwise the window would go on holding the mouse.
TEST_F(MainWindowTest, BlockingThePenBetweenDownAndUpReleasesTheCapture) {
  Send(win::kWmLButtonDown, 0, At(10, 10));
  ASSERT_EQ(win::GetCapture(), window_);
  SetPenInputBlocked(1);
  Send(win::kWmLButtonUp, 0, At(10, 10));
  EXPECT_EQ(win::GetCapture(), nullptr);
  std::vector<GuiMessage> kit = TakeKit();
  ASSERT_EQ(kit.size(), 1u) << "only the pen-down made before the block";
  EXPECT_EQ(kit[0].type, gui::kMsgPointerDown);
}

// One Windows message has to supply both halves of the tap.
TEST_F(MainWindowTest, DoubleClickIsDownAndUpAtOnePoint) {
  Send(win::kWmLButtonDblClk, 0, At(30, 40));
  EXPECT_EQ(win::GetCapture(), nullptr);
  std::vector<GuiMessage> kit = TakeKit();
  ASSERT_EQ(kit.size(), 2u);
  EXPECT_EQ(kit[0].type, gui::kMsgPointerDown);
  EXPECT_EQ(kit[1].type, gui::kMsgPointerUp);
  EXPECT_EQ(kit[1].point.x, 30);
  EXPECT_EQ(kit[1].point.y, 40);
}

// The pointer messages need a display instance; without one the press must not take the capture
// either.
TEST_F(MainWindowTest, NoDisplayNoPointerMessages) {
  gui::GuiDisplay::SetInstance(nullptr);
  Send(win::kWmLButtonDown, 0, At(10, 10));
  EXPECT_EQ(win::GetCapture(), nullptr);
  Send(win::kWmLButtonUp, 0, At(10, 10));
  EXPECT_TRUE(TakeKit().empty());
}

TEST_F(MainWindowTest, PaintAsksTheDesktopToDraw) {
  EXPECT_EQ(Send(win::kWmPaint), 0);
  std::vector<GuiMessage> kit = TakeKit();
  ASSERT_EQ(kit.size(), 1u);
  EXPECT_EQ(kit[0].type, gui::kMsgDraw);
  // Addressed to the desktop itself, unlike key messages, which carry no target.
  EXPECT_EQ(kit[0].target, desktop_.get());
}

// GetMessage returns false once it meets the quit message, which is what ends a message loop.
TEST_F(MainWindowTest, DestroyAsksTheLoopToEnd) {
  win::DestroyWindow(window_);
  win::WinMessage m;
  EXPECT_FALSE(win::GetMessage(m));
}

// The vertex pair belongs to the message: freed once handled, and freed too
// when the message never reaches the window (checked by the sanitizer).
TEST_F(MainWindowTest, VertexPayloadIsFreedWhetherDeliveredOrNot) {
  LoggedVertex vertex{10, 20};
  // The message gets its own heap copy, never the address of the local, since whoever ends up with
  // the payload deletes it. The last argument is the deleter for a message that is not handled.
  ASSERT_TRUE(win::PostMessage(window_, kMsgVertexLogged, reinterpret_cast<uintptr_t>(new LoggedVertex(vertex)), 0,
                               [](uintptr_t p) { delete reinterpret_cast<LoggedVertex*>(p); }));
  // A null payload must pass through the handler too.
  ASSERT_TRUE(win::PostMessage(window_, kMsgVertexLogged, 0, 0));
  win::WinMessage m;
  while (win::PeekMessage(m, 0, 0, true)) win::DispatchMessage(m);
  // The fixture creates a window but does not register it as the program's main window, so there
  // is nowhere to post to.
  EXPECT_FALSE(PostVertexLogged(&vertex)) << "no main window outside the program's run";
  // Still queued when the window is destroyed, so only the deleter can free this copy.
  win::PostMessage(window_, kMsgVertexLogged, reinterpret_cast<uintptr_t>(new LoggedVertex(vertex)), 0,
                   [](uintptr_t p) { delete reinterpret_cast<LoggedVertex*>(p); });
  win::DestroyWindow(window_);
  EXPECT_TRUE(TakeKit().empty());
}

}  // namespace
}  // namespace ostrel
