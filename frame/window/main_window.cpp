#include "frame/window/main_window.h"

#include <atomic>

#include "frame/window/key_translation.h"
#include "app/window/periodic_step.h"
#include "app/startup/program_main.h"
#include "gis/map/open_feature_drawing.h"
#include "mapview/view/map_update.h"
#include "platform/gui/display.h"
#include "platform/gui/gui_constants.h"
#include "platform/gui/gui_desktop.h"
#include "platform/gui/gui_message_queue.h"
#include "platform/win/win_constants.h"

namespace ostrel {
namespace {

constexpr int16_t kNoKey = -1;

std::atomic<uint32_t> penInputBlocked{0};
std::atomic<int16_t> lastKeyCode{kNoKey};
int16_t keyRepeatCount = 0;

void PushKit(const gui::GuiMessage& message) {
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) queue->Push(message);
}

gui::GuiMessage KeyMessage(uint16_t type, int code, bool character) {
  gui::GuiMessage message(type, int16_t(code));
  message.word = GetShiftState() | (character ? kKeyCharacterMark : 0);
  return message;
}

void KeyDown(uint32_t virtualKey) {
  ++keyRepeatCount;
  int code = TranslateKeyDown(virtualKey, true);
  if (code != 0) PushKit(KeyMessage(gui::kMsgKeyDown, code, false));
  lastKeyCode.store(int16_t(code));
}

void KeyUp(uint32_t virtualKey) {
  keyRepeatCount = 0;
  int code = TranslateKeyDown(virtualKey, false);
  if (code != 0) PushKit(KeyMessage(gui::kMsgKeyUp, code, false));
}

// False when the character gives no key (the default handling takes it).
bool Character(uint32_t character) {
  KitKey key = TranslateCharKey(character);
  if (key.code == 0) return false;
  PushKit(KeyMessage(gui::kMsgKeyDown, key.code, key.character));
  PushKit(KeyMessage(gui::kMsgKeyUp, key.code, key.character));
  return true;
}

gui::GuiMessage PointerMessage(uint16_t type, intptr_t lParam, const gui::GuiDisplay& display) {
  gui::GuiMessage message(type, int16_t(GetShiftState()));
  message.point.x = int16_t(int16_t(lParam & 0xFFFF) - display.XOrigin());
  message.point.y = int16_t(int16_t((lParam >> 16) & 0xFFFF) - display.YOrigin());
  return message;
}

void PenDown(win::WindowHandle window, intptr_t lParam) {
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  if (IsPenInputBlocked() || !display) return;
  win::SetCapture(window);
  PushKit(PointerMessage(gui::kMsgPointerDown, lParam, *display));
}

void PenUp(intptr_t lParam) {
  win::ReleaseCapture();
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  if (IsPenInputBlocked() || !display) return;
  PushKit(PointerMessage(gui::kMsgPointerUp, lParam, *display));
}

void PenDoubleClick(win::WindowHandle window, intptr_t lParam) {
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  if (IsPenInputBlocked() || !display) return;
  win::SetCapture(window);
  PushKit(PointerMessage(gui::kMsgPointerDown, lParam, *display));
  PushKit(PointerMessage(gui::kMsgPointerUp, lParam, *display));
  win::ReleaseCapture();
}

void Paint() { PushKit(gui::GuiMessage(gui::kMsgDraw, 0, gui::GuiDesktop::Instance())); }

void VertexLogged(uintptr_t wParam) {
  if (wParam != 0) {
    const auto* previous = reinterpret_cast<const LoggedVertex*>(wParam);
    const int32_t pair[2] = {previous->x, previous->y};
    DrawOpenFeatureSegmentTo(pair);
    FlushMapLayers();
  }
  DrawOpenFeatureProgress();
  FlushMapLayers();
}

void FreeVertex(uintptr_t wParam) { delete reinterpret_cast<LoggedVertex*>(wParam); }

}  // namespace

intptr_t MainWindowProc(win::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case win::kWmDestroy:
      win::PostQuitMessage(0);
      return 0;
    case win::kWmSize:
      return 0;
    case win::kWmPaint:
      Paint();
      return 0;
    case win::kWmKeyDown:
      KeyDown(uint32_t(wParam));
      return 0;
    case win::kWmKeyUp:
      KeyUp(uint32_t(wParam));
      return 0;
    case win::kWmChar:
      Character(uint32_t(wParam));
      return win::DefWindowProc(window, message, wParam, lParam);
    case win::kWmLButtonDown:
      PenDown(window, lParam);
      return 0;
    case win::kWmLButtonUp:
      PenUp(lParam);
      return 0;
    case win::kWmLButtonDblClk:
      PenDoubleClick(window, lParam);
      return 0;
    case win::kWmTimer:
      RunTimerWork(window, uint32_t(wParam));
      return 0;
    case kMsgVertexLogged:
      // The payload stays the queue's: it is freed after this returns.
      VertexLogged(wParam);
      return win::DefWindowProc(window, message, wParam, lParam);
    default:
      return win::DefWindowProc(window, message, wParam, lParam);
  }
}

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
  while (win::PeekMessage(pending, win::kWmKeyDown, win::kWmKeyDown, true)) {
    if (pending.window == window) {
      KeyDown(uint32_t(pending.wParam));
      taken = true;
    } else {
      win::DispatchMessage(pending);
    }
  }
  return taken;
}

bool PostVertexLogged(const LoggedVertex* previous) {
  uintptr_t payload = previous ? reinterpret_cast<uintptr_t>(new LoggedVertex(*previous)) : 0;
  return win::PostMessage(GetMainWindowHandle(), kMsgVertexLogged, payload, 0, payload ? &FreeVertex : nullptr);
}

void ResetMainWindowState() {
  penInputBlocked.store(0);
  lastKeyCode.store(kNoKey);
  keyRepeatCount = 0;
  ResetKeyTranslation();
  ResetPeriodicStep();
}

}  // namespace ostrel
