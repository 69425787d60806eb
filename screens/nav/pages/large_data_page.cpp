/*
 * Stacks four value boxes in the large font and keeps them current. A periodic message redraws the
 * page, and Draw rewrites the text buffers the boxes show before the base class paints. Messages
 * not taken for the tick or the focus go to the walk first, then to the MENU check, then to the
 * base class.
 */
#include "screens/nav/pages/large_data_page.h"

#include "frame/settings/settings_store.h"
#include "navigation/format/nav_field_format.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/menu_commands.h"
#include "navigation/guidance/destination_caption.h"
#include "screens/nav/pages/data_field_box.h"
#include "screens/nav/pages/field_page.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
LargeDataPage::LargeDataPage() : walk_(setting::LargeDataPageFields) {
  SetColor(kColorNormalBack, gui::kColorDarkGray);
  walk_.LoadKinds();
  FormatValues();
  FormatDestinationCaption(caption_, sizeof caption_);
  Add(new ShortCaption(caption_, this, CaptionBar::kStylePlain), false);
  const gui::GuiRect c = ClientRect();
  for (int i = 0; i < kFieldCount; ++i) {
    // Box tops lie 70 rows apart, at c.top + 0, 70, 140 and 210.
    const int top = c.top + i * (kBoxHeight + kBoxGap);
    auto* box = new DataFieldBox(gui::GuiRect(c.left + kSideInset, top, c.right - kSideInset, top + kBoxHeight),
                                 values_[i], this);
    box->SetValueFont(LargeNumberFont());
    Add(box, false);
    walk_.SetBox(i, box);
  }
  // Only now does the walk hold the boxes; the first load served FormatValues.
  walk_.LoadKinds();
}

void LargeDataPage::FormatValues() { FormatFieldValues(walk_, values_, kFieldCount); }

void LargeDataPage::Draw() {
  FormatValues();
  NavPageScreen::Draw();
}

int LargeDataPage::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgPeriodic) {
    Invalidate();
    Redraw();
    return 0;
  }
  // The kinds may have changed while another window had the focus, so they are reloaded before the
  // page redraws.
  if (message.type == gui::kMsgFocusGained) {
    walk_.LoadKinds();
    NavPageScreen::Message(message);
    walk_.Resume();
    Invalidate();
    Redraw();
    return 0;
  }
  if (walk_.HandlePageMessage(message, this)) return 0;
  if (gui::IsKeyPressed(message, gui::kKeyMenu)) {
    OpenContextMenu(kMenuLargeData);
    return 0;
  }
  return NavPageScreen::Message(message);
}

}  // namespace ostrel
