/*
 * Builds a grid of icon buttons and turns key and button messages into a moving focus and, in the
 * end, one picked icon. Each button carries its icon number as user value, and that number links
 * the grid place, the name line and the result. Arrow keys only move the focus; the select signal
 * of a button then updates the selection and the name, and its clicked signal hands the icon on.
 */
#include "screens/waypoints/edit/icon_chooser_screen.h"

#include "platform/gui/core/gui_desktop.h"
#include "mapdb/config/icons/waypoint_icon_set.h"
#include "navigation/stores/waypoint_icon_table.h"

namespace ostrel {
namespace {

const gui::GuiRect kTitleRect(0, 0, 239, 31);
const gui::GuiRect kNameLineRect(9, 36, 228, 69);
constexpr uint16_t kTitleStyle = 0x4081 | gui::kStyleOwnText;  // centred, no background
constexpr uint16_t kNameLineStyle = 0x0048 | gui::kStyleOwnText;  // left, sunk frame
constexpr int kGridLeft = 9;
constexpr int kGridTop = 95;
constexpr int kColumnStep = 37;
constexpr int kRowStep = 32;
constexpr int kButtonWidth = 34;
constexpr int kButtonHeight = 30;
constexpr int kIconCount = IconChooserScreen::kColumns * IconChooserScreen::kRows;
// Icon numbers index the buttons as well as the icon table, so a change to the rows or columns
// must keep both the same size.
static_assert(kIconCount == kWaypointIconRows);

// Icons fill the grid row by row. Icon 41 falls in column 5, row 6, so its button starts at x = 9
// + 37 * 5 = 194 and y = 95 + 32 * 6 = 287 and ends at 228, 317.
gui::GuiRect ButtonRect(int icon) {
  const int x = kGridLeft + kColumnStep * (icon % IconChooserScreen::kColumns);
  const int y = kGridTop + kRowStep * (icon / IconChooserScreen::kColumns);
  return gui::GuiRect(x, y, x + kButtonWidth, y + kButtonHeight);
}

LabelButton* MakeButton(int icon) {
  if (const gui::GuiBitmap* image = GetWaypointIconSetImage(icon))
    return new LabelButtonAlt(ButtonRect(icon), image, IconChooserScreen::kIconButtonId, uint16_t(icon));
  return new LabelButton(ButtonRect(icon), GetWaypointIconBuiltIn(icon), IconChooserScreen::kIconButtonId,
                         uint16_t(icon));
}

}  // namespace

IconChooserScreen::IconChooserScreen(const char* title, int currentIcon)
    : TitledListScreen(gui::kScreenRect, nullptr, nullptr, false) {
  if (title) {
    auto* titleLine = new gui::GuiPrompt(kTitleRect, title, 0, kTitleStyle);
    titleLine->SetColor(kColorNormalText, gui::kColorWhite);
    Add(titleLine, false);
  }
  const int current = currentIcon >= 0 && currentIcon < kIconCount ? currentIcon : kIconCount - 1;
  selection_ = int16_t(current);
  nameLine_ = new gui::GuiPrompt(kNameLineRect, GetWaypointIconName(current), kNameLineId, kNameLineStyle);
  Add(nameLine_, false);
  for (int icon = 0; icon < kIconCount; ++icon) {
    buttons_[icon] = MakeButton(icon);
    if (icon != current) Add(buttons_[icon], false);
  }
  // Added last, so the current icon's button is the first to take the focus.
  Add(buttons_[current], false);
}

LabelButton* IconChooserScreen::Button(int icon) const {
  return icon >= 0 && icon < kIconCount ? buttons_[icon] : nullptr;
}

void IconChooserScreen::Select(int icon) {
  if (icon < 0 || icon >= kIconCount) return;
  selection_ = int16_t(icon);
  nameLine_->SetText(GetWaypointIconName(icon));
  nameLine_->Redraw();
}

// Adding kIconCount before the subtraction keeps the remainder from going negative: left from 0
// gives 41, and up from 2 gives 38, still column 2. The selection is left alone here; Select
// changes it when the button's signal arrives.
void IconChooserScreen::MoveInGrid(int key) {
  int icon = selection_;
  switch (key) {
    case gui::kKeyLeft: icon = (icon + kIconCount - 1) % kIconCount; break;
    case gui::kKeyRight: icon = (icon + 1) % kIconCount; break;
    case gui::kKeyUp: icon = (icon + kIconCount - kColumns) % kIconCount; break;
    case gui::kKeyDown: icon = (icon + kColumns) % kIconCount; break;
    default: return;
  }
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) desktop->SetFocus(buttons_[icon]);
}

// The clicked button's icon goes to the window beneath, which reads it from
// the message: the chooser is gone by the time anyone could ask it.
void IconChooserScreen::Pick(const gui::GuiMessage& clicked) {
  const auto* button = dynamic_cast<const LabelButton*>(clicked.source);
  // A click whose source is not a label button falls back to the icon selected last.
  const int icon = button ? button->UserValue() : selection_;
  gui::GuiMessage picked = clicked;
  picked.parameter = int16_t(icon);
  picked.word = uintptr_t(icon);
  DeliverTextEntered(this, picked);
}

int IconChooserScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(kIconButtonId, gui::kSignalSelect)) {
    Select(message.parameter);
    return 0;
  }
  if (message.type == gui::SignalType(kIconButtonId, gui::kSignalClicked)) {
    Pick(message);
    return 0;
  }
  // The arrows are taken before the base class sees them; all other keys go on to it.
  if (IsKeyDown(message)) {
    const int key = message.parameter;
    if (key == gui::kKeyLeft || key == gui::kKeyRight || key == gui::kKeyUp || key == gui::kKeyDown) {
      MoveInGrid(key);
      return 0;
    }
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
