// Test helpers for the GUI kit suites: hand-made block fonts and a fixture
// with the kit's display, queue and desktop.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/core/display.h"
#include "tests/support/block_font.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/core/gui_window.h"

namespace ostrel::gui::testing {

using ostrel::testing::BlockFont;

// Turns the double-byte text rules on or off for the test.
void SetJapanese(bool on);

// The kit objects of one test; the default text font is a 6 x 10 block font
// for single bytes chained to a 12 x 10 font for the double-byte codes
// 0x8140..0x88FF. Double-byte rules start off.
class KitTest : public ::testing::Test {
 protected:
  KitTest();
  ~KitTest() override;

  // Runs the desktop's loop until the queue is empty; `onIdle` is called each
  // time the queue runs dry and returns false to stop.
  int RunLoop(std::function<bool()> onIdle = nullptr);
  void PushKey(int key, GuiWidget* target = nullptr, uintptr_t shift = 0);
  void PushTap(int x, int y);
  std::vector<GuiMessage> QueuedMessages();  // takes everything queued

  BlockFont latin_{1, 255, 6, 10};
  BlockFont kanji_{0x8140, 0x88FF, 12, 10};
  GuiDisplay display_;
  GuiMessageQueue queue_;
  std::unique_ptr<GuiDesktop> desktop_;
};

// A window that records the messages it receives.
class RecordingWindow : public GuiWindow {
 public:
  using GuiWindow::GuiWindow;
  int Message(const GuiMessage& message) override {
    received.push_back(message);
    return GuiWindow::Message(message);
  }
  int Count(MessageType type) const;
  std::vector<GuiMessage> received;
};

}  // namespace ostrel::gui::testing
