/*
 * Paints the splash picture and shows or hides the system taskbar to suit the UI language. The
 * picture is computed in memory on first use and kept for later calls. Both public functions
 * return without effect when the display or the taskbar window does not exist.
 */
#include "frame/device/device_display.h"

#include <string>

#include "frame/settings/settings_store.h"
#include "frame/storage/storage_paths.h"
#include "platform/gui/core/display.h"
#include "platform/win/message_loop.h"
#include "platform/win/task_bar.h"
#include "platform/win/win_constants.h"

namespace ostrel {
namespace {

constexpr int kJapaneseLanguage = 9;

// Bitmap resource 102: the splash picture, a full screen in the program's
// colours (cream, with a steel-blue band and frame).
const gui::GuiBitmap& SplashBitmap() {
  static const gui::GuiBitmap bitmap = [] {
    gui::GuiBitmap b(gui::kScreenWidth, gui::kScreenHeight, gui::kColorCream);
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) {
        // The frame is 4 pixels wide on each side; the band covers rows 120 to 199.
        bool frame = x < 4 || y < 4 || x >= b.width - 4 || y >= b.height - 4;
        bool band = y >= 120 && y < 200;
        if (frame || band) b.pixels[size_t(y) * b.width + x] = gui::kColorSteelBlue;
      }
    return b;
  }();
  return bitmap;
}

}  // namespace

void ShowSplashBitmap() {
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  if (display == nullptr) return;
  // Brackets left open by earlier drawing are ended first, so the splash is drawn in a bracket of
  // its own.
  display->UnwindDrawNesting();
  display->BeginDraw(display->ScreenRect());
  display->Bitmap(0, 0, SplashBitmap());
  display->EndDraw();
}

void ApplyTaskBarVisibility() {
  win::WindowHandle taskBar = win::FindWindowByClass(win::kTaskBarClassName);
  if (taskBar == nullptr) return;
  bool japanese = ReadSetting(setting::UiLanguage) == kJapaneseLanguage;
  win::ShowWindow(taskBar, japanese ? win::kSwShow : win::kSwHide);
}

}  // namespace ostrel
