/*
 * Decides the wizard's next page and computes control positions as plain numbers, without calling
 * Windows. AdvancePage moves the page on, and LayoutPage derives the places from the client size
 * and picks labels and text by page.
 */
#include "installer/core/setup_pages.h"

namespace ostrel::installer {

namespace {

constexpr int kButtonWidth = 74;
constexpr int kButtonHeight = 23;
constexpr int kButtonRowAboveBottom = 32;
// Far left of and above any client area.
constexpr int kOutOfSight = -32000;

// right_offset is the finished x of the left edge, already subtracted from right by the caller;
// only bottom is turned into a position here.
ControlPlace Button(int right_offset, int bottom) {
  return {right_offset, bottom - kButtonRowAboveBottom, kButtonWidth, kButtonHeight};
}

}  // namespace

int AdvancePage(int page, const ResourceSource& resources) {
  if (page >= kFinishedPage) return kFinishedPage;
  ++page;
  // The two checks must stay in this order: with both texts empty, page 1 becomes 2, then 3, then
  // kFinishedPage (4) in one call.
  if (page == kReadMePage && ResourceTextIsEmpty(resources, kPageTextType, kReadMeTextId)) ++page;
  if (page == kLicencePage && ResourceTextIsEmpty(resources, kPageTextType, kLicenceTextId)) ++page;
  return page;
}

PageLayout LayoutPage(int page, int right, int bottom) {
  PageLayout layout;
  layout.cancel = Button(right - 90, bottom);
  layout.next = Button(right - 173, bottom);
  layout.back = Button(right - 247, bottom);
  // In a client area of 495 x 359 the box is 303 x 215 and ends at y 287, above the button row at
  // 327.
  ControlPlace shown_text{178, 72, right - 192, bottom - 144};
  switch (page) {
    case kReadMePage:
    case kLicencePage:
      layout.back_shown = true;
      layout.text_box = shown_text;
      layout.text_id = page == kReadMePage ? kReadMeTextId : kLicenceTextId;
      layout.next_label = page == kReadMePage ? L"Next >" : L"Yes";
      layout.cancel_label = page == kReadMePage ? L"Cancel" : L"No";
      break;
    default:
      // The box is moved away at its usual size, not hidden; text_id stays empty, so LayOut leaves
      // its text alone.
      layout.text_box = {kOutOfSight, kOutOfSight, shown_text.width, shown_text.height};
      layout.next_label = L"Next >";
      layout.cancel_label = L"Cancel";
      break;
  }
  return layout;
}

}  // namespace ostrel::installer
