// The wizard's pages: the page state, how it advances and where the controls
// of each page stand. The window applies the layout; the state passes a page
// whose text exists and is empty.
#pragma once
#include <optional>

#include "installer/core/installer_resources.h"

namespace ostrel::installer {

enum SetupPage : int {
  kWelcomePage = 1,
  kReadMePage = 2,
  kLicencePage = 3,
  kFinishedPage = 4,
};

// The state after page: one on, passing the read-me and the licence pages
// when their text resource exists and is empty; kFinishedPage stays.
int AdvancePage(int page, const ResourceSource& resources);

// Control ids of the wizard's dialog.
inline constexpr int kNextButtonId = 1;
inline constexpr int kCancelButtonId = 2;
inline constexpr int kTextBoxId = 1000;
inline constexpr int kBackButtonId = 1001;

struct ControlPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct PageLayout {
  ControlPlace cancel;
  ControlPlace next;
  ControlPlace back;
  bool back_shown = false;
  ControlPlace text_box;                // out of sight on the welcome page
  std::optional<int> text_id;           // id of the type 102 text the box shows
  const wchar_t* next_label = L"";
  const wchar_t* cancel_label = L"";
};

// Where a page's controls go in a client area of right x bottom pixels.
PageLayout LayoutPage(int page, int right, int bottom);

// The client area of the wizard window in pixels.
inline constexpr int kClientWidth = 495;
inline constexpr int kClientHeight = 359;

}  // namespace ostrel::installer
