/*
 * Offers the ways to begin when no job is open, and replaces itself with the screen chosen. The
 * constructor fills the list and fits the window to its rows before the list is added. Message
 * tracks the selected row from the list's signals, and ENTER runs OpenChoice, which closes the
 * popup before opening the next screen.
 */
#include "screens/gis/start/welcome_screen.h"

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "screens/gis/feature/gis_screen_common.h"
#include "screens/gis/start/job_entry_screens.h"
#include "screens/gis/start/job_file_list_screen.h"
#include "ui/screen/basic_screen.h"

namespace ostrel {
namespace {

const gui::GuiRect kWelcomeRect(34, 120, 205, 199);

}  // namespace

WelcomeScreen::WelcomeScreen() : TitledListScreen(kWelcomeRect, GetUiMessage(text::kWelcome), nullptr, false) {
  list_ = NewGisList(ClientRect(), kListId);
  AddGisListRow(list_, kCreateId, GetUiMessage(text::kCreateNew));
  AddGisListRow(list_, kOpenId, GetUiMessage(text::kOpenExisting));
  AddGisListRow(list_, kReferenceId, GetUiMessage(text::kReferenceStation));
  selectedId_ = uint16_t(SelectGisListRow(list_, kCreateId));
  // The three rows show whole: rows taller than the window was made for
  // (those of the Japanese font) make it grow downward.
  int rows = 0;
  for (const gui::GuiWidget* row : list_->Rows()) rows += row->Rect().Height();
  // With rows 90 pixels high in all and a list area of 75, missing is 15 and the window's bottom
  // moves from 199 to 214. The window is resized first, because the list then takes its new size
  // from ClientRect.
  if (const int missing = rows - list_->ClientRect().Height(); missing > 0) {
    Resize(gui::GuiRect(rect_.left, rect_.top, rect_.right, rect_.bottom + missing));
    list_->Resize(ClientRect());
  }
  Add(list_, false);
  SetCloseOnFocusLoss(1);
}

void WelcomeScreen::OpenChoice() {
  // The list's current row overrides selectedId_, which stands when there is no current row.
  if (gui::GuiWidget* current = list_->Current()) selectedId_ = current->Id();
  Destroy();
  switch (selectedId_) {
    case kCreateId:
      OpenScreen(new JobNameScreen);
      break;
    case kOpenId:
      OpenScreen(new JobFileListScreen(GetUiMessage(text::kOpenJob), false));
      break;
    case kReferenceId:
      OpenScreen(new SiteIdScreen);
      break;
    default:
      break;
  }
}

int WelcomeScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgKeyDown) {
    // Typed characters are dropped before the key codes are compared, so none of them can act as
    // ENTER or ESC.
    if (gui::IsTypedCharacter(message)) return 0;
    if (message.parameter == gui::kKeyEnter) {
      OpenChoice();
    } else if (message.parameter == gui::kKeyEsc) {
      Destroy();
    }
    return 0;
  }
  if (IsSignalOf(message, kListId, gui::kSignalSelect)) {
    selectedId_ = uint16_t(message.parameter);
    return 0;
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
