/*
 * Lays out a modal popup with two side-by-side buttons along its bottom edge and ends the modal
 * run on the first close signal, handing back that signal's id.
 */
#include "screens/setup/coord/hemisphere_popup.h"

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"

namespace ostrel {
namespace {

const gui::GuiRect kPopupRect(18, 48, 222, 160);
constexpr int kButtonHeight = 40;  // rows b - 44 .. b - 4
constexpr int kBottomGap = 4;
constexpr int kSideGap = 2;

}  // namespace

HemispherePopup::HemispherePopup() : TitledListScreen(kPopupRect, GetUiMessage(text::kUtmHemi), nullptr, false) {
  const gui::GuiRect c = client_;
  // With a client area from x 20 to 219, half is 100: the north button spans 22 to 118 and the
  // south one 122 to 217.
  const int half = (c.right - c.left + 1) / 2;
  const int bottom = c.bottom - kBottomGap;
  const int top = bottom - kButtonHeight;
  north_ = new gui::GuiTextButton(gui::GuiRect(c.left + kSideGap, top, c.left + half - kSideGap, bottom),
                                  GetUiMessage(text::kNorth), kHemisphereNorthId);
  south_ = new gui::GuiTextButton(gui::GuiRect(c.left + half + kSideGap, top, c.right - kSideGap, bottom),
                                  GetUiMessage(text::kSouth), kHemisphereSouthId);
  // The button added last is the first child and takes the focus.
  const bool north = ReadSetting(setting::UtmHemisphere) == 0;
  // A stored 0 means north; any other value puts the focus on the south button.
  Add(north ? south_ : north_, false);
  Add(north ? north_ : south_, false);
}

int HemispherePopup::Message(const gui::GuiMessage& message) {
  if (IsModal() && IsCloseSignal(message)) return CloseModal(gui::SignalIdOf(message.type));
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
