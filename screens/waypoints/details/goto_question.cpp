#include "screens/waypoints/details/goto_question.h"

#include <cstring>
#include <string>

#include "frame/language/text_cut.h"
#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "mapview/screen/map_scale_display.h"
#include "mapview/view/route_view.h"
#include "navigation/guidance/goto_from_list.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/base/gui_message.h"
#include "platform/gui/core/gui_widget.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

constexpr size_t kNameCharsAsked = 10;

bool AskUser(gui::GuiWidget* screen, const char* name) {
  std::string question = GetUiMessage(GotoFromListReplaces() ? text::kGotoAlreadyExistClearAndGoto : text::kGotoPrompt);
  // The name's first characters, never half of a two-byte one.
  if (name != nullptr) question.append(name, CutLength(name, kNameCharsAsked));
  question += '?';
  auto* dialog = new YesNoDialog(question.c_str(), GetUiMessage(text::kAttention), screen, 0);
  return dialog->Run() == kAnswerYes;
}

}  // namespace

int AskGotoFromList(gui::GuiWidget* screen, int w, const char* name, double latitude, double longitude,
                    bool noQuestion, bool keepScreen) {
  if (!noQuestion && !AskUser(screen, name)) return 0;
  StartGotoFromList(w, name, latitude, longitude);
  // The map shows the line to the destination whole: at the scale the
  // map had, a destination a few hundred feet away is a dot by the
  // position, and one a few hundred miles away is off the map.
  // (Starting the Goto has asked for the map to be drawn anew.)
  if (const int16_t fit = ComputeGotoViewLevel(); fit > 0) ZoomToLevel(int16_t(fit - 1));
  if (!keepScreen && screen != nullptr) {
    gui::GuiMessage key(gui::kMsgKeyDown, gui::kKeyPage);
    HandKeyDown(screen, key);
  }
  return 1;
}

}  // namespace ostrel
