/*
 * Sorts window messages to their handlers and settles which of them the system's default procedure
 * still sees. Characters, logged vertices and unknown messages are passed on to it; the other
 * cases end here with 0. The handlers keep the input and timer state, which ResetMainWindowState()
 * clears.
 */
#include "app/window/main_window_proc.h"

#include "app/window/periodic_step.h"
#include "gis/map/open_feature_drawing.h"
#include "mapview/screen/map_update.h"
#include "platform/win/win_constants.h"

namespace ostrel {
namespace {

// A non-zero wParam points to the vertex logged before. The segment to it is drawn and flushed
// first, then the open feature's current progress; with 0 only the progress is drawn. The pointer
// must not be kept beyond this call.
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

}  // namespace

intptr_t MainWindowProc(win::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case win::kWmDestroy:
      win::PostQuitMessage(0);
      return 0;
    case win::kWmSize:
      return 0;
    case win::kWmPaint:
      HandlePaint();
      return 0;
    case win::kWmKeyDown:
      HandleKeyDown(uint32_t(wParam));
      return 0;
    case win::kWmKeyUp:
      HandleKeyUp(uint32_t(wParam));
      return 0;
    case win::kWmChar:
      HandleCharacter(uint32_t(wParam));
      return win::DefWindowProc(window, message, wParam, lParam);
    case win::kWmLButtonDown:
      HandlePenDown(window, lParam);
      return 0;
    case win::kWmLButtonUp:
      HandlePenUp(lParam);
      return 0;
    case win::kWmLButtonDblClk:
      HandlePenDoubleClick(window, lParam);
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

void ResetMainWindowState() {
  ResetMainWindowInput();
  ResetPeriodicStep();
}

}  // namespace ostrel
