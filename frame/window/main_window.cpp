/*
 * Receives the main window's key, character, pen and paint input and pushes matching messages into
 * the kit's queue. Key handlers go through the key translation and skip input that gives no code;
 * pen handlers convert window coordinates to display coordinates. The same key-down handler also
 * serves PollPendingKeyDowns, so polled keys update the repeat count and last key code just like
 * dispatched ones.
 */
#include "frame/window/main_window.h"

#include <atomic>

#include "frame/window/key_translation.h"
#include "platform/gui/core/display.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/win/win_constants.h"

namespace ostrel {
namespace {

constexpr int16_t kNoKey = -1;

std::atomic<win::WindowHandle> mainWindow{nullptr};
std::atomic<uint32_t> penInputBlocked{0};
std::atomic<int16_t> lastKeyCode{kNoKey};
int16_t keyRepeatCount = 0;

// While no kit queue exists, the message is dropped.
void PushKit(const gui::GuiMessage& message) {
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) queue->Push(message);
}

// The payload word carries the Shift state and the character mark together, so a reader has to
// test the bits separately.
gui::GuiMessage KeyMessage(gui::MessageType type, int code, bool character) {
  gui::GuiMessage message(type, int16_t(code));
  message.word = GetShiftState() | (character ? kKeyCharacterMark : 0);
  return message;
}

gui::GuiMessage PointerMessage(gui::MessageType type, intptr_t lParam, const gui::GuiDisplay& display) {
  gui::GuiMessage message(type, int16_t(GetShiftState()));
  // Each half of lParam is taken as a signed 16-bit number, because a captured pen can leave the
  // window: 0xFFF6 means -10, not 65526. The display origin is subtracted after that.
  message.point.x = int16_t(int16_t(lParam & 0xFFFF) - display.XOrigin());
  message.point.y = int16_t(int16_t((lParam >> 16) & 0xFFFF) - display.YOrigin());
  return message;
}

}  // namespace

win::WindowHandle GetMainWindowHandle() { return mainWindow.load(); }

win::WindowHandle SetMainWindowHandle(win::WindowHandle window) { return mainWindow.exchange(window); }

void HandleKeyDown(uint32_t virtualKey) {
  // Counts auto-repeats and keys without a kit code as well; the periodic step reads a nonzero
  // count as a key being held.
  ++keyRepeatCount;
  int code = TranslateKeyDown(virtualKey, true);
  if (code != 0) PushKit(KeyMessage(gui::kMsgKeyDown, code, false));
  // A key without a kit code stores 0, which still differs from the -1 of kNoKey, so a polling
  // operation notices it.
  lastKeyCode.store(int16_t(code));
}

void HandleKeyUp(uint32_t virtualKey) {
  keyRepeatCount = 0;
  int code = TranslateKeyDown(virtualKey, false);
  if (code != 0) PushKit(KeyMessage(gui::kMsgKeyUp, code, false));
}

// A character message has no release of its own, so press and release are pushed together.
bool HandleCharacter(uint32_t character) {
  KitKey key = TranslateCharKey(character);
  if (key.code == 0) return false;
  PushKit(KeyMessage(gui::kMsgKeyDown, key.code, key.character));
  PushKit(KeyMessage(gui::kMsgKeyUp, key.code, key.character));
  return true;
}

void HandlePenDown(win::WindowHandle window, intptr_t lParam) {
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  // Checked before the capture is taken, so a pen-down that is ignored leaves the capture alone.
  if (IsPenInputBlocked() || !display) return;
  win::SetCapture(window);
  PushKit(PointerMessage(gui::kMsgPointerDown, lParam, *display));
}

void HandlePenUp(intptr_t lParam) {
  // Comes before the check below, so that a pen blocked after its pen-down still gives the capture
  // back.
  win::ReleaseCapture();
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  if (IsPenInputBlocked() || !display) return;
  PushKit(PointerMessage(gui::kMsgPointerUp, lParam, *display));
}

// Delivers a complete press and release at the same point, as the kit is sent no separate
// double-click message.
void HandlePenDoubleClick(win::WindowHandle window, intptr_t lParam) {
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  if (IsPenInputBlocked() || !display) return;
  win::SetCapture(window);
  PushKit(PointerMessage(gui::kMsgPointerDown, lParam, *display));
  PushKit(PointerMessage(gui::kMsgPointerUp, lParam, *display));
  win::ReleaseCapture();
}

void HandlePaint() { PushKit(gui::GuiMessage(gui::kMsgDraw, 0, gui::GuiDesktop::Instance())); }

void FreeLoggedVertex(uintptr_t wParam) { delete reinterpret_cast<LoggedVertex*>(wParam); }

void SetPenInputBlocked(uint32_t flag) { penInputBlocked.store(flag); }
bool IsPenInputBlocked() { return penInputBlocked.load() != 0; }
void SetLastKeyCode(int16_t code) { lastKeyCode.store(code); }
int16_t GetLastKeyCode() { return lastKeyCode.load(); }
int16_t GetKeyRepeatCount() { return keyRepeatCount; }

bool PollPendingKeyDowns() { return PollPendingKeyDownsOf(GetMainWindowHandle()); }

bool PollPendingKeyDownsOf(win::WindowHandle window) {
  if (!window) return false;
  bool taken = false;
  win::WinMessage pending;
  // The filter names only key-down messages, so everything else stays queued in its order.
  while (win::PeekMessage(pending, win::kWmKeyDown, win::kWmKeyDown, true)) {
    if (pending.window == window) {
      HandleKeyDown(uint32_t(pending.wParam));
      taken = true;
    } else {
      // This key-down has already been taken off the queue, so it must be dispatched here or its
      // window would lose it.
      win::DispatchMessage(pending);
    }
  }
  return taken;
}

bool PostVertexLogged(const LoggedVertex* previous) {
  // The message is handled after this call returns, so it carries a heap copy instead of the
  // caller's pointer. A null previous travels as payload 0 and needs no cleanup function.
  uintptr_t payload = previous ? reinterpret_cast<uintptr_t>(new LoggedVertex(*previous)) : 0;
  return win::PostMessage(GetMainWindowHandle(), kMsgVertexLogged, payload, 0, payload ? &FreeLoggedVertex : nullptr);
}

// Leaves the main window handle as it is; only SetMainWindowHandle changes that.
void ResetMainWindowInput() {
  penInputBlocked.store(0);
  lastKeyCode.store(kNoKey);
  keyRepeatCount = 0;
  ResetKeyTranslation();
}

}  // namespace ostrel
