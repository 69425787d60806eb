/*
 * Lets the user pick a stored site description and copies it into the caller's buffer. The
 * constructor loads the texts and gives each row an id derived from its index; Choose turns the id
 * back into the index to fetch the text. The copy is made before the message is delivered, so the
 * receiver finds the buffer filled.
 */
#include "screens/gis/survey/site_description_chooser.h"

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "gis/survey/site_descriptions.h"
#include "platform/gui/controls/gui_text_item.h"
#include "ui/screen/basic_screen.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"
#include "ui/base/list_styles.h"

namespace ostrel {

SiteDescriptionChooser::SiteDescriptionChooser(std::span<char> destination)
    : TitledListScreen(gui::kScreenRect, GetUiMessage(text::kSiteDescription), nullptr, false), destination_(destination) {
  list_ = new gui::GuiVerticalList(client_, kListId, kPickListStyle);
  // Loading comes first, as the count and the row texts are read from what it loads.
  LoadSiteDescriptions();
  const int count = CountSiteDescriptions();
  for (int i = 0; i < count; ++i) {
    list_->AddToEnd(new gui::GuiTextItem(0, 0, GetSiteDescription(i), uint16_t(kFirstRowId + i), kPickRowStyle,
                                         ListRowFont()),
                    false);
  }
  if (count > 0) selectedId_ = kFirstRowId;
  Add(list_, false);
}

void SiteDescriptionChooser::Choose(const gui::GuiMessage& trigger) {
  // The list's current row is the choice, even when its selection signal is
  // still queued behind this key.
  if (gui::GuiWidget* current = list_->Current()) selectedId_ = current->Id();
  // Row id 4 stands for entry 2. Without rows selectedId_ stays 0, which gives -2 and is refused
  // below, leaving the chooser open.
  const int entry = int(selectedId_) - kFirstRowId;
  if (entry < 0 || entry >= CountSiteDescriptions()) return;
  if (!destination_.empty())
    CopyCut(destination_.data(), destination_.size(), GetSiteDescription(entry), destination_.size() - 1);
  DeliverTextEntered(this, trigger);
}

int SiteDescriptionChooser::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(kListId, gui::kSignalSelect)) {
    selectedId_ = uint16_t(message.parameter);
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    Choose(message);
    return 0;
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
