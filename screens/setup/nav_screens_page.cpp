/*
 * Walks the user once through the sample pages and collects the On/Off choices in mask_, a copy
 * read when the page is built. ShowPage puts up a sample and loads kept_ with its stored state;
 * the list's select signal changes kept_, and ENTER makes Next fold it into mask_ before moving
 * on. ENTER on the last index writes the mask, while a cancelled list only closes the page, so
 * choices made earlier in the walk are dropped.
 */
#include "screens/setup/nav_screens_page.h"

#include <new>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_desktop.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "screens/setup/base/setting_list_page.h"
#include "screens/nav/pages/nav_page_screen.h"
#include "ui/base/program_messages.h"
#include "ui/base/screen_focus.h"

namespace ostrel {
namespace {

const gui::GuiRect kPageRect(0, 0, 239, 319);
const gui::GuiRect kPopupRect(32, 44, 207, 168);
constexpr uint16_t kPagesListId = 1;
constexpr int kLastIndex = 8;
constexpr int kPositionTripIndex = 4;
constexpr int kPositionIndex = 5;
constexpr uint16_t kPositionTripBit = kNavPageEnableBits[kPositionTripIndex];  // 0x08
constexpr uint16_t kPositionBit = kNavPageEnableBits[kPositionIndex];          // 0x10

// The popup caption of each offered index; nothing for the indexes never
// offered.
constexpr std::optional<TextId> kCaptions[kLastIndex + 1] = {
    text::kSatStatus, std::nullopt, text::kCompass, text::kLargeData, text::kPosition,
    std::nullopt,     text::kRoad,  text::kData,    text::kFieldSpeed};

}  // namespace

// On at index 4 leaves a mask holding either position bit alone, so 0x10 stays 0x10; with neither
// set it gains 0x08, and Off clears both (0x18 becomes 0). Indexes without a caption, 5 among
// them, return the mask unchanged.
uint16_t NavScreensPage::ApplyChoice(uint16_t mask, int index, bool on) {
  if (index == kPositionTripIndex) {
    if (!on) return uint16_t(mask & ~(kPositionTripBit | kPositionBit));
    if (mask & (kPositionTripBit | kPositionBit)) return mask;
    return uint16_t((mask | kPositionTripBit) & ~kPositionBit);
  }
  if (index < 0 || index > kLastIndex || !kCaptions[index]) return mask;
  const uint16_t bit = kNavPageEnableBits[index];
  return uint16_t(on ? mask | bit : mask & ~bit);
}

bool NavScreensPage::IsEnabled(uint16_t mask, int index) {
  if (index == kPositionTripIndex) return (mask & (kPositionTripBit | kPositionBit)) != 0;
  if (index < 0 || index > kLastIndex) return false;
  return (mask & kNavPageEnableBits[index]) != 0;
}

NavScreensPage::NavScreensPage() : BasicScreen(kPageRect, gui::kFrameThin) {
  mask_ = ReadSetting(setting::NavPageMask);
  popup_ = new TitledListScreen(kPopupRect, " ", this, false);
  list_ = MakeSettingList(popup_->ClientRect(), kPagesListId);
  AddSettingRow(list_, text::kOff, kOff);
  AddSettingRow(list_, text::kOn, kOn);
  popup_->Add(list_, false);
  Add(popup_, false);
  // Comes last, as ShowPage looks up rows in list_ and sets the caption on popup_.
  ShowPage(CreateNavigationPage(0), IsEnabled(mask_, 0), 0);
}

void NavScreensPage::ShowPage(gui::GuiWidget* page, bool enabled, int index) {
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  if (display) display->BeginUpdate();
  if (sample_) sample_->Destroy();
  sample_ = page;
  if (sample_) AddToEnd(sample_, false);
  // Set from the stored state, so ENTER without a move in the list keeps the page as it was.
  kept_ = enabled ? kOn : kOff;
  if (gui::GuiWidget* row = list_->Find(kept_)) list_->SetSelected(row);
  if (index >= 0 && index <= kLastIndex && kCaptions[index] && popup_->Caption()) {
    popup_->Caption()->SetText(GetUiMessage(*kCaptions[index]));
  }
  index_ = index;
  // Skipped during construction, when the page is not yet on the desktop; the focus-gained message
  // moves the focus to the list then.
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance(); desktop && Parent() == desktop) FocusWithin(list_);
  Invalidate();
  Redraw();
  if (display) display->EndUpdate();
}

void NavScreensPage::Next() {
  // Must run before index_ moves on, since the choice belongs to the page still shown.
  mask_ = ApplyChoice(mask_, index_, kept_ == kOn);
  int index = index_ + 1;
  // Index 5 has no turn of its own: the step from 4 lands on it and goes on to 6.
  if (index == kMapPageIndex || index == kPositionIndex) ++index;
  if (index > kLastIndex) {
    WriteSetting(setting::NavPageMask, mask_);
    Destroy();
    FocusTopWindow();
    return;
  }
  ShowPage(CreateNavigationPage(index), IsEnabled(mask_, index), index);
}

int NavScreensPage::Message(const gui::GuiMessage& message) {
  switch (message.type) {
    case gui::kMsgPeriodic:
      return 0;
    case gui::kMsgFocusGained:
      BasicScreen::Message(message);
      FocusWithin(list_);
      return 0;
    case kMsgListCancelled:
      Destroy();
      FocusTopWindow();
      return 0;
    default:
      break;
  }
  if (message.type == gui::SignalType(kPagesListId, gui::kSignalSelect)) {
    kept_ = uint16_t(message.parameter);
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    Next();
    return 0;
  }
  return BasicScreen::Message(message);
}

}  // namespace ostrel
