// Test helpers for the GUI kit suites.
#include "tests/platform/gui_test_kit.h"

#include <algorithm>

#include "platform/gui/controls/gui_text_part.h"
#include "platform/gui/core/gui_window.h"
#include "platform/gui/text/text_codec.h"

namespace ostrel::gui::testing {

namespace {
// Sets up the global state the GUI kit works from and feeds its message queue with made-up input.
// The fixture's constructor registers the display and the default font before it makes the
// desktop, and the destructor takes them away in the reverse order, so the desktop goes while both
// are still registered. Keys and taps are pushed as down and up pairs and wait in the queue until
// a loop runs or QueuedMessages empties it.
bool g_japanese = false;
bool IsJapanese() { return g_japanese; }
}  // namespace

void SetJapanese(bool on) {
  g_japanese = on;
  SetDoubleByteTextProvider(&IsJapanese);
}

KitTest::KitTest() {
  GuiDisplay::SetInstance(&display_);
  latin_.ChainTo(kanji_);
  SetDefaultTextFont(latin_.Get());
  SetJapanese(false);
  desktop_ = std::make_unique<GuiDesktop>(GuiRect(0, 0, kScreenWidth - 1, kScreenHeight - 1));
}

KitTest::~KitTest() {
  desktop_.reset();
  SetDefaultTextFont(nullptr);
  SetJapanese(false);
  GuiDisplay::SetInstance(nullptr);
}

int KitTest::RunLoop(std::function<bool()> onIdle) {
  // The pump holds a reference to this call's parameter, so it must be cleared before returning.
  // Without a callback it answers false, which ends the loop once the queue is dry.
  queue_.SetIdlePump([&onIdle]() { return onIdle ? onIdle() : false; });
  const int code = desktop_->Execute();
  queue_.SetIdlePump(nullptr);
  return code;
}

void KitTest::PushKey(int key, GuiWidget* target, uintptr_t shift) {
  GuiMessage down(kMsgKeyDown, int16_t(key), target);
  down.word = shift;
  queue_.Push(down);
  GuiMessage up(kMsgKeyUp, int16_t(key), target);
  up.word = shift;
  queue_.Push(up);
}

void KitTest::PushTap(int x, int y) {
  GuiMessage down(kMsgPointerDown);
  down.point = GuiPoint{int16_t(x), int16_t(y)};
  queue_.Push(down);
  GuiMessage up(kMsgPointerUp);
  up.point = down.point;
  queue_.Push(up);
}

std::vector<GuiMessage> KitTest::QueuedMessages() {
  std::vector<GuiMessage> all;
  GuiMessage m;
  while (queue_.Take(m)) all.push_back(m);
  return all;
}

int RecordingWindow::Count(MessageType type) const {
  return int(std::count_if(received.begin(), received.end(), [type](const GuiMessage& m) { return m.type == type; }));
}

}  // namespace ostrel::gui::testing
