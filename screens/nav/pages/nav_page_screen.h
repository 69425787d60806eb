// The base of the nine navigation pages: a full-screen decorated window
// (white, no frame, id 20002) that lies beneath every other screen.
//
// The page key (5) steps forward and ESC (27) backward through the pages
// enabled in NavPageMask, while the page holds the focus; a new page index
// replaces this page by the new one. Key 9 opens data collection, key 17 the
// mark screen. A ShortCaption targeting the page announces itself with
// MsgCaptionCreated (16420); the page then refreshes that caption with the
// destination at every draw and on MsgCaptionRefresh (16421).
#pragma once
#include <cstdint>

#include "platform/gui/windows/gui_decorated_window.h"

namespace ostrel {

class ShortCaption;

constexpr uint16_t kNavPageId = 20002;
constexpr int kNavPageCount = 9;
constexpr int32_t kMapPageIndex = 1;

// The NavPageMask bit of each page index.
constexpr uint16_t kNavPageEnableBits[kNavPageCount] = {0x0020, 0x0002, 0x0001, 0x0004, 0x0008,
                                                        0x0010, 0x0040, 0x0080, 0x0100};

class NavPageScreen : public gui::GuiDecoratedWindow {
 public:
  NavPageScreen();

  int Message(const gui::GuiMessage& message) override;
  void Draw() override;

  // The page's enable bit is set in pageEnableMask; false outside 0..8.
  bool IsPageEnabled(int64_t index) const;
  void SetPageEnableMask(uint16_t mask) { pageEnableMask_ = mask; }
  ShortCaption* DestinationCaption() const { return destinationCaption_; }

 private:
  int StepPage(int key);

  ShortCaption* destinationCaption_ = nullptr;
  const char* destinationText_ = nullptr;
  uint16_t pageEnableMask_ = 0;
};

}  // namespace ostrel
